# Shared by the bench scripts: a Release build of the server, servers on
# free ports in a throw-away folder, and signing in over HTTP.
# Source it after `cd` to the checkout; it sets ROOT, WORK and SA_PW and
# cleans up on exit.
ROOT=$PWD
if [ -z "${SERVER_BIN:-}" ]; then
  bash scripts/deps.sh >/dev/null
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-bench -j"$(nproc)" --target lumora-server >/dev/null 2>&1
  SERVER_BIN=$ROOT/build-bench/bin/lumora-server
fi

WORK=$(mktemp -d)
PIDS=()
PG_DIR=""
SITES=()
bench_cleanup() {
  for s in "${SITES[@]}"; do bash deploy/hosts.sh stop "$s" >/dev/null 2>&1 || true; done
  for p in "${PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  [ -n "$PG_DIR" ] && bash scripts/pg-test-server.sh stop "$PG_DIR" >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap bench_cleanup EXIT

# A free port; with BENCH_PORT_FROM the first free one from there upward.
free_port() {
  python3 -c '
import socket, sys
s = socket.socket()
start = int(sys.argv[1])
for port in range(start, start + 100) if start else [0]:
    try:
        s.bind(("127.0.0.1", port))
        break
    except OSError:
        pass
print(s.getsockname()[1])' "${BENCH_PORT_FROM:-0}"
}

# start_server NAME [env...]: a server on a free port with the data folder
# $WORK/NAME (and the web folder WEB, the checkout's by default, and the
# options SERVER_ARGS); sets PORT and SERVER_PID.
SA_PW=bench$RANDOM$RANDOM
start_server() {
  local name=$1
  shift
  PORT=$(free_port)
  # shellcheck disable=SC2086
  env "$@" LUMORA_SA_PASSWORD=$SA_PW LUMORA_REGISTRY_ROOT=$WORK/$name/registry \
    "$SERVER_BIN" --port "$PORT" --data "$WORK/$name/data" --web "${WEB:-$ROOT/web}" ${SERVER_ARGS:-} \
    >>"$WORK/$name.log" 2>&1 &
  SERVER_PID=$!
  PIDS+=("$SERVER_PID")
  for _ in $(seq 600); do curl -s -o /dev/null "http://127.0.0.1:$PORT/" && return 0; sleep 0.05; done
  cat "$WORK/$name.log" >&2
  exit 1
}

# serve_build NAME BIN [env...]: the server BIN (one build of two a bench
# compares) on a free port with the data folder $WORK/NAME, its registry
# store $WORK/NAME/registry, the web folder WEB (the checkout's by default)
# and the environment given; its port goes into PORTS[NAME] and its process
# into PIDOF[NAME], which the caller declares (declare -A).
serve_build() {
  local name=$1 bin=$2 port
  shift 2
  port=$(free_port)
  env "$@" LUMORA_SA_PASSWORD=$SA_PW LUMORA_REGISTRY_ROOT=$WORK/$name/registry \
    "$bin" --port "$port" --data "$WORK/$name/data" --web "${WEB:-$ROOT/web}" >>"$WORK/$name.log" 2>&1 &
  PIDS+=("$!")
  PORTS[$name]=$port
  if declare -p PIDOF >/dev/null 2>&1; then PIDOF[$name]=$!; fi
  for _ in $(seq 600); do curl -s -o /dev/null "http://127.0.0.1:$port/" && return 0; sleep 0.1; done
  cat "$WORK/$name.log" >&2
  echo "FAIL: the server $name did not start" >&2
  exit 1
}

# server_sql NAME SQL: runs the statements in the database of the server
# NAME: on the server of start_pg the database NAME (pg_database NAME NAME),
# else the embedded one in $WORK/NAME/data.
server_sql() {
  if [ -n "${PG:-}" ]; then
    psql -q -v ON_ERROR_STOP=1 "$PG dbname=$1 options=-csearch_path=lumora" -c "$2" >/dev/null
  else
    python3 - "$(find "$WORK/$1/data" -name '*.db' | head -1)" "$2" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
c.executescript(sys.argv[2])
c.commit()
PY
  fi
}

# tiny_gif FILE: writes a picture of one pixel.
tiny_gif() {
  printf 'GIF89a\001\000\001\000\200\000\000\377\377\377\000\000\000!\371\004\001\000\000\000\000,\000\000\000\000\001\000\001\000\000\002\002D\001\000;' >"$1"
}

# turns_script FILE N: a wrk script whose two threads fetch /file/m1.gif to
# /file/mN.gif in turn, each its own half of them.
turns_script() {
  cat >"$1" <<LUA
local counter = 0
function setup(thread) thread:set("id", counter); counter = counter + 1 end
function init(args) id = tonumber(wrk.thread:get("id")); i = 0 end
function request()
  i = i % ($2 / 2) + 1
  return wrk.format("GET", "/file/m" .. (id * ($2 / 2) + i) .. ".gif")
end
LUA
}

# rss_mb PID: resident memory in MB.
rss_mb() { awk '/VmRSS/ {printf "%.1f", $2/1024}' "/proc/$1/status"; }
# rss_parts PID: "anonymous A MB, file-backed F MB" of the resident memory
# (file-backed: code and mapped files, shared and dropped by the kernel at
# need).
rss_parts() { awk '/RssAnon/ {a=$2} /RssFile/ {f=$2} /RssShmem/ {s=$2} END {printf "anonymous %.1f MB, file-backed %.1f MB", a/1024, (f+s)/1024}' "/proc/$1/status"; }

# The median of the given seconds, in milliseconds with two places.
median() { python3 -c 'import sys, statistics; print("%.2f" % statistics.median(float(x) * 1000 for x in sys.argv[1:]))' "$@"; }

# sign_in_as URL USER PASSWORD: signs the account in and prints the session
# cookie (name=value); a sign-in refused (which sets a session cookie too)
# ends the bench.
sign_in_as() {
  local head
  head=$(curl -s -D - -o /dev/null --data-urlencode "username=$2" --data-urlencode "password=$3" \
    "$1/loginverify.asp" | tr -d '\r')
  grep -q '^[Ll]ocation: main.asp$' <<<"$head" || { echo "FAIL: $2 could not sign in at $1" >&2; exit 1; }
  sed -n 's/^[Ss]et-[Cc]ookie: \(LumoraSession=[^;]*\).*/\1/p' <<<"$head" | tail -1
}

# sign_in_sa URL: signs sa in and prints the session cookie.
sign_in_sa() { sign_in_as "$1" sa "$SA_PW"; }

# page_args ARGS...: the options of the page-1-against-page-1,000 benches,
# REQUESTS (20) a turn and ROUNDS (5) turns; USAGE names the script.
page_args() {
  REQUESTS=20
  ROUNDS=5
  while [ $# -gt 0 ]; do
    case "$1" in
      --requests) REQUESTS=$2; shift 2 ;;
      --rounds) ROUNDS=$2; shift 2 ;;
      *) echo "usage: $USAGE [--requests N] [--rounds N]" >&2; exit 2 ;;
    esac
  done
}

# compare_pages LABEL [LATER]: times the caller's page function (page START
# prints one request's time_total) for page 1 and page LATER (1,000 unless
# given) in turns, ROUNDS times, so a machine busy with other work weighs on
# both alike; prints both medians and their ratio.
compare_pages() {
  local n=${2:-1000}
  page "$n" >/dev/null
  # PAGE_MARK: how the page names page n (a printf format), where a list
  # does not write "第 n / ".
  local mark
  mark=$(printf "${PAGE_MARK:-第 %s / }" "$n")
  grep -qF "$mark" "$WORK/page.html" || { echo "page $n did not show" >&2; exit 1; }
  in_turns "page 1" "page $n"
  echo "$1, page 1: ${FIRST_MS} ms; page $n: ${LATER_MS} ms"
  python3 -c "print('page$n/page1 %.2f' % ($LATER_MS / $FIRST_MS))"
}

# in_turns "A ARGS" "B ARGS": runs A and B (each prints one request's
# time_total) REQUESTS times each in turns, ROUNDS times, so a busy machine
# weighs on both alike; sets FIRST_MS and LATER_MS, their medians in ms.
in_turns() {
  local first=() later=()
  for _ in $(seq "$ROUNDS"); do
    for _ in $(seq "$REQUESTS"); do first+=("$($1)"); done
    for _ in $(seq "$REQUESTS"); do later+=("$($2)"); done
  done
  FIRST_MS=$(median "${first[@]}")
  LATER_MS=$(median "${later[@]}")
}

# sa_server NAME PAGE: a server (start_server NAME) with sa signed in and
# PAGE requested once; sets URL, COOKIE and DB (its embedded database).
sa_server() {
  start_server "$1"
  URL=http://127.0.0.1:$PORT
  COOKIE=$(sign_in_sa "$URL")
  curl -s -o /dev/null -H "Cookie: $COOKIE" "$URL/$2"
  DB=$(find "$WORK/$1/data" -name '*.db' | head -1)
}

# start_pg: a throw-away PostgreSQL server in $WORK/pg; sets PG (host=,
# port=, user=).
start_pg() {
  PG_DIR=$WORK/pg
  local env
  env=$(bash scripts/pg-test-server.sh start "$PG_DIR")
  PG=${env#LUMORA_TEST_PG=}
}

# pg_database NAME [DATABASE]: the database DATABASE (LumoraOA) on the
# server of start_pg, and the registry of the server NAME (start_server
# NAME) pointing at it.
pg_database() {
  local port user database=${2:-LumoraOA}
  port=$(sed -n 's/.*port=\([0-9]*\).*/\1/p' <<<"$PG")
  user=$(sed -n 's/.*user=\([^ ]*\).*/\1/p' <<<"$PG")
  psql -q "$PG dbname=postgres" -c "CREATE DATABASE \"$database\" TEMPLATE template0" >/dev/null
  # One line per value: its path and its text, backslashes doubled, a tab
  # between.
  mkdir -p "$WORK/$1/registry"
  printf '%s\t%s\n' 'HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\ConnectString' \
    "driver={postgresql};server=127.0.0.1:$port;database=$database;uid=$user;pwd=" \
    >"$WORK/$1/registry/registry"
  chmod 600 "$WORK/$1/registry/registry"
}

# builds_databases ENGINE: on PostgreSQL, a throw-away server (start_pg)
# with a database each for the two builds a bench compares, "after" and
# "before" (pg_database); on the embedded engine each keeps its own file.
builds_databases() {
  [ "$1" = postgresql ] || return 0
  start_pg
  pg_database after after
  pg_database before before
}

# ticks PID...: CPU time (user and system, in clock ticks) of the processes.
ticks() {
  local sum=0 p
  for p in "$@"; do
    [ -r "/proc/$p/stat" ] || continue
    sum=$((sum + $(sed 's/^.*) //' "/proc/$p/stat" | awk '{print $12 + $13}')))
  done
  echo "$sum"
}
# The PostgreSQL server of start_pg: its first process and those it started.
pg_pids() {
  local master
  master=$(head -1 "$(cat "$PG_DIR/datadir")/postmaster.pid")
  echo "$master $(pgrep -P "$master" | tr '\n' ' ')"
}

# start_site NAME HOSTS [env...]: HOSTS hosts behind nginx (deploy/hosts.sh)
# in $WORK/NAME on the server of start_pg, database NAME, the hosts with
# the environment given and sa's password; sets LB (the balancer's address).
start_site() {
  local name=$1 hosts=$2
  shift 2
  SITES+=("$WORK/$name")
  env "$@" LUMORA_SA_PASSWORD=$SA_PW bash deploy/hosts.sh start "$WORK/$name" --hosts "$hosts" --pg "$PG" \
    --database "$name" --server "$SERVER_BIN" --web "${WEB:-$ROOT/web}" >"$WORK/$name.log" 2>&1 ||
    { cat "$WORK/$name.log" >&2; exit 1; }
  LB=$(cat "$WORK/$name/address")
}

# site_sql NAME SQL: runs SQL in the database of the site NAME, prints the
# rows (fields split by "|").
site_sql() { psql -qtA "$PG dbname=$1 options=-csearch_path=lumora" -c "$2"; }

# upload_tree DIR FILES FOLDERS [sized]: FILES files in FOLDERS folders one
# to six deep below DIR, as accounts' mail and modules' folders lie; empty,
# or with `sized` of 256 to 1023 bytes each.
upload_tree() {
  python3 - "$1" "$2" "$3" "${4:-}" <<'PY'
import os, sys
top, files, folders, sized = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == "sized"
dirs = []
for i in range(folders):
    parts = [f"f{i}"] + [f"s{k}" for k in range(i % 6)]
    d = os.path.join(top, *parts)
    os.makedirs(d, exist_ok=True)
    dirs.append(d)
block = os.urandom(1024)
for n in range(files):
    with open(os.path.join(dirs[n % folders], f"{n}.dat"), "wb") as f:
        if sized:
            f.write(block[: 256 + n % 768])
PY
}

# in_turns ROUNDS NAME_A FN_A NAME_B FN_B: FN_A then FN_B (each printing
# its seconds) ROUNDS times, each round printed with the load average;
# the seconds in TURNS_A and TURNS_B.
in_turns() {
  local rounds="$1" name_a="$2" fn_a="$3" name_b="$4" fn_b="$5" a b r
  TURNS_A=() TURNS_B=()
  for ((r = 1; r <= rounds; r++)); do
    a=$("$fn_a") b=$("$fn_b")
    TURNS_A+=("$a") TURNS_B+=("$b")
    echo "round $r: $name_a ${a}s $name_b ${b}s (load $(cut -d' ' -f1-3 /proc/loadavg))"
  done
}

# backup_site: this build's QuellinBackUp in NEW_TOOL (built when missing)
# and an installation prepared in DATA ($WORK/site/data), its store
# exported for the tools.
backup_site() {
  if [ ! -x "$(dirname "$SERVER_BIN")/QuellinBackUp" ]; then
    cmake --build "$(dirname "$(dirname "$SERVER_BIN")")" -j"$(nproc)" --target QuellinBackUp >/dev/null 2>&1
  fi
  NEW_TOOL="$(dirname "$SERVER_BIN")/QuellinBackUp"
  DATA="$WORK/site/data"
  export LUMORA_REGISTRY_ROOT="$DATA/registry" LUMORA_SA_PASSWORD=Bench_pw1 LUMORA_SAMPLE_PASSWORD=Bench_pw1
  "$SERVER_BIN" --data "$DATA" --web "$ROOT/web" --prepare-only >/dev/null
}
