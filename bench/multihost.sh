#!/usr/bin/env bash
# Requests per second of the signed-in page of the foundation bench (the
# menu host) through nginx on 1, 2 and 4 hosts (deploy/hosts.sh) on one
# throw-away PostgreSQL server, 256 connections over 128 sessions, each
# session signed in through the balancer so the sessions spread over the
# hosts as browsers' would. The counts are measured in turns, ROUNDS times;
# each round prints every host's CPU and nginx's (per cent of one core) and
# the load average beside the rate, and the end the median of each with the
# gain over one host. PostgreSQL's and wrk's CPU are printed too: the four
# share the machine, and the one that fills it sets the rate.
# Before timing, every session's page through every balancer answers 200
# with the same bytes; a run in which wrk saw an answer other than 2xx or a
# socket error fails and prints no figure.
#   bench/multihost.sh [--duration SECONDS] [--rounds N] [--hosts "1 2 4"]
set -euo pipefail
cd "$(dirname "$0")/.."
DURATION=5
ROUNDS=3
HOSTS="1 2 4"
PAGE=/MenuMain.asp
# 64 connections keep one host waiting between requests (it passed half
# of what it passes with 256, at the same load), so they measured the
# round trip, not what the hosts can serve.
CONNECTIONS=256
THREADS=4
SESSIONS=128
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) DURATION=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --hosts) HOSTS=$2; shift 2 ;;
    *) echo "usage: bench/multihost.sh [--duration S] [--rounds N] [--hosts \"1 2 4\"]" >&2; exit 2 ;;
  esac
done
for p in wrk nginx curl; do
  command -v "$p" >/dev/null || [ -x "/usr/sbin/$p" ] || { echo "$p is missing" >&2; exit 1; }
done
. bench/common.sh
start_pg
fail() { echo "FAIL: $*" >&2; exit 1; }

# sign_in_sessions LB FILE: signs in SESSIONS browsers through the balancer
# and writes their Cookie headers to FILE.cookies.
sign_in_sessions() {
  local lb=$1 file=$2
  mkdir -p "$file.jars"
  seq "$SESSIONS" | xargs -P 8 -I{} sh -c '
    curl -s -o /dev/null -c "$3/{}" -b "$3/{}" "$1/login.asp"
    curl -s -o /dev/null -c "$3/{}" -b "$3/{}" --data-urlencode "UserName=sa" \
      --data-urlencode "password=$2" "$1/loginverify.asp"
    awk -F"\t" "NF == 7 { printf \"%s%s=%s\", sep, \$6, \$7; sep = \"; \" } END { print \"\" }" "$3/{}"
    ' _ "$lb" "$SA_PW" "$file.jars" >"$file.cookies"
  [ "$(grep -c LumoraSession "$file.cookies")" -eq "$SESSIONS" ] || fail "sign-in failed"
}
# check_answers N: every session's page through the balancer of N hosts
# answers 200 with the bytes of the first site's first session.
check_answers() {
  local i=0 cookie code
  while read -r cookie; do
    i=$((i + 1))
    code=$(curl -s -o "$WORK/answer" -w '%{http_code}' -H "Cookie: $cookie" "${BALANCER[$1]}$PAGE")
    [ "$code" = 200 ] || fail "session $i on $1 host(s) got $code for $PAGE"
    if [ ! -f "$WORK/reference" ]; then
      [ "$(wc -c <"$WORK/answer")" -gt 200 ] || fail "the page $PAGE did not answer signed in"
      cp "$WORK/answer" "$WORK/reference"
    fi
    cmp -s "$WORK/answer" "$WORK/reference" || fail "session $i on $1 host(s) got other bytes for $PAGE"
  done <"$WORK/sessions-$1.cookies"
}
# walk N SECONDS: wrk over the sessions of the site of N hosts; fails on
# any answer but 2xx. Prints the rate and wrk's CPU time in clock ticks.
walk() {
  local out
  # The subshell's children's time, read after wrk ended, is wrk's.
  out=$(COOKIES="$WORK/sessions-$1.cookies" THREADS=$THREADS wrk -t"$THREADS" -c"$CONNECTIONS" -d"$2" \
    -s bench/walk_sessions.lua "${BALANCER[$1]}$PAGE"
    me=$BASHPID
    echo "wrk-ticks $(sed 's/^.*) //' "/proc/$me/stat" | awk '{print $14 + $15}')")
  if grep -q 'Non-2xx\|Socket errors' <<<"$out"; then
    echo "$out" >&2
    fail "wrk saw answers other than 2xx, or socket errors, on $1 host(s)"
  fi
  echo "$(sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' <<<"$out") $(sed -n 's/^wrk-ticks //p' <<<"$out")"
}
median() { python3 -c 'import sys, statistics; print("%.0f" % statistics.median(float(x) for x in sys.argv[1:]))' "$@"; }
nginx_pids() {
  local master
  master=$(cat "$WORK/bench_$1/nginx/nginx.pid")
  echo "$master $(pgrep -P "$master" | tr '\n' ' ')"
}
HZ=$(getconf CLK_TCK)
percent() { python3 -c "import sys; print('%.0f' % (float(sys.argv[1]) / $HZ / float(sys.argv[2]) * 100))" "$@"; }

declare -A BALANCER
for n in $HOSTS; do
  start_site "bench_$n" "$n"
  BALANCER[$n]=$LB
  sign_in_sessions "${BALANCER[$n]}" "$WORK/sessions-$n"
done
for n in $HOSTS; do
  check_answers "$n"
  walk "$n" 1s >/dev/null
done

declare -A RESULTS
for r in $(seq "$ROUNDS"); do
  for n in $HOSTS; do
    hosts=()
    for i in $(seq "$n"); do hosts+=("$(cat "$WORK/bench_$n/host-$i.pid")"); done
    before=()
    for p in "${hosts[@]}"; do before+=("$(ticks "$p")"); done
    read -r -a ngx <<<"$(nginx_pids "$n")"
    nbefore=$(ticks "${ngx[@]}")
    read -r -a pgs <<<"$(pg_pids)"
    pbefore=$(ticks "${pgs[@]}")
    start=$(date +%s.%N)
    read -r v wticks <<<"$(walk "$n" "${DURATION}s")"
    secs=$(python3 -c "import time, sys; print(time.time() - float(sys.argv[1]))" "$start")
    cpu=""
    for i in "${!hosts[@]}"; do
      cpu+="$(percent "$(( $(ticks "${hosts[$i]}") - ${before[$i]} ))" "$secs")% "
    done
    RESULTS[$n]="${RESULTS[$n]:-} $v"
    echo "round $r, $n host(s): $v requests/s; hosts' CPU ${cpu% }; nginx $(percent "$(( $(ticks "${ngx[@]}") - nbefore ))" "$secs")%; PostgreSQL $(percent "$(( $(ticks "${pgs[@]}") - pbefore ))" "$secs")%; wrk $(percent "$wticks" "$secs")% (load $(cut -d' ' -f1 /proc/loadavg))"
  done
done
# The answers still hold after the timing.
for n in $HOSTS; do check_answers "$n"; done
one=""
for n in $HOSTS; do
  m=$(median ${RESULTS[$n]})
  [ -z "$one" ] && one=$m
  echo "page $PAGE through nginx on $n host(s): $m requests/s ($(python3 -c "print('%.2f' % ($m / $one))")x the first)"
done
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); the hosts, nginx, PostgreSQL and wrk share them"
