#!/usr/bin/env bash
# The longest page: the plan tree's maintenance view (/workplan/CatlogList.asp)
# as sa over PLANS (100,000) plans, which writes every plan. Prints the
# server's peak resident memory while AT_ONCE (8) such requests run at once,
# and the page's time against nginx sending a static file of the same bytes
# (the page's own answer), REQUESTS times each in turns, medians and their
# ratio, with the load average beside each. Checks first that both sides
# answer 200 with the same bytes. With --postgresql the same on a
# throw-away PostgreSQL server after the embedded database.
#   bench/big_page.sh [--plans N] [--requests N] [--at-once N] [--postgresql]
set -euo pipefail
cd "$(dirname "$0")/.."
PLANS=100000
REQUESTS=9
AT_ONCE=8
POSTGRESQL=0
PAGE=/workplan/CatlogList.asp
while [ $# -gt 0 ]; do
  case "$1" in
    --plans) PLANS=$2; shift 2 ;;
    --requests) REQUESTS=$2; shift 2 ;;
    --at-once) AT_ONCE=$2; shift 2 ;;
    --postgresql) POSTGRESQL=1; shift ;;
    *) echo "usage: bench/big_page.sh [--plans N] [--requests N] [--at-once N] [--postgresql]" >&2; exit 2 ;;
  esac
done
for p in nginx curl; do
  command -v "$p" >/dev/null || [ -x "/usr/sbin/$p" ] || { echo "$p is missing" >&2; exit 1; }
done
. bench/common.sh
load_now() { cut -d' ' -f1 /proc/loadavg; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# The static side lives where nginx's workers can read it, whoever runs
# this: a folder of its own open to all.
STATIC=$(mktemp -d)
chmod 755 "$STATIC"
mkdir -p "$STATIC/html" "$STATIC/tmp"
NPORT=$(free_port)
cat >"$STATIC/nginx.conf" <<CONF
worker_processes 1;
pid $STATIC/nginx.pid;
error_log $STATIC/error.log warn;
events { worker_connections 256; }
http {
  access_log off;
  sendfile on;
  client_body_temp_path $STATIC/tmp/body;
  proxy_temp_path $STATIC/tmp/proxy;
  fastcgi_temp_path $STATIC/tmp/fastcgi;
  uwsgi_temp_path $STATIC/tmp/uwsgi;
  scgi_temp_path $STATIC/tmp/scgi;
  server { listen 127.0.0.1:$NPORT; root $STATIC/html; }
}
CONF
NGINX=$(command -v nginx || echo /usr/sbin/nginx)
"$NGINX" -p "$STATIC" -c "$STATIC/nginx.conf" -e "$STATIC/error.log"
stop_nginx() { [ -f "$STATIC/nginx.pid" ] && kill "$(cat "$STATIC/nginx.pid")" 2>/dev/null; rm -rf "$STATIC"; }
trap 'stop_nginx; bench_cleanup' EXIT

page_time() { curl -s -o /dev/null -w '%{time_total}\n' -H "Cookie: $COOKIE" "$URL$PAGE"; }
static_time() { curl -s -o /dev/null -w '%{time_total}\n' "http://127.0.0.1:$NPORT/plans.html"; }

# measure ENGINE: the figures of the server on PORT (sa's COOKIE signed in).
measure() {
  URL=http://127.0.0.1:$PORT
  COOKIE=$(sign_in_sa "$URL")
  # The menu opens the plan maintenance to sa.
  curl -s -o /dev/null -H "Cookie: $COOKIE" "$URL/treemenu.asp"
  local code
  code=$(curl -s -o "$STATIC/html/plans.html" -w '%{http_code}' -H "Cookie: $COOKIE" "$URL$PAGE")
  chmod 644 "$STATIC/html/plans.html"
  [ "$code" = 200 ] || fail "$PAGE answered $code on $1"
  tail -c 20 "$STATIC/html/plans.html" | grep -q '</html>' || fail "$PAGE ended short on $1"
  local rows
  rows=$(grep -o "id=Out[0-9]*i " "$STATIC/html/plans.html" | wc -l)
  [ "$rows" -ge "$PLANS" ] || fail "$PAGE showed $rows plans of $PLANS on $1"
  local size
  size=$(stat -c %s "$STATIC/html/plans.html")
  # Both sides answer 200 with the same bytes.
  [ "$(curl -s -w '%{http_code}' -o "$WORK/again.html" -H "Cookie: $COOKIE" "$URL$PAGE")" = 200 ] ||
    fail "$PAGE did not answer 200 again"
  [ "$(curl -s -w '%{http_code}' -o "$WORK/static.html" "http://127.0.0.1:$NPORT/plans.html")" = 200 ] ||
    fail "nginx did not answer 200"
  cmp -s "$WORK/again.html" "$WORK/static.html" || fail "nginx and the page sent different bytes"
  echo "$1: $PAGE writes $rows plans, $size bytes"

  sleep 1
  local idle
  idle=$(rss_mb "$SERVER_PID")
  echo 5 >"/proc/$SERVER_PID/clear_refs"  # the peak starts again from here
  local at_once=()
  for _ in $(seq "$AT_ONCE"); do
    curl -s -o /dev/null -H "Cookie: $COOKIE" "$URL$PAGE" &
    at_once+=($!)
  done
  wait "${at_once[@]}"
  echo "  peak resident memory with $AT_ONCE at once: $(awk '/VmHWM/ {printf "%.0f", $2/1024}' \
    "/proc/$SERVER_PID/status") MB (idle $idle MB; load $(load_now))"

  REQUESTS_=$REQUESTS
  local a=() b=()
  page_time >/dev/null
  static_time >/dev/null
  for _ in $(seq "$REQUESTS_"); do
    a+=("$(page_time)")
    b+=("$(static_time)")
  done
  local pm sm
  pm=$(median "${a[@]}")
  sm=$(median "${b[@]}")
  echo "  page $pm ms, nginx's static file $sm ms: $(python3 -c "print('%.2f' % ($pm / $sm))") x nginx (load $(load_now))"
}

start_server bigpage
DB=$(find "$WORK/bigpage/data" -name '*.db' | head -1)
# Top plans and plans below them, as a tree of real plans stands.
python3 - "$DB" "$PLANS" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], timeout=30)
# The database's text comparison: blind to letter case and trailing blanks.
def oa(a, b):
    a, b = a.rstrip(" ").lower(), b.rstrip(" ").lower()
    return (a > b) - (a < b)
db.create_collation("OA", oa)
db.executemany("INSERT INTO OA_Work_Plan (ParentID, Name, IsCheck) VALUES (?, ?, '0')",
               ((0 if i <= 100 else i % 100 + 1, "工作计划 %d" % i) for i in range(1, int(sys.argv[2]) + 1)))
db.commit()
PY
measure SQLite
kill "$SERVER_PID"

if [ "$POSTGRESQL" = 1 ]; then
  start_pg
  pg_database postgresql
  start_server postgresql
  site_sql LumoraOA "INSERT INTO oa_work_plan (parentid, name, ischeck)
    SELECT CASE WHEN i <= 100 THEN 0 ELSE i % 100 + 1 END, '工作计划 ' || i, '0'
    FROM generate_series(1, $PLANS) i; ANALYZE oa_work_plan" >/dev/null
  measure PostgreSQL
fi
