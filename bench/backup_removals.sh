#!/usr/bin/env bash
# What files removed while a backup reads them cost it: the backup of an
# upload folder of FILES files (2 KiB each, BIG of them 4 MiB) quiet, then
# with one of the last-listed files removed every EVERY seconds until it
# ends, by this build's QuellinBackUp (and, with OLD_TOOL, by an earlier
# build's, each run cut at LIMIT seconds); ROUNDS times each in turns. A
# run packs what it measured and names the rest, so the removals may cost
# it little: prints each run's seconds and files removed, and the median
# ratio of the run with removals to the quiet one, with the load average
# beside it (the machine is shared).
# Usage: [OLD_TOOL=/path/to/earlier/QuellinBackUp] [SERVER_BIN=build/bin/lumora-server]
#        bench/backup_removals.sh [FILES] [BIG] [EVERY] [ROUNDS] [LIMIT]   (defaults 50049 60 0.5 3 300)
set -euo pipefail
cd "$(dirname "$0")/.."
FILES="${1:-50049}" BIG="${2:-60}" EVERY="${3:-0.5}" ROUNDS="${4:-3}" LIMIT="${5:-300}"
. bench/common.sh
backup_site
load() { echo "(load $(cut -d' ' -f1-3 /proc/loadavg))"; }

# The upload folder, made afresh for each run: FILES files in 500 folders.
fill() {
  rm -rf "$DATA/file"
  python3 - "$DATA/file" "$FILES" "$BIG" <<'PY'
import os, sys
top, files, big = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
small, large = os.urandom(2048), os.urandom(4 << 20)
step = max(1, files // max(big, 1))
for n in range(files):
    d = os.path.join(top, f"m{n % 500}")
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, f"{n}.dat"), "wb") as f:
        f.write(large if big and n % step == 0 and n // step < big else small)
PY
}

# Removes the last-listed file left every EVERY seconds until STOP is there;
# prints how many it removed.
remover() {
  python3 - "$DATA/file" "$EVERY" "$WORK/stop" <<'PY'
import os, sys, time
top, every, stop = sys.argv[1], float(sys.argv[2]), sys.argv[3]
names = sorted((os.path.relpath(os.path.join(d, f), top) for d, _, fs in os.walk(top) for f in fs),
               key=lambda p: p.split("/"))
removed = 0
while names and not os.path.exists(stop):
    time.sleep(every)
    os.remove(os.path.join(top, names.pop()))
    removed += 1
print(removed)
PY
}

run() {  # TOOL REMOVING: "seconds removed" of one backup ("cut" past LIMIT)
  local start end pid="" removed=0 status=0
  fill
  rm -f "$WORK/a.tar.zst" "$WORK/stop" "$WORK/removed"
  if [ "$2" = yes ]; then remover >"$WORK/removed" & pid=$!; fi
  start=$(date +%s.%N)
  (cd "$WORK/site" && timeout "$LIMIT" "$1" --backup "$WORK/a.tar.zst") >"$WORK/out" 2>&1 || status=$?
  end=$(date +%s.%N)
  touch "$WORK/stop"
  if [ -n "$pid" ]; then wait "$pid"; removed=$(cat "$WORK/removed"); fi
  if [ "$status" = 124 ]; then echo "cut $removed"; return; fi
  grep -q 备份完成 "$WORK/out" || { cat "$WORK/out" >&2; exit 1; }
  echo "$(python3 -c "print(f'{$end - $start:.2f}')") $removed"
}

echo "upload folder: $FILES files, $BIG of 4 MiB, a removal every ${EVERY}s while a backup runs $(load)"
tools=(new "$NEW_TOOL")
[ -x "${OLD_TOOL:-}" ] && tools+=(old "$OLD_TOOL")
declare -A quiet removing
for ((r = 1; r <= ROUNDS; r++)); do
  for ((t = 0; t < ${#tools[@]}; t += 2)); do
    name=${tools[t]} tool=${tools[t + 1]}
    q=$(run "$tool" no) w=$(run "$tool" yes)
    quiet[$name]+="${q%% *} " removing[$name]+="${w%% *} "
    took="${w%% *}s"
    [ "${w%% *}" = cut ] && took="cut at ${LIMIT}s"
    echo "round $r: $name quiet ${q%% *}s, with removals $took (${w##* } removed) $(load)"
  done
done
for ((t = 0; t < ${#tools[@]}; t += 2)); do
  name=${tools[t]}
  python3 - "$name" "${quiet[$name]}" "${removing[$name]}" "$LIMIT" <<'PY'
import statistics, sys
name, limit = sys.argv[1], sys.argv[4]
quiet = [float(x) for x in sys.argv[2].split()]
removing = sys.argv[3].split()
if "cut" in removing:
    print(f"{name}: quiet median {statistics.median(quiet):.2f}s; with removals cut at {limit}s "
          f"in {removing.count('cut')} of {len(removing)} runs")
else:
    w = [float(x) for x in removing]
    ratios = [b / a for a, b in zip(quiet, w)]
    print(f"{name}: quiet median {statistics.median(quiet):.2f}s, with removals median {statistics.median(w):.2f}s, "
          f"ratio median {statistics.median(ratios):.2f} (max {max(ratios):.2f})")
PY
done
