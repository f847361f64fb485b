#!/usr/bin/env bash
# Measures, in one run on this machine, the requests per second of signed-in
# pages (each connection in a session of its own) against nginx serving the
# same bytes as a static file, 64 connections each, and prints one ratio a
# page. Then the resident memory of a fresh server with 10,000 idle
# sessions, and the same pages served from a throw-away PostgreSQL server
# (lines of their own, not part of the ratios).
#   bench/run.sh [--duration SECONDS] [--rounds N] [--page ADDRESS]... [--no-postgresql]
#                [--loaded] [--load-workers N] [--no-memory]
# The pages, unless --page names others: the classic menu /Leftmenu.asp and
# the tree menu /treemenu.asp (the whole menu of sa), which the menu host
# loads at every sign-in view; the menu host /MenuMain.asp (it reads the
# user's menu type and writes about 2.3 KB); and the pages that stamp
# presence as they poll: the monitor /sysmonitor.asp, the start page
# /OA_Mytoday.asp and the discussion room's poller /ChatShow.asp.
# Before any timing, both sides must answer 200 with the same bytes; a wrk
# run that saw an answer other than 2xx ends the bench without a ratio.
# The two sides are measured in turns, ROUNDS times, so that a machine busy
# with other work weighs on both alike; the ratio printed is the median of
# the rounds' ratios, with their spread and the load average of each round.
# --loaded: the rounds are run twice, first as they are, then with a
# neighbour load beside both sides (stress-ng --cpu on half the cores, or
# N workers), and both ratios are printed ("ratio quiet", "ratio loaded").
# SERVER_BIN names a built server (common.sh builds a Release one without it).
set -euo pipefail
cd "$(dirname "$0")/.."
DURATION=5
ROUNDS=3
PAGES=()
CONNECTIONS=64
THREADS=4
SESSIONS=128  # more sessions than connections: two connections seldom meet in one
POSTGRESQL=1
LOADED=0
LOAD_WORKERS=$(( $(nproc) / 2 ))
MEMORY=1
USAGE="bench/run.sh [--duration S] [--rounds N] [--page ADDRESS]... [--no-postgresql] [--loaded] [--load-workers N] [--no-memory]"
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) DURATION=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --page) PAGES+=("$2"); shift 2 ;;
    --no-postgresql) POSTGRESQL=0; shift ;;
    --loaded) LOADED=1; shift ;;
    --load-workers) LOAD_WORKERS=$2; shift 2 ;;
    --no-memory) MEMORY=0; shift ;;
    *) echo "usage: $USAGE" >&2; exit 2 ;;
  esac
done
# The classic menu first: each menu stores itself as the user's menu, and
# the menu host is measured showing the tree menu. The discussion room's
# poller stamps only a presence row that the monitor has made.
[ ${#PAGES[@]} -gt 0 ] || PAGES=(/Leftmenu.asp /treemenu.asp /MenuMain.asp /sysmonitor.asp /OA_Mytoday.asp /ChatShow.asp)

for p in wrk nginx curl stress-ng; do
  command -v "$p" >/dev/null || [ -x "/usr/sbin/$p" ] || apt-get install -y -qq "$p" >/dev/null
done
. bench/common.sh

median_of() { python3 -c 'import sys, statistics; print("%.0f" % statistics.median(float(x) for x in sys.argv[1:]))' "$@"; }
load_now() { cut -d' ' -f1 /proc/loadavg; }

# sign_in_sessions PORT FILE: signs sa in SESSIONS times and writes one
# Cookie header a line to FILE (bench/walk_sessions.lua walks them).
sign_in_sessions() {
  seq "$SESSIONS" | xargs -P 8 -I{} sh -c '
    curl -s -D - -o /dev/null --data-urlencode "username=sa" --data-urlencode "password=$2" \
      "http://127.0.0.1:$1/loginverify.asp" | tr -d "\r" |
      sed -n "s/^[Ss]et-[Cc]ookie: \([^;]*\).*/\1/p" | tail -1' _ "$1" "$SA_PW" >"$2"
  [ "$(grep -c . "$2")" -eq "$SESSIONS" ] || { echo "sign-in failed" >&2; exit 1; }
}

# checked_wrk LABEL ARGS...: runs wrk and prints its requests per second;
# ends the bench when any answer was not 2xx (wrk counts them as
# "Non-2xx or 3xx responses"), so that no ratio compares a page with an
# error. Socket errors are shown beside the figure.
checked_wrk() {
  local label=$1 out
  shift
  out=$(wrk "$@")
  if grep -q '^ *Non-2xx or 3xx responses' <<<"$out"; then
    echo "$label: $(grep '^ *Non-2xx or 3xx responses' <<<"$out" | tr -s ' ') in $(sed -n 's/^ *\([0-9]* requests\) in.*/\1/p' <<<"$out"): no ratio" >&2
    exit 1
  fi
  grep '^ *Socket errors' <<<"$out" | while read -r line; do echo "$label: $line" >&2; done || true
  sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' <<<"$out"
}

# fetch URL FILE [COOKIE]: the answer's body into FILE; prints its status.
fetch() { curl -s -o "$2" -w '%{http_code}' ${3:+-H "Cookie: $3"} "$1"; }

# The suite on its embedded database.
start_server sqlite
PAGE_PORT=$PORT
SQLITE_PID=$SERVER_PID
sign_in_sessions "$PAGE_PORT" "$WORK/sessions.cookies"
FIRST_COOKIE=$(head -1 "$WORK/sessions.cookies")
LAST_COOKIE=$(tail -1 "$WORK/sessions.cookies")

# nginx serves the very bytes each page writes, from a folder of its own
# that its workers can read whoever runs the bench (run as root, they run
# as nobody, and the bench's own folder is private).
STATIC=$(mktemp -d)
trap 'rm -rf "$STATIC"; bench_cleanup' EXIT
chmod 755 "$STATIC"
mkdir -p "$WORK/nginx/logs"
NPORT=$(free_port)
cat >"$WORK/nginx/nginx.conf" <<CONF
worker_processes auto;
pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/logs/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  server { listen 127.0.0.1:$NPORT; root $STATIC; }
}
CONF
nginx -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" -g 'daemon off;' &
NGINX_PID=$!
# nginx's master ends its workers on TERM; killed outright it leaves them.
stop_nginx() { kill -TERM "$NGINX_PID" 2>/dev/null && wait "$NGINX_PID" 2>/dev/null || true; }
trap 'stop_nginx; rm -rf "$STATIC"; bench_cleanup' EXIT
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$NPORT/" && break; sleep 0.1; done

# copy_page PAGE: nginx's copy of what the page writes now, then both
# sides must answer 200 with those bytes, the page in two sessions. The
# copy is taken after one view in each (a menu stores what the next views
# find, the monitor shows its banner once a session).
copy_page() {
  local page=$1 name=page.html status
  BYTES=0
  for cookie in "$FIRST_COOKIE" "$LAST_COOKIE"; do
    fetch "http://127.0.0.1:$PAGE_PORT$page" "$WORK/check.html" "$cookie" >/dev/null
  done
  status=$(fetch "http://127.0.0.1:$PAGE_PORT$page" "$STATIC/$name" "$FIRST_COOKIE")
  chmod 644 "$STATIC/$name"
  BYTES=$(wc -c <"$STATIC/$name")
  [ "$status" = 200 ] && ! grep -q 'top.location.href ="default.htm"' "$STATIC/$name" ||
    { echo "the page $page did not answer signed in (status $status, $BYTES bytes)" >&2; exit 1; }
  for cookie in "$FIRST_COOKIE" "$LAST_COOKIE"; do
    status=$(fetch "http://127.0.0.1:$PAGE_PORT$page" "$WORK/check.html" "$cookie")
    [ "$status" = 200 ] && cmp -s "$WORK/check.html" "$STATIC/$name" ||
      { echo "the page $page answers $status with other bytes than the copy nginx serves" >&2; exit 1; }
  done
  status=$(fetch "http://127.0.0.1:$NPORT/$name" "$WORK/check.html")
  [ "$status" = 200 ] && cmp -s "$WORK/check.html" "$STATIC/$name" ||
    { echo "nginx answers $status for the copy of $page, not its bytes" >&2; exit 1; }
}

page_wrk() {
  COOKIES=$WORK/sessions.cookies THREADS=$THREADS checked_wrk "page $1" -t"$THREADS" -c"$CONNECTIONS" \
    -d"${2}s" -s bench/walk_sessions.lua "http://127.0.0.1:$PAGE_PORT$1"
}
nginx_wrk() {
  checked_wrk "nginx copy of $1" -t"$THREADS" -c"$CONNECTIONS" -d"${2}s" "http://127.0.0.1:$NPORT/page.html"
}

# rounds LABEL PAGE: ROUNDS turns of the page then nginx; prints each round
# with the load average, the medians and the ratio's spread, and sets RATIO
# to the median ratio.
rounds() {
  local label=$1 page=$2 as=() bs=() rs=() loads=() a b r
  for i in $(seq "$ROUNDS"); do
    a=$(page_wrk "$page" "$DURATION")
    b=$(nginx_wrk "$page" "$DURATION")
    r=$(python3 -c "print('%.3f' % ($a / $b))")
    as+=("$a") bs+=("$b") rs+=("$r") loads+=("$(load_now)")
    echo "$label round $i: page $page $a, nginx $b, ratio $r (load ${loads[-1]})"
  done
  echo "$label: page $page ($BYTES bytes) $(median_of "${as[@]}") requests/s, nginx same bytes $(median_of "${bs[@]}") requests/s"
  RATIO=$(python3 -c 'import sys, statistics; print("%.3f" % statistics.median(float(x) for x in sys.argv[1:]))' "${rs[@]}")
  python3 - "$label" "$page" "${#rs[@]}" "${rs[@]}" "${loads[@]}" <<'PY'
import sys
n = int(sys.argv[3])
r = [float(x) for x in sys.argv[4:4 + n]]
loads = [float(x) for x in sys.argv[4 + n:]]
print("%s: %s ratio spread %.3f-%.3f over %d rounds, load %.1f-%.1f"
      % (sys.argv[1], sys.argv[2], min(r), max(r), len(r), min(loads), max(loads)))
PY
}

# all_rounds LABEL: the rounds of every page, each against its own copy;
# sets RATIOS (page -> ratio).
declare -A RATIOS
all_rounds() {
  for page in "${PAGES[@]}"; do
    copy_page "$page"
    # A short warm-up of both, then the rounds.
    page_wrk "$page" 1 >/dev/null
    nginx_wrk "$page" 1 >/dev/null
    rounds "$1" "$page"
    RATIOS[$page]=$RATIO
  done
}

all_rounds quiet
declare -A QUIET
for page in "${PAGES[@]}"; do QUIET[$page]=${RATIOS[$page]}; done
if [ "$LOADED" = 1 ]; then
  # The neighbour: busy loops on LOAD_WORKERS cores, ended by its own
  # timeout should this script be killed before it stops it.
  stress-ng --cpu "$LOAD_WORKERS" --timeout $(( ((DURATION * 2 + 3) * ROUNDS + 10) * ${#PAGES[@]} + 30 ))s --quiet &
  STRESS_PID=$!
  PIDS+=("$STRESS_PID")
  sleep 2
  all_rounds "loaded ($LOAD_WORKERS stress-ng cpu workers)"
  kill -TERM "$STRESS_PID" 2>/dev/null || true
  wait "$STRESS_PID" 2>/dev/null || true
  for page in "${PAGES[@]}"; do
    echo "ratio quiet $page ${QUIET[$page]}"
    echo "ratio loaded $page ${RATIOS[$page]}"
  done
else
  for page in "${PAGES[@]}"; do echo "ratio $page ${QUIET[$page]}"; done
fi
[ -s "$WORK/nginx/logs/error.log" ] && echo "nginx error log: $(wc -l <"$WORK/nginx/logs/error.log") lines"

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

# The same pages from a throw-away PostgreSQL server.
if [ "$POSTGRESQL" = 1 ]; then
  PG_DIR=$WORK/pg
  if ! PG_ENV=$(bash scripts/pg-test-server.sh start "$PG_DIR" 2>"$WORK/pg.err"); then
    echo "pages on PostgreSQL: not measured ($(head -1 "$WORK/pg.err"))"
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
  PAGE_PORT=$PORT
  sign_in_sessions "$PORT" "$WORK/sessions.cookies"
  for page in "${PAGES[@]}"; do
    page_wrk "$page" 1 >/dev/null
    echo "page $page on PostgreSQL: $(page_wrk "$page" "$DURATION") requests/s (load $(load_now))"
  done
fi
