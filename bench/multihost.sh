#!/usr/bin/env bash
# Requests per second of the signed-in page of the foundation bench (the
# menu host) through nginx on 1, 2 and 4 hosts (deploy/hosts.sh) on one
# throw-away PostgreSQL server, 64 connections over 128 sessions, each
# session signed in through the balancer so the sessions spread over the
# hosts as browsers' would. The counts are measured in turns, ROUNDS times,
# and the median of each is printed with the gain over one host.
#   bench/multihost.sh [--duration SECONDS] [--rounds N] [--hosts "1 2 4"]
set -euo pipefail
cd "$(dirname "$0")/.."
DURATION=5
ROUNDS=3
HOSTS="1 2 4"
PAGE=/MenuMain.asp
CONNECTIONS=64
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
  [ "$(grep -c LumoraSession "$file.cookies")" -eq "$SESSIONS" ] || { echo "sign-in failed" >&2; exit 1; }
}
# walk N SECONDS: wrk over the sessions of the site of N hosts.
walk() {
  COOKIES="$WORK/sessions-$1.cookies" THREADS=$THREADS wrk -t"$THREADS" -c"$CONNECTIONS" -d"$2" \
    -s bench/walk_sessions.lua "${BALANCER[$1]}$PAGE"
}
rps() { sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p'; }
median() { python3 -c 'import sys, statistics; print("%.0f" % statistics.median(float(x) for x in sys.argv[1:]))' "$@"; }

declare -A BALANCER
for n in $HOSTS; do
  start_site "bench_$n" "$n"
  BALANCER[$n]=$LB
  sign_in_sessions "${BALANCER[$n]}" "$WORK/sessions-$n"
  first=$(head -1 "$WORK/sessions-$n.cookies")
  bytes=$(curl -s -H "Cookie: $first" "${BALANCER[$n]}$PAGE" | wc -c)
  [ "$bytes" -gt 200 ] || { echo "the page $PAGE did not answer signed in on $n hosts" >&2; exit 1; }
  walk "$n" 1s >/dev/null
done

declare -A RESULTS
for r in $(seq "$ROUNDS"); do
  line="round $r:"
  for n in $HOSTS; do
    v=$(walk "$n" "${DURATION}s" | rps)
    RESULTS[$n]="${RESULTS[$n]:-} $v"
    line+=" $n hosts $v,"
  done
  echo "$line load $(cut -d' ' -f1 /proc/loadavg)"
done
one=""
for n in $HOSTS; do
  m=$(median ${RESULTS[$n]})
  [ -z "$one" ] && one=$m
  echo "page $PAGE through nginx on $n host(s): $m requests/s ($(python3 -c "print('%.2f' % ($m / $one))")x the first)"
done
echo "machine: $(nproc) cores; the hosts, nginx, PostgreSQL and wrk share them"
