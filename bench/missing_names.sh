#!/usr/bin/env bash
# What a GET of a name missing from the upload folder costs the host just
# after the host itself stored a new file there, this build beside another
# (BEFORE_BIN), and what a host holds after the upgrade's picture repair.
# Each build serves an embedded database of its own.
#  - Missing names: the upload folder holds FILES files (100,000, then
#    300,000). Each round, on one build and then the other, sa stores a
#    picture (/upfile.asp) and a GET without a session asks a missing name,
#    GETS (20) times; the host's CPU for the GET (its threads' run time),
#    its resident memory after it. Then one picture more and 32 such GETs at
#    once: the time until all are answered, the host's CPU and memory.
#    ROUNDS (3) rounds; medians, the memory at the end and its highest.
#  - The repair: REPAIR_FILES (200,000) files and MAILS (20,000) mails, each
#    showing its picture in another letter case by the site's address and a
#    name nobody stored. The host starts with the database set back before
#    the repair (version 29), so that the repair runs, then again without
#    it; its memory once it serves (the anonymous part and all that is
#    resident) and the time until it serves, in turns, ROUNDS times.
#   BEFORE_BIN=DIR/lumora-server bench/missing_names.sh [--files "N ..."] [--gets N] [--rounds N]
#       [--repair-files N] [--mails N]
# SERVER_BIN names this build's server (common.sh builds a Release one
# without it).
set -euo pipefail
cd "$(dirname "$0")/.."
FILES="100000 300000"
GETS=20
ROUNDS=3
REPAIR_FILES=200000
MAILS=20000
usage() { sed -n 18,19p "$0" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --files) FILES=$2; shift 2 ;;
    --gets) GETS=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --repair-files) REPAIR_FILES=$2; shift 2 ;;
    --mails) MAILS=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "${BEFORE_BIN:-}" ] || usage
. bench/common.sh
declare -A PORTS PIDOF

bin_of() { if [ "${1%%_*}" = after ]; then echo "$SERVER_BIN"; else echo "$BEFORE_BIN"; fi; }
# fill FOLDER N: N empty files of the editor's names.
fill() {
  python3 - "$1" "$2" <<'PY'
import os, sys
d, n = sys.argv[1], int(sys.argv[2])
os.makedirs(d, exist_ok=True)
for i in range(n):
    os.close(os.open(os.path.join(d, "20261231000000sa_%d.gif" % i), os.O_CREAT | os.O_WRONLY, 0o644))
PY
}
# anon_mb PID: the anonymous part of the resident memory in MB (the rest
# is code and mapped files, the database's pages among them, which the
# kernel drops at need).
anon_mb() { awk '/RssAnon/ {printf "%.1f", $2/1024}' "/proc/$1/status"; }
stop() {
  kill "${PIDOF[$1]}" 2>/dev/null || true
  while kill -0 "${PIDOF[$1]}" 2>/dev/null; do sleep 0.1; done
}

for n in $FILES; do
  for name in "before_$n" "after_$n"; do
    serve_build "$name" "$(bin_of "$name")"
    fill "$WORK/$name/data/file" "$n"
  done
  echo "$n files in the upload folder"
  python3 - "$SA_PW" "$GETS" "$ROUNDS" "${PORTS[before_$n]}" "${PORTS[after_$n]}" \
    "${PIDOF[before_$n]}" "${PIDOF[after_$n]}" <<'PY'
import http.client, os, statistics, sys, threading, time, urllib.parse
pw, gets, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
ports = {"before": int(sys.argv[4]), "after": int(sys.argv[5])}
pids = {"before": sys.argv[6], "after": sys.argv[7]}
GIF = b"GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;"

sys.path.insert(0, "bench")
from host_stats import cpu_ns, rss_mb
cpu = lambda name: cpu_ns(pids[name])
rss = lambda name: rss_mb(pids[name])

cookies, conns, missing = {}, {}, [0]
for name, port in ports.items():
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=600)
    c.request("POST", "/loginverify.asp", urllib.parse.urlencode({"UserName": "sa", "password": pw}),
              {"Content-Type": "application/x-www-form-urlencoded"})
    r = c.getresponse()
    r.read()
    assert r.getheader("Location", "").endswith("main.asp"), "sa could not sign in"
    cookies[name] = [v.split(";")[0] for k, v in r.getheaders() if k.lower() == "set-cookie"][-1]
    conns[name] = c

def store(name):
    b = "lumorabench"
    body = ("--%s\r\nContent-Disposition: form-data; name=\"file1\"; filename=\"a.gif\"\r\n"
            "Content-Type: image/gif\r\n\r\n" % b).encode() + GIF + ("\r\n--%s--\r\n" % b).encode()
    c = conns[name]
    c.request("POST", "/upfile.asp", body, {"Cookie": cookies[name],
                                             "Content-Type": "multipart/form-data; boundary=" + b})
    r = c.getresponse()
    assert "ContentPicture.value" in r.read().decode("utf-8", "replace"), "the picture was not stored"

def ask(port):  # a missing name, no session
    missing[0] += 1
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=600)
    c.request("GET", "/file/20261231235959nobody_%d.gif" % missing[0])
    r = c.getresponse()
    r.read()
    c.close()
    assert r.status == 404, r.status

for name in ports:  # as a host in use: its first missing name asked
    store(name)
    ask(ports[name])

one = {n: [] for n in ports}
mem = {n: [] for n in ports}
burst_time = {n: [] for n in ports}
burst_cpu = {n: [] for n in ports}
burst_mem = {n: [] for n in ports}
start_mem = {n: rss(n) for n in ports}
loads = []
for r in range(rounds):
    loads.append(os.getloadavg()[0])
    for name in ("before", "after"):
        for g in range(gets):
            store(name)
            c0 = cpu(name)
            ask(ports[name])
            one[name].append((cpu(name) - c0) / 1e6)
            mem[name].append(rss(name))
        store(name)
        c0, t0 = cpu(name), time.monotonic()
        threads = [threading.Thread(target=ask, args=(ports[name],)) for _ in range(32)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        burst_time[name].append((time.monotonic() - t0) * 1000)
        burst_cpu[name].append((cpu(name) - c0) / 1e6)
        burst_mem[name].append(rss(name))
print("  %d rounds, load %.1f-%.1f" % (rounds, min(loads), max(loads)))
med = statistics.median
for name in ("before", "after"):
    print("  %-6s a missing name after a new file: CPU %.2f ms; memory %.1f MB at the start, %.1f at the end,"
          " %.1f at most; 32 at once: %.0f ms, CPU %.1f ms, memory after %.1f MB" % (
              name, med(one[name]), start_mem[name], mem[name][-1], max(mem[name] + burst_mem[name]),
              med(burst_time[name]), med(burst_cpu[name]), max(burst_mem[name])))
print("  after/before: CPU a GET %.4f; 32 at once: time %.3f, CPU %.4f; memory at the end %.2f" % (
    med(one["after"]) / med(one["before"]), med(burst_time["after"]) / med(burst_time["before"]),
    med(burst_cpu["after"]) / med(burst_cpu["before"]), mem["after"][-1] / mem["before"][-1]))
PY
  for name in "before_$n" "after_$n"; do
    stop "$name"
    rm -rf "$WORK/$name/data/file"
  done
done

# The repair: the hosts made their databases; stopped, they get the files
# and the mails, and then start with the repair and without it in turns.
for name in before_repair after_repair; do
  serve_build "$name" "$(bin_of "$name")"
  stop "$name"
  fill "$WORK/$name/data/file" "$REPAIR_FILES"
  server_sql "$name" "
    INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailTo, EmailStatus)
      WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i < $MAILS - 1)
      SELECT '图', '<p><img src=\"http://127.0.0.1:18600/file/20261231000000SA_' || i || '.GIF\"></p>'
                 || '<p><img src=\"http://127.0.0.1:18600/file/20261231235959sa_' || i || '.gif\"></p>',
             'sa', '*sa-0-0-0*', '1' FROM g;
    INSERT INTO OA_PictureUpload (PictureName, UploaderKind, Uploader)
      WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i < $MAILS - 1)
      SELECT '20261231000000sa_' || i || '.gif', 'S', 'sa' FROM g;"
done
echo "the repair: $REPAIR_FILES files, $MAILS mails"
declare -A WITH WITHOUT TOOK
# start NAME: the host started; its memory once it served a page, and the
# seconds until it served, into STARTED.
start() {
  local t0
  t0=$(date +%s.%N)
  serve_build "$1" "$(bin_of "$1")"
  curl -s -o /dev/null "http://127.0.0.1:${PORTS[$1]}/"
  STARTED="$(anon_mb "${PIDOF[$1]}")/$(rss_mb "${PIDOF[$1]}")"
  TOOK[$1]="${TOOK[$1]:-} $(python3 -c "import sys; print('%.1f' % (float(sys.argv[2]) - float(sys.argv[1])))" \
    "$t0" "$(date +%s.%N)")"
  stop "$1"
}
for _ in $(seq "$ROUNDS"); do
  for name in before_repair after_repair; do
    server_sql "$name" "UPDATE OA_SchemaVersion SET Version = 29"
    start "$name"
    WITH[$name]="${WITH[$name]:-} $STARTED"
    start "$name"
    WITHOUT[$name]="${WITHOUT[$name]:-} $STARTED"
  done
done
for name in before_repair after_repair; do
  echo "  ${name%_repair}: memory once serving (anonymous/resident), after the repair:${WITH[$name]} MB;" \
    "without it:${WITHOUT[$name]} MB; seconds to serve, with and without in turns:${TOOK[$name]}"
done
grep -h "Pictures shown by addresses" "$WORK/after_repair.log" | tail -1 | sed 's/^/  this build said: /'
