#!/usr/bin/env bash
# The /file/ guard's time per request for a picture that one mail lists and
# for one that 100,000 mails list (a signature's logo), asked for by the
# reader of the last of those mails and by an outsider, this build beside
# another one (BEFORE_BIN, a server built from an earlier commit), on the
# embedded engine or on PostgreSQL (a database each). u1 sends the mails,
# the last of each to "reader", the others to u2; "outsider" reads none. wrk
# measures the servers in turns, ROUNDS times, so a busy machine weighs on
# both alike; each line prints the rate, the mean time a request took, the
# answers other than 200 and the load, and the last lines the guard's time
# of each build (the mean time less the web folder's picture for a 200,
# less a name the folder lacks for a 404); then each asked for again, one
# request at a time right after a write, so that the embedded guard too
# decides every one afresh. An earlier build that answers the reader of the
# last mail 404 is shown so.
#   BEFORE_BIN=DIR/lumora-server bench/picture_readers.sh [--engine sqlite|postgresql]
#       [--duration S] [--rounds N] [--connections N] [--mails N]
# SERVER_BIN names this build's server (common.sh builds a Release one
# without it).
set -euo pipefail
cd "$(dirname "$0")/.."
ENGINE=sqlite
DURATION=5
ROUNDS=3
CONNECTIONS=8
MAILS=100000
usage() { sed -n 15,16p "$0" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --engine) ENGINE=$2; shift 2 ;;
    --duration) DURATION=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --connections) CONNECTIONS=$2; shift 2 ;;
    --mails) MAILS=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "${BEFORE_BIN:-}" ] && { [ "$ENGINE" = sqlite ] || [ "$ENGINE" = postgresql ]; } || usage
for p in wrk curl psql; do
  command -v "$p" >/dev/null || apt-get install -y -qq "$p" >/dev/null
done
. bench/common.sh
fail() { echo "FAIL: $*" >&2; exit 1; }

builds_databases "$ENGINE"

declare -A PORTS
# A web folder of our own, so the twin of the picture does not land in the checkout.
cp -r "$ROOT/web" "$WORK/web"
WEB=$WORK/web
serve_build after "$SERVER_BIN"
serve_build before "$BEFORE_BIN"

# The same rows for both builds: the reader and the outsider sign in with
# sa's password; mails 1 to N list many.gif as a picture they show, the
# last one to the reader; mail N + 1, to him, lists one.gif as its own; as many mails again go
# between 1,000 other accounts with a picture each, as an installation's
# mail does.
fill_sql() {
  cat <<SQL
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, TureName, Duty)
  SELECT 'outsider', UserPassWord, '1', '外人', '' FROM ZQ_UserInfor WHERE UserName = 'sa';
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, TureName, Duty)
  SELECT 'reader', UserPassWord, '1', '读者', '' FROM ZQ_UserInfor WHERE UserName = 'sa';
INSERT INTO ZQ_Email (ZQID, EmailSubject, EmailFrom, EmailTo, EmailStatus)
  SELECT k, 's', 'u1', CASE WHEN k = $MAILS THEN '*reader-0-0-0*' ELSE '*u2-0-0-0*' END, '1' FROM keys;
INSERT INTO ZQ_EmailRecipient (EmailID, Account, IsRead, IsReplied, IsDeleted, Listed)
  SELECT k, CASE WHEN k = $MAILS THEN 'reader' ELSE 'u2' END, '0', '0', '0', '1' FROM keys;
INSERT INTO OA_Picture (SourceID, Source, PictureName) SELECT k, '1Q', '*many.gif' FROM keys;
INSERT INTO OA_PictureFile (SourceID, Source, PictureName) SELECT k, '1Q', 'many.gif' FROM keys;
INSERT INTO ZQ_Email (ZQID, EmailSubject, EmailFrom, EmailTo, EmailStatus) VALUES ($((MAILS + 1)), 's', 'u1', '*reader-0-0-0*', '1');
INSERT INTO ZQ_EmailRecipient (EmailID, Account, IsRead, IsReplied, IsDeleted, Listed) VALUES ($((MAILS + 1)), 'reader', '0', '0', '0', '1');
INSERT INTO OA_Picture (SourceID, Source, PictureName) VALUES ($((MAILS + 1)), '1', '*one.gif');
INSERT INTO OA_PictureFile (SourceID, Source, PictureName) VALUES ($((MAILS + 1)), '1', 'one.gif');
INSERT INTO ZQ_Email (ZQID, EmailSubject, EmailFrom, EmailTo, EmailStatus)
  SELECT $((MAILS + 1)) + k, 's', 'w' || (k % 1000), '*v' || (k % 1000) || '-0-0-0*', '1' FROM keys;
INSERT INTO ZQ_EmailRecipient (EmailID, Account, IsRead, IsReplied, IsDeleted, Listed)
  SELECT $((MAILS + 1)) + k, 'v' || (k % 1000), '0', '0', '0', '1' FROM keys;
INSERT INTO OA_PictureFile (SourceID, Source, PictureName) SELECT $((MAILS + 1)) + k, '1', k || '-p.gif' FROM keys;
SQL
}
if [ "$ENGINE" = postgresql ]; then
  for name in after before; do
    { echo "CREATE TEMP TABLE keys AS SELECT generate_series(1, $MAILS) AS k;"
      fill_sql
      echo "ANALYZE;"; } | psql -q -v ON_ERROR_STOP=1 "$PG dbname=$name options=-csearch_path=lumora" >/dev/null
  done
else
  for name in after before; do
    python3 - "$(find "$WORK/$name/data" -name '*.db' | head -1)" "$MAILS" "$(fill_sql)" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
c.execute("CREATE TEMP TABLE keys (k INTEGER)")
c.executemany("INSERT INTO keys VALUES (?)", ((k,) for k in range(1, int(sys.argv[2]) + 1)))
c.executescript(sys.argv[3])
c.commit()
c.execute("ANALYZE")
PY
  done
fi

tiny_gif "$WORK/pic.gif"
cp "$WORK/pic.gif" "$WORK/web/pic.gif"
for name in after before; do
  cp "$WORK/pic.gif" "$WORK/$name/data/file/one.gif"
  cp "$WORK/pic.gif" "$WORK/$name/data/file/many.gif"
done

declare -A COOKIES
for name in after before; do
  url=http://127.0.0.1:${PORTS[$name]}
  COOKIES[$name.reader]=$(sign_in_as "$url" reader "$SA_PW")
  COOKIES[$name.outsider]=$(sign_in_as "$url" outsider "$SA_PW")
done
code() { curl -s -o /dev/null -w '%{http_code}' -H "Cookie: ${COOKIES[$1.$2]}" "http://127.0.0.1:${PORTS[$1]}$3"; }
for name in after before; do
  echo "$name answers: one.gif reader $(code "$name" reader /file/one.gif), outsider $(code "$name" outsider /file/one.gif);" \
    "many.gif reader of the last $(code "$name" reader /file/many.gif), outsider $(code "$name" outsider /file/many.gif)"
done
[ "$(code after reader /file/many.gif)" = 200 ] || fail "this build refuses the reader of the last mail"
[ "$(code after outsider /file/many.gif)" = 404 ] || fail "this build opens the picture to an outsider"

# fetch BUILD WHO PATH SECONDS: the rate, and the answers other than 200.
fetch() {
  local out
  out=$(wrk -t2 -c"$CONNECTIONS" -d"${4}s" -H "Cookie: ${COOKIES[$1.$2]}" "http://127.0.0.1:${PORTS[$1]}$3")
  grep -q 'Socket errors' <<<"$out" && { echo "$out" >&2; fail "$1 lost connections on $3"; }
  echo "$(sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' <<<"$out") $(sed -n 's/^ *Non-2xx or 3xx responses: *\([0-9]*\).*/\1/p' <<<"$out")"
}
# The guard's share of a 200 is the time less the web folder's picture; of
# a 404, less a name the upload folder does not hold (answered before the
# guard is asked).
CASES=("web:reader:/pic.gif" "none:outsider:/file/none.gif" "one-reader:reader:/file/one.gif"
       "one-outsider:outsider:/file/one.gif" "many-reader:reader:/file/many.gif" "many-outsider:outsider:/file/many.gif")
for name in after before; do fetch "$name" reader /file/one.gif 1 >/dev/null; done
declare -A RATES
for r in $(seq "$ROUNDS"); do
  for c in "${CASES[@]}"; do
    IFS=: read -r label who path <<<"$c"
    for name in before after; do
      read -r rate other <<<"$(fetch "$name" "$who" "$path" "$DURATION")"
      RATES[$name.$label]="${RATES[$name.$label]:-} $rate"
      echo "round $r, $name, $label: $rate requests/s, $(python3 -c "print('%.0f' % (1e6 * $CONNECTIONS / $rate))") µs a request," \
        "${other:-0} not 200 (load $(cut -d' ' -f1 /proc/loadavg))"
    done
  done
done
# Each decided afresh: a save that writes (of a mail template that has gone,
# which changes nothing) before every request, so that the embedded guard
# keeps no answer; the median of each request's own time, in turns.
afresh() {
  python3 - "$ROUNDS" "$@" <<'PY'
import http.client, statistics, sys, time
rounds, cases = int(sys.argv[1]), sys.argv[2:]
times = {c: [] for c in cases}
conns = {}
for _ in range(rounds):
    for c in cases:
        name, port, cookie, path = c.split("|")
        conn = conns.setdefault((port, cookie), http.client.HTTPConnection("127.0.0.1", int(port)))
        for _ in range(100):
            # A save of a mail template that has gone writes, and changes nothing.
            conn.request("POST", "/EmailModelInforDo.asp", "AddOrEdit=edit&ZQID=999999999&Title=t",
                         headers={"Cookie": cookie, "Content-Type": "application/x-www-form-urlencoded"})
            conn.getresponse().read()
            start = time.perf_counter()
            conn.request("GET", path, headers={"Cookie": cookie})
            conn.getresponse().read()
            times[c].append(time.perf_counter() - start)
for c in cases:
    name, port, cookie, path = c.split("|")
    print("%s %s %.0f" % (name, path, 1e6 * statistics.median(times[c])))
PY
}
A=()
for name in before after; do
  for c in "${CASES[@]}"; do
    IFS=: read -r label who path <<<"$c"
    A+=("$name.$label|${PORTS[$name]}|${COOKIES[$name.$who]}|$path")
  done
done
afresh "${A[@]}" | python3 -c '
import sys
us = {}
for line in sys.stdin:
    name, path, t = line.split()
    us[name] = float(t)
for build in ("before", "after"):
    web, none = us[build + ".web"], us[build + ".none"]
    print("%s, decided afresh: web folder %.0f µs, a missing name %.0f µs; the guard adds %.0f / %.0f µs (reader /"
          " outsider) for a picture one mail lists, %.0f / %.0f µs for one all the mails list" % (build, web, none,
          us[build + ".one-reader"] - web, us[build + ".one-outsider"] - none, us[build + ".many-reader"] - web,
          us[build + ".many-outsider"] - none))
'

args=()
for name in before after; do
  for c in "${CASES[@]}"; do args+=("${RATES[$name.${c%%:*}]}"); done
done
python3 - "$ENGINE" "$CONNECTIONS" "$MAILS" "${args[@]}" <<'PY'
import statistics, sys
engine, connections, mails = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
us = [1e6 * connections / statistics.median(float(x) for x in a.split()) for a in sys.argv[4:]]
for build, (web, none, one_r, one_o, many_r, many_o) in (("before", us[0:6]), ("after", us[6:12])):
    print("%s, %s: web folder %.0f µs, a missing name %.0f µs; the guard adds, for a picture one mail lists, %.0f µs"
          " for its reader and %.0f µs for an outsider; for one %d mails list, %.0f µs for the reader of the last and"
          " %.0f µs for an outsider" % (engine, build, web, none, one_r - web, one_o - none, mails, many_r - web,
                                          many_o - none))
PY
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); the servers, the database and wrk share them"
