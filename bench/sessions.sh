#!/usr/bin/env bash
# The memory cookie-less requests leave behind: a fresh server's resident
# memory when idle, then after REQUESTS (1,000,000) cookie-less requests to
# a page that writes nothing into a session (a signed-in page, which sends
# the visitor to the entry page) and as many again to the login page, which
# writes into one (the visitors' sessions it leaves are bounded), each with
# its growth over idle and the load average beside it. Fails when a wrk run
# saw an answer other than 2xx or a socket error.
#   bench/sessions.sh [--requests N] [--connections N]
set -euo pipefail
cd "$(dirname "$0")/.."
REQUESTS=1000000
CONNECTIONS=16
THREADS=4
while [ $# -gt 0 ]; do
  case "$1" in
    --requests) REQUESTS=$2; shift 2 ;;
    --connections) CONNECTIONS=$2; shift 2 ;;
    *) echo "usage: bench/sessions.sh [--requests N] [--connections N]" >&2; exit 2 ;;
  esac
done
command -v wrk >/dev/null || { echo "wrk is missing" >&2; exit 1; }
. bench/common.sh
load_now() { cut -d' ' -f1 /proc/loadavg; }

# Each wrk thread stops after its share of the requests and leaves a mark;
# wrk itself waits out its duration, so it is told to stop (SIGINT, which
# still prints its summary) once every thread has left one.
cat >"$WORK/count.lua" <<LUA
local threads = 0
setup = function(thread)
  threads = threads + 1
  thread:set("id", threads)
end
local share = math.ceil($REQUESTS / $THREADS)
local done = 0
response = function(status)
  done = done + 1
  if done == share then
    io.open("$WORK/done." .. id, "w"):close()
    wrk.thread:stop()
  end
end
LUA
# flood PAGE: REQUESTS cookie-less requests; prints wrk's summary.
flood() {
  local out pid
  rm -f "$WORK"/done.*
  wrk -t"$THREADS" -c"$CONNECTIONS" -d600s -s "$WORK/count.lua" "http://127.0.0.1:$PORT$1" >"$WORK/wrk.out" &
  pid=$!
  while kill -0 "$pid" 2>/dev/null && [ "$(find "$WORK" -maxdepth 1 -name 'done.*' | wc -l)" -lt "$THREADS" ]; do
    sleep 0.2
  done
  kill -INT "$pid" 2>/dev/null || true
  wait "$pid" || true
  out=$(cat "$WORK/wrk.out")
  if grep -q 'Non-2xx\|Socket errors' <<<"$out"; then
    echo "$out" >&2
    echo "FAIL: $1 answered other than 2xx, or sockets failed" >&2
    exit 1
  fi
  sed -n 's/^ *\([0-9]*\) requests in \([0-9.a-z]*\).*/\1 requests in \2/p' <<<"$out"
}
grew() { python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print('%+.1f %%' % ((b - a) / a * 100))" "$@"; }

start_server sessions
# Warm: the first page caches the connection text and opens the database.
for _ in $(seq 20); do curl -s -o /dev/null "http://127.0.0.1:$PORT/MenuMain.asp"; done
curl -s "http://127.0.0.1:$PORT/MenuMain.asp" | grep -q 'default.htm' ||
  { echo "FAIL: /MenuMain.asp without a session does not send the visitor to the entry page" >&2; exit 1; }
[ -z "$(curl -s -D - -o /dev/null "http://127.0.0.1:$PORT/MenuMain.asp" | grep -i '^Set-Cookie: LumoraSession')" ] ||
  { echo "FAIL: a page that writes nothing into the session sent a session cookie" >&2; exit 1; }
sleep 2
IDLE=$(rss_mb "$SERVER_PID")
echo "idle: $IDLE MB (load $(load_now))"
for page in /MenuMain.asp /login.asp; do
  ran=$(flood "$page")
  sleep 2
  now=$(rss_mb "$SERVER_PID")
  echo "after $ran to $page without a cookie: $now MB, $(grew "$IDLE" "$now") over idle (load $(load_now))"
done
