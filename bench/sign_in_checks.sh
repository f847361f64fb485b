#!/usr/bin/env bash
# What the staff session check costs a signed-in view on PostgreSQL: the
# menu host /MenuMain.asp served by this build and by another one (BEFORE_BIN,
# a server built from an earlier commit) from one database of the sample
# organisation grown by lumora-scale-sample, side by side. Each server gets
# SESSIONS signed-in sessions of sa and is measured with wrk in turns with
# the other, ROUNDS times, so a machine busy with other work weighs on both
# alike; each round prints the rate, PostgreSQL's CPU per view and the load
# average. Before the timing, each server's statements per view are read
# (LUMORA_COUNT_STATEMENTS) from a second request of every session: the
# steady state, once the sign-in has been read.
#   BEFORE_BIN=DIR/lumora-server bench/sign_in_checks.sh [--duration S] [--rounds N]
#       [--rows N] [--page ADDRESS]
# SERVER_BIN names this build's server (common.sh builds a Release one
# without it); BEFORE_LIBS, the folder of the other server's libraries when
# they no longer lie where it was built.
set -euo pipefail
cd "$(dirname "$0")/.."
DURATION=5
ROUNDS=3
ROWS=1000
PAGE=/MenuMain.asp
CONNECTIONS=64
THREADS=4
SESSIONS=128
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) DURATION=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --rows) ROWS=$2; shift 2 ;;
    --page) PAGE=$2; shift 2 ;;
    *) sed -n 12,13p "$0" >&2; exit 2 ;;
  esac
done
[ -n "${BEFORE_BIN:-}" ] || { sed -n 12,13p "$0" >&2; exit 2; }
for p in wrk curl psql; do
  command -v "$p" >/dev/null || apt-get install -y -qq "$p" >/dev/null
done
. bench/common.sh
fail() { echo "FAIL: $*" >&2; exit 1; }

start_pg
pg_port=$(sed -n 's/.*port=\([0-9]*\).*/\1/p' <<<"$PG")
pg_user=$(sed -n 's/.*user=\([^ ]*\).*/\1/p' <<<"$PG")
psql -q "$PG dbname=postgres" -c 'CREATE DATABASE "LumoraOASample" TEMPLATE template0' >/dev/null
CONNECT="driver={postgresql};server=127.0.0.1:$pg_port;database=LumoraOASample;uid=$pg_user;pwd="
SAMPLE_PW=sample$RANDOM$RANDOM
registry() {
  mkdir -p "$WORK/$1/registry"
  printf '%s\t%s\n' 'HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\ConnectString' "$CONNECT" \
    >"$WORK/$1/registry/registry"
  chmod 600 "$WORK/$1/registry/registry"
}
registry after
registry before
LUMORA_SA_PASSWORD=$SA_PW LUMORA_SAMPLE_PASSWORD=$SAMPLE_PW LUMORA_REGISTRY_ROOT=$WORK/after/registry \
  "$SERVER_BIN" --data "$WORK/after/data" --web "$ROOT/web" --sample --prepare-only >/dev/null
"$(dirname "$SERVER_BIN")/lumora-scale-sample" --connect "$CONNECT" --rows "$ROWS" --staff 2000 --departments 60 >/dev/null
psql -q "$PG dbname=LumoraOASample" -c 'VACUUM ANALYZE'

declare -A PORTS SERVER_PIDS
serve() {
  local name=$1 bin=$2 port
  shift 2
  port=$(free_port)
  env "$@" LUMORA_COUNT_STATEMENTS=1 LUMORA_REGISTRY_ROOT=$WORK/$name/registry \
    "$bin" --port "$port" --data "$WORK/$name/data" --web "$ROOT/web" >>"$WORK/$name.log" 2>&1 &
  SERVER_PIDS[$name]=$!
  PIDS+=("$!")
  PORTS[$name]=$port
  for _ in $(seq 600); do curl -s -o /dev/null "http://127.0.0.1:$port/" && return 0; sleep 0.1; done
  cat "$WORK/$name.log" >&2
  fail "the server $name did not start"
}
serve after "$SERVER_BIN"
serve before "$BEFORE_BIN" ${BEFORE_LIBS:+LD_LIBRARY_PATH=$BEFORE_LIBS}

# Each session signs in once and asks for the page twice; the second
# answer's statements are the steady state's.
for name in before after; do
  url=http://127.0.0.1:${PORTS[$name]}
  seq "$SESSIONS" | xargs -P 8 -I{} sh -c '
    curl -s -D - -o /dev/null --data-urlencode "username=sa" --data-urlencode "password=$2" \
      "$1/loginverify.asp" | tr -d "\r" | sed -n "s/^[Ss]et-[Cc]ookie: \([^;]*\).*/\1/p" | tail -1' \
    _ "$url" "$SA_PW" >"$WORK/$name.cookies"
  [ "$(grep -c . "$WORK/$name.cookies")" -eq "$SESSIONS" ] || fail "sign-in failed on $name"
  counts=()
  while read -r cookie; do
    curl -s -o /dev/null -H "Cookie: $cookie" "$url$PAGE"
    code=$(curl -s -D "$WORK/headers" -o "$WORK/answer" -w '%{http_code}' -H "Cookie: $cookie" "$url$PAGE")
    [ "$code" = 200 ] && [ "$(wc -c <"$WORK/answer")" -gt 200 ] || fail "$name did not answer $PAGE signed in"
    counts+=("$(tr -d '\r' <"$WORK/headers" | sed -n 's/^[Xx]-[Ll]umora-[Ss]tatements: //p')")
  done <"$WORK/$name.cookies"
  echo "$name: statements a view of $PAGE, steady state: $(printf '%s\n' "${counts[@]}" | sort -n | uniq -c | awk '{printf "%s%s x %s", sep, $2, $1; sep=", "}')"
done

HZ=$(getconf CLK_TCK)
walk() {
  local out
  out=$(COOKIES="$WORK/$1.cookies" THREADS=$THREADS wrk -t"$THREADS" -c"$CONNECTIONS" -d"$2" \
    -s bench/walk_sessions.lua "http://127.0.0.1:${PORTS[$1]}$PAGE")
  if grep -q 'Non-2xx\|Socket errors' <<<"$out"; then
    echo "$out" >&2
    fail "wrk saw answers other than 2xx, or socket errors, on $1"
  fi
  sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' <<<"$out"
}
for name in before after; do walk "$name" 1s >/dev/null; done

declare -A RATES
for r in $(seq "$ROUNDS"); do
  for name in before after; do
    read -r -a pgs <<<"$(pg_pids)"
    pbefore=$(ticks "${pgs[@]}")
    rate=$(walk "$name" "${DURATION}s")
    pg_us=$(python3 -c "import sys; print('%.0f' % ((int(sys.argv[1]) / $HZ) * 1e6 / (float(sys.argv[2]) * $DURATION)))" \
      "$(( $(ticks "${pgs[@]}") - pbefore ))" "$rate")
    RATES[$name]="${RATES[$name]:-} $rate"
    echo "round $r, $name: $rate requests/s, PostgreSQL CPU $pg_us µs a view (load $(cut -d' ' -f1 /proc/loadavg))"
  done
done
m_before=$(python3 -c 'import sys, statistics; print("%.0f" % statistics.median(float(x) for x in sys.argv[1:]))' ${RATES[before]})
m_after=$(python3 -c 'import sys, statistics; print("%.0f" % statistics.median(float(x) for x in sys.argv[1:]))' ${RATES[after]})
echo "$PAGE on PostgreSQL: before $m_before, after $m_after requests/s ($(python3 -c "print('%.2f' % ($m_after / $m_before))")x)"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); the servers, PostgreSQL and wrk share them"
