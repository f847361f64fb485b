#!/usr/bin/env bash
# What recording an upload folder costs a host's start: the whole tree
# below it is judged before it is recorded, once. An upload folder of FILES
# small files in FOLDERS folders one to six deep; in turns, ROUNDS times
# each, a start that records it (its record removed first) and a start that
# finds it recorded, each timed from the start to "Lumora serving"; prints
# each round's seconds and the medians, with the load average beside them
# (the machine is shared). Only the record differs between the two.
# Usage: [SERVER_BIN=build/bin/lumora-server] bench/place_walk.sh [FILES] [FOLDERS] [ROUNDS]
#        (defaults 200000 2000 5)
set -euo pipefail
cd "$(dirname "$0")/.."
FILES="${1:-200000}" FOLDERS="${2:-2000}" ROUNDS="${3:-5}"
. bench/common.sh
load() { echo "(load $(cut -d' ' -f1-3 /proc/loadavg))"; }

data="$WORK/site/data" uploads="$WORK/uploads"
mkdir -p "$uploads"
export LUMORA_REGISTRY_ROOT="$data/registry" LUMORA_UPLOAD_DIR="$uploads"
export LUMORA_SA_PASSWORD=Bench_pw1 LUMORA_SAMPLE_PASSWORD=Bench_pw1
# The database made once, before the folder fills: the starts timed below
# differ only in the upload folder's record.
"$SERVER_BIN" --data "$data" --web "$ROOT/web" --prepare-only >/dev/null
upload_tree "$uploads" "$FILES" "$FOLDERS"
echo "upload folder: $FILES files in $FOLDERS folders $(load)"

start() {  # seconds from the start to serving
  local begin end p
  : >"$WORK/out"
  begin=$(date +%s.%N)
  "$SERVER_BIN" --port 0 --data "$data" --web "$ROOT/web" >>"$WORK/out" 2>&1 &
  p=$!
  until grep -q '^Lumora serving' "$WORK/out"; do
    kill -0 "$p" 2>/dev/null || { cat "$WORK/out"; exit 1; }
    sleep 0.01
  done
  end=$(date +%s.%N)
  kill "$p"
  wait "$p" 2>/dev/null || true
  python3 -c "print(f'{$end - $begin:.2f}')"
}
start >/dev/null  # the file system's caches warm for both
grep -q 'judged whole' "$uploads/.lumora-owner" || { echo "the folder was not recorded"; exit 1; }
recording() {
  rm "$uploads/.lumora-owner"
  start
  grep -q 'judged whole' "$uploads/.lumora-owner" || { echo "the folder was not recorded" >&2; exit 1; }
}
in_turns "$ROUNDS" recording recording recorded start
python3 - "${TURNS_A[*]}" "${TURNS_B[*]}" <<'PY'
import statistics, sys
first = [float(x) for x in sys.argv[1].split()]
recorded = [float(x) for x in sys.argv[2].split()]
print(f"median: recording {statistics.median(first):.2f}s, recorded {statistics.median(recorded):.2f}s, "
      f"the walk {statistics.median(first) - statistics.median(recorded):+.2f}s")
PY
