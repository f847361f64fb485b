#!/usr/bin/env bash
# What a static answer costs: this build beside another one (BEFORE_BIN, a
# server built from an earlier commit, df757838 for the static branch as it
# was before it judged what is public), each serving the same copy of the
# web folder and the static set, once where they lie in a checkout and once
# ten folders deeper. wrk asks each server for /images/AccountApply.gif (the
# static set's), /menutree.js, /style.css and /wmp9download.htm (the web
# folder's), CONNECTIONS at once, the servers in turns, ROUNDS times, so a
# busy machine weighs on both alike. Each line prints the requests a
# second and the server's CPU an answer (all its threads, from schedstat);
# the last lines the medians and their ratios, later / earlier. Where FUSE
# can be mounted (bindfs, /dev/fuse), a third layout serves the copy through
# a bindfs mirror, as a folder other machines write is served. Then
# MANY public names (100,000) in a folder of the static set, asked at
# random, and the first 1,000 of them asked the same way: a judge that
# keeps too few judgements, or forgets them all at once, shows there. The
# link rows (/HelpDesk/style.css, the static set's link into the web
# folder) and a 1 MiB file (/bench-1mib.bin) are asked in every layout; on
# the mirror the file server's own CPU an answer (the bindfs daemon's) is
# printed beside the host's. --only LAYOUT asks one layout alone (plain,
# deep, mirror).
#   BEFORE_BIN=DIR/lumora-server bench/static_answers.sh [--duration S]
#       [--rounds N] [--connections N] [--only LAYOUT]
# SERVER_BIN names this build's server (common.sh builds a Release one
# without it).
set -euo pipefail
cd "$(dirname "$0")/.."
DURATION=5
ROUNDS=3
CONNECTIONS=64
ONLY=
usage() { sed -n 19,20p "$0" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) DURATION=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --connections) CONNECTIONS=$2; shift 2 ;;
    --only) ONLY=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "${BEFORE_BIN:-}" ] || usage
command -v wrk >/dev/null || apt-get install -y -qq wrk >/dev/null
. bench/common.sh
fail() { echo "FAIL: $*" >&2; exit 1; }
STATIC_SET=${STATIC_SET:-$(dirname "$(dirname "$SERVER_BIN")")/static}
[ -d "$STATIC_SET" ] || fail "no static set at $STATIC_SET (STATIC_SET names one)"

# The checkout's served folders, as ./run.sh serves them: X/web and
# X/build/static, the set's links into the web folder kept (into SERVED/web
# when the copy is served from SERVED).
checkout() {
  local served=${2:-$1}
  mkdir -p "$1/build"
  cp -r "$ROOT/web" "$1/web"
  head -c 1048576 /dev/urandom >"$1/web/bench-1mib.bin"
  cp -a "$STATIC_SET" "$1/build/static"
  find "$1/build/static" -type l | while read -r l; do
    t=$(readlink "$l")
    case "$t" in "$ROOT/web/"*) ln -sfn "$served/web/${t#"$ROOT/web/"}" "$l" ;; esac
  done
}
checkout "$WORK/plain"
MANY=${MANY:-100000}
python3 - "$WORK/plain/build/static/images/many" "$MANY" <<'PY'
import os, sys
os.makedirs(sys.argv[1])
for i in range(int(sys.argv[2])):
    with open(os.path.join(sys.argv[1], "n%06d.gif" % i), "wb") as f:
        f.write(b"GIF89a-%06d" % i)
PY
# random:N asks n000000.gif..n(N-1).gif of that folder at random.
for n in "$MANY" 1000; do
  cat >"$WORK/random-$n.lua" <<LUA
math.randomseed(7)
request = function()
  return wrk.format("GET", string.format("/images/many/n%06d.gif", math.random(0, $n - 1)))
end
LUA
done
deep=$WORK/deep
for i in $(seq 10); do deep=$deep/f$i; done
checkout "$deep"
LAYOUTS=(plain deep)
if command -v bindfs >/dev/null && [ -e /dev/fuse ]; then
  checkout "$WORK/mirror-source" "$WORK/mirror"
  mkdir -p "$WORK/mirror"
  bindfs -f "$WORK/mirror-source" "$WORK/mirror" &
  MIRROR_PID=$!
  disown "$MIRROR_PID"
  for _ in $(seq 600); do mountpoint -q "$WORK/mirror" && break; sleep 0.05; done
  # The servers go first, then the mirror, then the rest.
  trap 'for p in "${PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done; sleep 0.2
        fusermount -u -z "$WORK/mirror" 2>/dev/null || true; bench_cleanup' EXIT
  LAYOUTS+=(mirror)
else
  echo "no FUSE mount here (bindfs, /dev/fuse): no mirror row"
fi

# serve NAME BIN TOP: the server BIN on a free port, its data in $WORK/NAME,
# serving TOP/web and TOP/build/static.
declare -A PORTS PIDOF
serve() {
  local port
  port=$(free_port)
  LUMORA_SA_PASSWORD=$SA_PW LUMORA_REGISTRY_ROOT=$WORK/$1/registry \
    "$2" --port "$port" --data "$WORK/$1/data" --web "$3/web" --static "$3/build/static" >>"$WORK/$1.log" 2>&1 &
  PIDS+=("$!")
  PIDOF[$1]=$!
  disown "$!"  # ended by common.sh's cleanup, without a word
  PORTS[$1]=$port
  for _ in $(seq 600); do curl -s -o /dev/null "http://127.0.0.1:$port/" && return 0; sleep 0.1; done
  cat "$WORK/$1.log" >&2
  fail "the server $1 did not start"
}
[ -z "$ONLY" ] || LAYOUTS=("$ONLY")
declare -A TOPS=([plain]=$WORK/plain [deep]=$deep [mirror]=$WORK/mirror)
for build in before after; do
  bin=$SERVER_BIN
  [ "$build" = before ] && bin=$BEFORE_BIN
  for layout in "${LAYOUTS[@]}"; do serve "$build-$layout" "$bin" "${TOPS[$layout]}"; done
done

ADDRESSES=(/images/AccountApply.gif /menutree.js /style.css /wmp9download.htm /HelpDesk/style.css /bench-1mib.bin)
for name in "${!PORTS[@]}"; do
  for a in "${ADDRESSES[@]}"; do
    code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:${PORTS[$name]}$a")
    [ "$code" = 200 ] || fail "$name answered $a with $code"
  done
done

cpu_ns() { python3 -c 'import sys; sys.path.insert(0, "bench"); from host_stats import cpu_ns; print(cpu_ns(sys.argv[1]))' "$1"; }
# The file server's CPU, its ended threads too (a FUSE daemon's workers come
# and go): in clock ticks, as ns.
ticks_ns() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.0f\n", ($14 + $15) * 1e9 / hz }' "/proc/$1/stat"; }
# fetch NAME ADDRESS SECONDS: "requests/s CPU-ns-an-answer file-server-CPU-ns-an-answer"
# (the last 0 off the mirror)
fetch() {
  local before after out daemon=0 served=0
  [[ $1 == *-mirror ]] && daemon=$MIRROR_PID
  [ "$daemon" = 0 ] || served=$(ticks_ns "$daemon")
  before=$(cpu_ns "${PIDOF[$1]}")
  case "$2" in
    random:*) out=$(wrk -t2 -c"$CONNECTIONS" -d"${3}s" -s "$WORK/random-${2#random:}.lua" "http://127.0.0.1:${PORTS[$1]}/") ;;
    *) out=$(wrk -t2 -c"$CONNECTIONS" -d"${3}s" "http://127.0.0.1:${PORTS[$1]}$2") ;;
  esac
  after=$(cpu_ns "${PIDOF[$1]}")
  [ "$daemon" = 0 ] || served=$(($(ticks_ns "$daemon") - served))
  grep -q 'Non-2xx\|Socket errors' <<<"$out" && { echo "$out" >&2; fail "$1 answered $2 otherwise than 200"; }
  python3 - "$before" "$after" "$out" "$served" <<'PY'
import re, sys
out = sys.argv[3]
n = int(re.search(r"(\d+) requests in", out).group(1))
rate = float(re.search(r"Requests/sec:\s*([0-9.]+)", out).group(1))
print("%.0f %.0f %.0f" % (rate, (int(sys.argv[2]) - int(sys.argv[1])) / n, int(sys.argv[4]) / n))
PY
}
for name in "${!PORTS[@]}"; do fetch "$name" /style.css 1 >/dev/null; done
declare -A SEEN
for r in $(seq "$ROUNDS"); do
  for layout in "${LAYOUTS[@]}"; do
    asked=("${ADDRESSES[@]}")
    [ "$layout" = plain ] && asked+=("random:$MANY" random:1000)
    for a in "${asked[@]}"; do
      for build in before after; do
        read -r rate ns fs_ns < <(fetch "$build-$layout" "$a" "$DURATION")
        SEEN[$build.$layout.$a]="${SEEN[$build.$layout.$a]:-} $rate:$ns:$fs_ns"
        echo "round $r, $layout, $build, $a: $rate requests/s, CPU $(python3 -c "print('%.1f' % ($ns / 1000))") µs an answer$([ "$layout" = mirror ] && python3 -c "print(', file server %.1f µs' % ($fs_ns / 1000))") (load $(cut -d' ' -f1 /proc/loadavg))"
      done
    done
  done
done
for layout in "${LAYOUTS[@]}"; do
  asked=("${ADDRESSES[@]}")
  [ "$layout" = plain ] && asked+=("random:$MANY" random:1000)
  for a in "${asked[@]}"; do
    python3 - "$layout" "$a" "${SEEN[before.$layout.$a]}" "${SEEN[after.$layout.$a]}" <<'PY'
import statistics, sys
layout, address = sys.argv[1], sys.argv[2]
def med(text, i):
    return statistics.median(float(x.split(":")[i]) for x in text.split())
b, a = sys.argv[3], sys.argv[4]
line = "%s %s: before %.0f/s %.1f µs, after %.0f/s %.1f µs an answer; after/before CPU %.2f, requests/s %.2f" % (
    layout, address, med(b, 0), med(b, 1) / 1000, med(a, 0), med(a, 1) / 1000, med(a, 1) / med(b, 1),
    med(a, 0) / med(b, 0))
if layout == "mirror":
    line += "; file server before %.1f µs, after %.1f µs an answer, after/before %.2f" % (
        med(b, 2) / 1000, med(a, 2) / 1000, med(a, 2) / max(med(b, 2), 1))
print(line)
PY
  done
done
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); the servers and wrk share them"
