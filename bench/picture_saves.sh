#!/usr/bin/env bash
# A mail save whose editor list or body names many pictures: 1,000, 100,000
# and 300,000 names, none of them the sender's uploads, in the hidden list
# (ContentPicture) and in the body (an <img> each), this build beside
# another one (BEFORE_BIN, up to BEFORE_NAMES names, 100,000 by default, as
# an earlier build takes minutes past that), on the embedded engine or on
# PostgreSQL. While each big save runs, another account saves a small mail
# again and again: each line prints the big save's time, the small saves
# done meanwhile, the slowest of them and those that failed, and the load.
#   BEFORE_BIN=DIR/lumora-server bench/picture_saves.sh [--engine sqlite|postgresql]
#       [--names "1000 100000 300000"] [--before-names N]
# SERVER_BIN names this build's server (common.sh builds a Release one
# without it).
set -euo pipefail
cd "$(dirname "$0")/.."
ENGINE=sqlite
NAMES="1000 100000 300000"
BEFORE_NAMES=100000
usage() { sed -n 10,11p "$0" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --engine) ENGINE=$2; shift 2 ;;
    --names) NAMES=$2; shift 2 ;;
    --before-names) BEFORE_NAMES=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "${BEFORE_BIN:-}" ] && { [ "$ENGINE" = sqlite ] || [ "$ENGINE" = postgresql ]; } || usage
command -v curl >/dev/null || apt-get install -y -qq curl >/dev/null
command -v psql >/dev/null || apt-get install -y -qq postgresql-client >/dev/null
. bench/common.sh
fail() { echo "FAIL: $*" >&2; exit 1; }

builds_databases "$ENGINE"
declare -A PORTS
serve_build after "$SERVER_BIN"
serve_build before "$BEFORE_BIN"
# The other account signs in with sa's password.
for name in after before; do
  server_sql "$name" "INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, TureName, Duty)
    SELECT 'other', UserPassWord, '1', '同事', '' FROM ZQ_UserInfor WHERE UserName = 'sa';"
done
declare -A SA OTHER
for name in after before; do
  SA[$name]=$(sign_in_sa "http://127.0.0.1:${PORTS[$name]}")
  OTHER[$name]=$(sign_in_as "http://127.0.0.1:${PORTS[$name]}" other "$SA_PW")
done

# The names: of the form the editor gives, stored for nobody.
names_file() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys
n, shape, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]
with open(out, "w") as f:
    for i in range(n):
        name = "20261231000000sa_%d.gif" % i
        f.write("*" + name if shape == "list" else '<img src="file/' + name + '">')
PY
}

# save NAME SHAPE N: the big save's seconds, with the other account's small
# saves beside it: "seconds small-saves slowest-ms failed".
save() {
  local url=http://127.0.0.1:${PORTS[$1]} big=$WORK/big.txt list=/dev/null body=$WORK/small.txt
  names_file "$3" "$2" "$big"
  echo "<p>短</p>" >"$body"
  if [ "$2" = list ]; then list=$big; else body=$big; fi
  python3 - "$url" "${OTHER[$1]}" "$WORK/beside" >/dev/null <<'PY' &
import http.client, os, sys, time, urllib.parse
url, cookie, out = sys.argv[1], sys.argv[2], sys.argv[3]
host, port = urllib.parse.urlparse(url).hostname, urllib.parse.urlparse(url).port
boundary = "benchboundary"
fields = {"EmailTo": "sa", "EmailSubject": "短", "EmailContent": "<p>短</p>", "ImpDegree": "C", "EmailStatus": "1",
          "ContentPicture": ""}
body = "".join('--%s\r\nContent-Disposition: form-data; name="%s"\r\n\r\n%s\r\n' % (boundary, k, v)
               for k, v in fields.items()) + "--%s--\r\n" % boundary
times, failed = [], 0
stop = out + ".stop"
while not os.path.exists(stop):
    start = time.perf_counter()
    try:
        c = http.client.HTTPConnection(host, port, timeout=600)
        c.request("POST", "/MessageInforDo.asp", body.encode(),
                  {"Cookie": cookie, "Content-Type": "multipart/form-data; boundary=" + boundary})
        r = c.getresponse()
        r.read()
        # A save ends in the message box, its text in the address.
        if "邮件发送成功" not in urllib.parse.unquote(r.getheader("Location") or ""):
            failed += 1
    except Exception:
        failed += 1
    times.append(time.perf_counter() - start)
    time.sleep(0.05)
with open(out, "w") as f:
    f.write("%d %.0f %d\n" % (len(times), 1000 * max(times or [0]), failed))
PY
  local beside=$!
  sleep 0.5
  local seconds
  seconds=$(curl -s -o /dev/null -D "$WORK/answer.head" -w '%{time_total}' -H "Cookie: ${SA[$1]}" \
    -F EmailTo=other -F EmailSubject=图 -F "EmailContent=<$body" -F ImpDegree=C -F EmailStatus=1 \
    -F "ContentPicture=<$list" "$url/MessageInforDo.asp")
  python3 -c 'import sys, urllib.parse; sys.exit("邮件发送成功" not in urllib.parse.unquote(open(sys.argv[1]).read()))' \
    "$WORK/answer.head" || { touch "$WORK/beside.stop"; fail "$1 did not save the mail of $3 names in the $2"; }
  sleep 0.5
  touch "$WORK/beside.stop"
  wait "$beside"
  rm -f "$WORK/beside.stop"
  echo "$seconds $(cat "$WORK/beside")"
}

for n in $NAMES; do
  for shape in list body; do
    for name in before after; do
      [ "$name" = before ] && [ "$n" -gt "$BEFORE_NAMES" ] && continue
      read -r seconds small slowest failed <<<"$(save "$name" "$shape" "$n")"
      echo "$ENGINE, $name, $n names in the $shape: the save took $seconds s; beside it $small small saves," \
        "the slowest $slowest ms, $failed failed (load $(cut -d' ' -f1 /proc/loadavg))"
    done
  done
done
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); the servers, the database and the clients share them"
