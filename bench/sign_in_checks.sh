#!/usr/bin/env bash
# What a sign-in and the staff session check cost on PostgreSQL: the sign-in
# and the menu host /MenuMain.asp served by this build, by this build with
# every statement sent unnamed (LUMORA_KEEP_STATEMENTS=0: each parsed and
# planned afresh), and by another one (BEFORE_BIN, a server built from an
# earlier commit), from one database of the sample organisation grown by
# lumora-scale-sample, side by side. First each server's statements, writes
# and round trips to the database server (LUMORA_COUNT_STATEMENTS; an
# earlier build may not count round trips) and times of SIGN_INS sign-ins
# as sa one at a time, each from a loopback address of its own, then as
# many again from one address. Then each server gets SESSIONS signed-in
# sessions of sa (eight signing in at once on this build; any refused fails
# the bench)
# and is measured with wrk in turns with the others, ROUNDS times, so a
# machine busy with other work weighs on all alike; each round prints the
# rate, PostgreSQL's CPU per view and the load average. Before the timing,
# each server's statements and round trips per view are read from a second
# request of every session: the steady state, once the sign-in has been
# read.
#   BEFORE_BIN=DIR/lumora-server bench/sign_in_checks.sh [--duration S] [--rounds N]
#       [--rows N] [--page ADDRESS] [--sign-ins N]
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
SIGN_INS=20
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) DURATION=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --rows) ROWS=$2; shift 2 ;;
    --page) PAGE=$2; shift 2 ;;
    --sign-ins) SIGN_INS=$2; shift 2 ;;
    *) sed -n 19,20p "$0" >&2; exit 2 ;;
  esac
done
[ -n "${BEFORE_BIN:-}" ] || { sed -n 19,20p "$0" >&2; exit 2; }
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
# The servers compared are hosts of one installation: their stores share
# one StoreID, so each serves the database the others mark.
STORE_ID=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
registry() {
  mkdir -p "$WORK/$1/registry"
  printf '%s\t%s\n' 'HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\ConnectString' "$CONNECT" \
    'HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\StoreID' "$STORE_ID" >"$WORK/$1/registry/registry"
  chmod 600 "$WORK/$1/registry/registry"
}
registry after
registry unnamed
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
serve unnamed "$SERVER_BIN" LUMORA_KEEP_STATEMENTS=0
serve before "$BEFORE_BIN" ${BEFORE_LIBS:+LD_LIBRARY_PATH=$BEFORE_LIBS}
NAMES=(before unnamed after)

# counted FILE: the spread of the numbers, one a line ("-" for none), as
# "median (least-most)".
counted() {
  python3 -c 'import sys, statistics
v = [float(x) for x in open(sys.argv[1]).read().split() if x != "-"]
print("%g (%g-%g)" % (statistics.median(v), min(v), max(v)) if v else "not counted")' "$1"
}
# One sign-in as sa from the address given: its counts and time, one a line.
sign_in_cost() {
  curl -s --interface "$2" -D "$WORK/signin" -o /dev/null -w '%{time_total}' \
    --data-urlencode "username=sa" --data-urlencode "password=$SA_PW" "$1/loginverify.asp" >"$WORK/time"
  tr -d '\r' <"$WORK/signin" | grep -q '^Location: main.asp' || fail "sa was refused from $2"
  for h in Statements Writes Round-Trips; do
    v=$(tr -d '\r' <"$WORK/signin" | sed -n "s/^[Xx]-[Ll]umora-$h: //Ip")
    echo "${v:--}" >>"$WORK/$3.$h"
  done
  awk '{print $1 * 1000}' "$WORK/time" >>"$WORK/$3.ms"
}
round=0
for name in "${NAMES[@]}"; do
  url=http://127.0.0.1:${PORTS[$name]}
  round=$((round + 1))
  for i in $(seq "$SIGN_INS"); do sign_in_cost "$url" "127.0.$((10 + round)).$i" "$name.new"; done
  for i in $(seq "$SIGN_INS"); do sign_in_cost "$url" "127.0.$((10 + round)).250" "$name.again"; done
  for kind in new again; do
    [ $kind = new ] && what="from a new address" || what="again from one address"
    echo "$name: one sign-in $what: statements $(counted "$WORK/$name.$kind.Statements"), writes $(counted "$WORK/$name.$kind.Writes"), round trips $(counted "$WORK/$name.$kind.Round-Trips"), ms $(counted "$WORK/$name.$kind.ms") (load $(cut -d' ' -f1 /proc/loadavg))"
  done
done

# Each session signs in once, eight at once (within what may wait its turn
# at sa's count from one address; the earlier build one at a time, as it
# may refuse a right password behind tries in flight), and asks for the page
# twice; the second answer's statements are the steady state's.
for name in "${NAMES[@]}"; do
  url=http://127.0.0.1:${PORTS[$name]}
  at_once=8
  [ "$name" = before ] && at_once=1
  seq "$SESSIONS" | xargs -P "$at_once" -I{} sh -c '
    curl -s -D - -o /dev/null --data-urlencode "username=sa" --data-urlencode "password=$2" \
      "$1/loginverify.asp" | tr -d "\r" | awk "/^[Ll]ocation: main.asp/ {ok = 1}
        tolower(\$0) ~ /^set-cookie: lumorasession=/ {split(\$2, c, \";\"); cookie = c[1]}
        END {print (ok ? cookie : \"REFUSED\")}"' \
    _ "$url" "$SA_PW" >"$WORK/$name.cookies"
  ! grep -q REFUSED "$WORK/$name.cookies" || fail "a right password was refused on $name"
  [ "$(grep -c . "$WORK/$name.cookies")" -eq "$SESSIONS" ] || fail "sign-in failed on $name"
  : >"$WORK/$name.view.Statements"
  : >"$WORK/$name.view.Round-Trips"
  while read -r cookie; do
    curl -s -o /dev/null -H "Cookie: $cookie" "$url$PAGE"
    code=$(curl -s -D "$WORK/headers" -o "$WORK/answer" -w '%{http_code}' -H "Cookie: $cookie" "$url$PAGE")
    [ "$code" = 200 ] && [ "$(wc -c <"$WORK/answer")" -gt 200 ] || fail "$name did not answer $PAGE signed in"
    for h in Statements Round-Trips; do
      v=$(tr -d '\r' <"$WORK/headers" | sed -n "s/^[Xx]-[Ll]umora-$h: //Ip")
      echo "${v:--}" >>"$WORK/$name.view.$h"
    done
  done <"$WORK/$name.cookies"
  echo "$name: a view of $PAGE, steady state: statements $(counted "$WORK/$name.view.Statements"), round trips $(counted "$WORK/$name.view.Round-Trips")"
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
for name in "${NAMES[@]}"; do walk "$name" 1s >/dev/null; done

declare -A RATES
for r in $(seq "$ROUNDS"); do
  for name in "${NAMES[@]}"; do
    read -r -a pgs <<<"$(pg_pids)"
    pbefore=$(ticks "${pgs[@]}")
    rate=$(walk "$name" "${DURATION}s")
    pg_us=$(python3 -c "import sys; print('%.0f' % ((int(sys.argv[1]) / $HZ) * 1e6 / (float(sys.argv[2]) * $DURATION)))" \
      "$(( $(ticks "${pgs[@]}") - pbefore ))" "$rate")
    RATES[$name]="${RATES[$name]:-} $rate"
    echo "round $r, $name: $rate requests/s, PostgreSQL CPU $pg_us µs a view (load $(cut -d' ' -f1 /proc/loadavg))"
  done
done
med() { python3 -c 'import sys, statistics; print("%.0f" % statistics.median(float(x) for x in sys.argv[1:]))' "$@"; }
m_before=$(med ${RATES[before]})
m_unnamed=$(med ${RATES[unnamed]})
m_after=$(med ${RATES[after]})
echo "$PAGE on PostgreSQL: before $m_before, unnamed $m_unnamed, after $m_after requests/s (after/before $(python3 -c "print('%.2f' % ($m_after / $m_before))")x, after/unnamed $(python3 -c "print('%.2f' % ($m_after / $m_unnamed))")x)"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); the servers, PostgreSQL and wrk share them"
