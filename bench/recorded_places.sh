#!/usr/bin/env bash
# What the store's recorded places cost a host: its start with ARCHIVES
# recorded archives (each with its partial file, the tool's record of dated
# backups, short paths within the record's 1 MiB) against its start with
# none, in turns, ROUNDS times, each timed from the start to "Lumora
# serving"; then the CPU (utime and stime of the whole process, its ended
# threads too) of CHANGES changes of one record each, a change every two
# seconds, less the CPU of as long without one. BEFORE_BIN, when given,
# names another build's server that is measured the same way after this
# one. Prints each round with the load average beside it, and the medians.
# Usage: [SERVER_BIN=...] [BEFORE_BIN=...] bench/recorded_places.sh [ARCHIVES] [ROUNDS] [CHANGES]
#        (defaults 9000 5 20)
set -euo pipefail
cd "$(dirname "$0")/.."
ARCHIVES="${1:-9000}" ROUNDS="${2:-5}" CHANGES="${3:-20}"
. bench/common.sh
load() { echo "(load $(cut -d' ' -f1-3 /proc/loadavg))"; }

data="$WORK/site/data"
export LUMORA_REGISTRY_ROOT="$data/registry" LUMORA_SA_PASSWORD=Bench_pw1
"$SERVER_BIN" --data "$data" --web "$ROOT/web" --prepare-only >/dev/null
mkdir -p "$WORK/a"
# record N: the store's record of the first N archives, replaced as the tool replaces it.
record() {
  python3 - "$WORK/a" "$1" "$data/registry/archives" <<'PY'
import os, sys
folder, n, record = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with open(record + ".new", "w") as f:
    for i in range(n):
        a = os.path.join(folder, "q%05d" % i)
        if not os.path.exists(a):
            with open(a, "wb") as g:
                g.write(b"kept")
        f.write("1700000000\t%s\t%s.tmp\n" % (a, a))
os.replace(record + ".new", record)
PY
}
record "$ARCHIVES"
echo "record: $(wc -l <"$data/registry/archives") archives, $(du -k "$data/registry/archives" | cut -f1) KiB $(load)"

# serving BIN: seconds from the start to serving; the server stays (SERVER_PID).
serving() {
  local begin end
  : >"$WORK/out"
  begin=$(date +%s.%N)
  "$1" --port 0 --data "$data" --web "$ROOT/web" >>"$WORK/out" 2>&1 &
  SERVER_PID=$!
  PIDS+=("$SERVER_PID")
  until grep -q '^Lumora serving' "$WORK/out"; do
    kill -0 "$SERVER_PID" 2>/dev/null || { cat "$WORK/out"; exit 1; }
    sleep 0.01
  done
  end=$(date +%s.%N)
  python3 -c "print(f'{$end - $begin:.3f}')"
}
stop() { kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null || true; }
start_with() { record "$2"; serving "$1" >"$WORK/seconds"; stop; cat "$WORK/seconds"; }
# cpu_ms PID: the process's CPU so far (its ended threads too), in ms.
cpu_ms() { awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) * 1000 / hz }' "/proc/$1/stat"; }

measure() {
  local bin=$1 name=$2
  start_with "$bin" 0 >/dev/null  # the caches warm for both
  local none=() many=()
  for r in $(seq "$ROUNDS"); do
    none+=("$(start_with "$bin" 0)")
    many+=("$(start_with "$bin" "$ARCHIVES")")
    echo "$name round $r: none ${none[-1]} s, $ARCHIVES archives ${many[-1]} s $(load)"
  done
  # A change of one record: the next archive recorded, CHANGES times; the
  # same stretch without changes is the host's own CPU meanwhile.
  record "$ARCHIVES"
  serving "$bin" >/dev/null
  sleep 3
  local quiet before after
  before=$(cpu_ms "$SERVER_PID")
  sleep $((2 * CHANGES))
  quiet=$(python3 -c "print($(cpu_ms "$SERVER_PID") - $before)")
  before=$(cpu_ms "$SERVER_PID")
  for i in $(seq "$CHANGES"); do
    record $((ARCHIVES + i))
    sleep 2
  done
  after=$(cpu_ms "$SERVER_PID")
  stop
  python3 - "$name" "${none[*]}" "${many[*]}" "$before" "$after" "$quiet" "$CHANGES" "$ARCHIVES" <<'PY'
import statistics, sys
name, none, many = sys.argv[1], [float(x) for x in sys.argv[2].split()], [float(x) for x in sys.argv[3].split()]
before, after, quiet, changes, n = float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6]), int(sys.argv[7]), sys.argv[8]
print(f"{name}: start with none {statistics.median(none):.3f} s, with {n} archives {statistics.median(many):.3f} s "
      f"({statistics.median(many) / statistics.median(none):.2f}x); a change of one record "
      f"{(after - before - quiet) / changes:.1f} ms of CPU ({(after - before) / changes:.1f} ms less "
      f"{quiet / changes:.1f} ms without a change)")
PY
}
measure "$SERVER_BIN" "this build"
[ -z "${BEFORE_BIN:-}" ] || measure "$BEFORE_BIN" "before"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
