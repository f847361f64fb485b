#!/usr/bin/env bash
# Measures, in one run on this machine, the requests per second of a
# signed-in page (one indexed query, about 2 KB written; each connection in
# a session of its own) against nginx serving the same bytes as a static
# file, 64 connections each, and prints "ratio <a/b>". Then the resident
# memory of a fresh server with 10,000 idle sessions, and the same page
# served from a throw-away PostgreSQL server (a line of its own, not part of
# the ratio).
#   bench/run.sh [--duration SECONDS] [--rounds N] [--page ADDRESS] [--no-postgresql]
#                [--loaded] [--load-workers N] [--no-memory]
# The page is the menu host: it reads the user's settings row by user name
# (a unique index) and writes about 2.3 KB.
# The two sides are measured in turns, ROUNDS times, so that a machine busy
# with other work weighs on both alike; the ratio printed is the median of
# the rounds' ratios, with their spread.
# --loaded: the rounds are run twice, first as they are, then with a
# neighbour load beside both sides (stress-ng --cpu on half the cores, or
# N workers), and both ratios are printed ("ratio quiet", "ratio loaded").
# SERVER_BIN names a built server (common.sh builds a Release one without it).
set -euo pipefail
cd "$(dirname "$0")/.."
DURATION=5
ROUNDS=3
PAGE=/MenuMain.asp
CONNECTIONS=64
THREADS=4
SESSIONS=128  # more sessions than connections: two connections seldom meet in one
POSTGRESQL=1
LOADED=0
LOAD_WORKERS=$(( $(nproc) / 2 ))
MEMORY=1
USAGE="bench/run.sh [--duration S] [--rounds N] [--page ADDRESS] [--no-postgresql] [--loaded] [--load-workers N] [--no-memory]"
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) DURATION=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --page) PAGE=$2; shift 2 ;;
    --no-postgresql) POSTGRESQL=0; shift ;;
    --loaded) LOADED=1; shift ;;
    --load-workers) LOAD_WORKERS=$2; shift 2 ;;
    --no-memory) MEMORY=0; shift ;;
    *) echo "usage: $USAGE" >&2; exit 2 ;;
  esac
done

for p in wrk nginx curl stress-ng; do
  command -v "$p" >/dev/null || { apt-get install -y -qq "$p" >/dev/null; }
done
. bench/common.sh

rps() { sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p'; }
median_of() { python3 -c 'import sys, statistics; print("%.0f" % statistics.median(float(x) for x in sys.argv[1:]))' "$@"; }
load_now() { cut -d' ' -f1 /proc/loadavg; }

# sessions_script PORT FILE: signs in SESSIONS times and writes a wrk script
# in which each thread takes its own share of the cookies and walks them in
# turn, its requests formatted once.
sessions_script() {
  local port=$1 file=$2
  seq "$SESSIONS" | xargs -P 8 -I{} sh -c '
    curl -s -D - -o /dev/null --data-urlencode "username=sa" --data-urlencode "password=$2" \
      "http://127.0.0.1:$1/loginverify.asp" | tr -d "\r" |
      sed -n "s/^[Ss]et-[Cc]ookie: \([^;]*\).*/\1/p" | tail -1' _ "$port" "$SA_PW" >"$file.cookies"
  [ "$(grep -c . "$file.cookies")" -eq "$SESSIONS" ] || { echo "sign-in failed" >&2; exit 1; }
  {
    echo 'local cookies = {'
    sed 's/.*/  "&",/' "$file.cookies"
    echo '}'
    cat <<LUA
local threads = $THREADS
LUA
    cat <<'LUA'
local n = 0
setup = function(thread) thread:set("id", n); n = n + 1 end
init = function()
  reqs = {}
  for i = 1, #cookies do
    if (i - 1) % threads == id then
      reqs[#reqs + 1] = wrk.format("GET", nil, { ["Cookie"] = cookies[i] })
    end
  end
  counter = 0
end
request = function()
  counter = counter % #reqs + 1
  return reqs[counter]
end
LUA
  } >"$file"
}

# The suite on its embedded database.
start_server sqlite
SQLITE_PORT=$PORT
SQLITE_PID=$SERVER_PID
sessions_script "$SQLITE_PORT" "$WORK/sessions.lua"
FIRST_COOKIE=$(head -1 "$WORK/sessions.lua.cookies")
mkdir -p "$WORK/nginx/html" "$WORK/nginx/logs"
# nginx serves the very bytes the page writes.
curl -s -H "Cookie: $FIRST_COOKIE" "http://127.0.0.1:$SQLITE_PORT$PAGE" >"$WORK/nginx/html/static.html"
BYTES=$(wc -c <"$WORK/nginx/html/static.html")
[ "$BYTES" -gt 200 ] || { echo "the page $PAGE did not answer signed in ($BYTES bytes)" >&2; exit 1; }

NPORT=$(free_port)
cat >"$WORK/nginx/nginx.conf" <<CONF
worker_processes auto;
pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  server { listen 127.0.0.1:$NPORT; root $WORK/nginx/html; }
}
CONF
nginx -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" -g 'daemon off;' &
NGINX_PID=$!
# nginx's master ends its workers on TERM; killed outright it leaves them.
stop_nginx() { kill -TERM "$NGINX_PID" 2>/dev/null && wait "$NGINX_PID" 2>/dev/null || true; }
trap 'stop_nginx; bench_cleanup' EXIT
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$NPORT/static.html" && break; sleep 0.1; done

page_wrk() { wrk -t"$THREADS" -c"$CONNECTIONS" -d"${1}s" -s "$2" "http://127.0.0.1:$3$PAGE" | rps; }
nginx_wrk() { wrk -t"$THREADS" -c"$CONNECTIONS" -d"${1}s" "http://127.0.0.1:$NPORT/static.html" | rps; }

# rounds LABEL: ROUNDS turns of page then nginx; prints each round and the
# medians, and sets RATIO to the median ratio.
rounds() {
  local label=$1 as=() bs=() rs=() a b r
  for i in $(seq "$ROUNDS"); do
    a=$(page_wrk "$DURATION" "$WORK/sessions.lua" "$SQLITE_PORT")
    b=$(nginx_wrk "$DURATION")
    r=$(python3 -c "print('%.3f' % ($a / $b))")
    as+=("$a") bs+=("$b") rs+=("$r")
    echo "$label round $i: page $a, nginx $b, ratio $r (load $(load_now))"
  done
  echo "$label: page $PAGE ($BYTES bytes) $(median_of "${as[@]}") requests/s, nginx same bytes $(median_of "${bs[@]}") requests/s"
  RATIO=$(python3 -c 'import sys, statistics; print("%.3f" % statistics.median(float(x) for x in sys.argv[1:]))' "${rs[@]}")
  python3 - "$label" "${rs[@]}" <<'PY'
import sys
r = [float(x) for x in sys.argv[2:]]
print("%s: ratio spread %.3f-%.3f over %d rounds" % (sys.argv[1], min(r), max(r), len(r)))
PY
}

# A short warm-up of both, then the rounds.
page_wrk 1 "$WORK/sessions.lua" "$SQLITE_PORT" >/dev/null
nginx_wrk 1 >/dev/null
rounds quiet
QUIET=$RATIO
if [ "$LOADED" = 1 ]; then
  # The neighbour: busy loops on LOAD_WORKERS cores, ended by its own
  # timeout should this script be killed before it stops it.
  stress-ng --cpu "$LOAD_WORKERS" --timeout $(( (DURATION * 2 + 5) * ROUNDS + 30 ))s --quiet &
  STRESS_PID=$!
  PIDS+=("$STRESS_PID")
  sleep 2
  rounds "loaded ($LOAD_WORKERS stress-ng cpu workers)"
  LOADED_RATIO=$RATIO
  kill -TERM "$STRESS_PID" 2>/dev/null || true
  wait "$STRESS_PID" 2>/dev/null || true
  echo "ratio quiet $QUIET"
  echo "ratio loaded $LOADED_RATIO"
else
  echo "ratio $QUIET"
fi

echo "resident memory after the rounds: $(rss_mb "$SQLITE_PID") MB"
kill "$SQLITE_PID"

# Resident memory with 10,000 idle sessions (each request without a cookie
# opens a new one), on a server of its own: after the rounds the figure
# would hold what the allocator kept from 64 busy connections.
if [ "$MEMORY" = 1 ]; then
  start_server idle
  IDLE_PID=$SERVER_PID
  curl -s -o /dev/null "http://127.0.0.1:$PORT/login.asp"
  BEFORE_MB=$(rss_mb "$IDLE_PID")
  python3 - "$PORT" <<'PY'
import socket, sys
port = int(sys.argv[1])
req = b"GET /login.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
s = socket.create_connection(("127.0.0.1", port))
f = s.makefile("rb")
for _ in range(10000):
    s.sendall(req)
    length = 0
    while True:
        line = f.readline()
        if line in (b"\r\n", b""):
            break
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":")[1])
    f.read(length)
s.close()
PY
  echo "resident memory with 10,000 idle sessions: $(rss_mb "$IDLE_PID") MB ($BEFORE_MB MB before them; load $(load_now))"
  kill "$IDLE_PID"
fi

# The same page from a throw-away PostgreSQL server.
if [ "$POSTGRESQL" = 1 ]; then
  PG_DIR=$WORK/pg
  if ! PG_ENV=$(bash scripts/pg-test-server.sh start "$PG_DIR" 2>"$WORK/pg.err"); then
    echo "page $PAGE on PostgreSQL: not measured ($(head -1 "$WORK/pg.err"))"
    exit 0
  fi
  PG_PARAMS=${PG_ENV#LUMORA_TEST_PG=}
  PG_PORT=$(sed -n 's/.*port=\([0-9]*\).*/\1/p' <<<"$PG_PARAMS")
  PG_USER=$(sed -n 's/.*user=\([^ ]*\).*/\1/p' <<<"$PG_PARAMS")
  psql -q "host=127.0.0.1 port=$PG_PORT user=$PG_USER dbname=postgres" \
    -c 'CREATE DATABASE "LumoraOA" TEMPLATE template0' >/dev/null
  # The registry store holds one line per value: its path and its text,
  # backslashes doubled, a tab between.
  mkdir -p "$WORK/postgresql/registry"
  printf '%s\t%s\n' 'HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\ConnectString' \
    "driver={postgresql};server=127.0.0.1:$PG_PORT;database=LumoraOA;uid=$PG_USER;pwd=" \
    >"$WORK/postgresql/registry/registry"
  chmod 600 "$WORK/postgresql/registry/registry"
  start_server postgresql
  sessions_script "$PORT" "$WORK/pg-sessions.lua"
  page_wrk 1 "$WORK/pg-sessions.lua" "$PORT" >/dev/null
  echo "page $PAGE on PostgreSQL: $(page_wrk "$DURATION" "$WORK/pg-sessions.lua" "$PORT") requests/s"
fi
