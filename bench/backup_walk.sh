#!/usr/bin/env bash
# What judging every folder of the upload folder costs a backup: the backup
# of an upload folder of FILES small files in FOLDERS folders (up to six
# deep), by an earlier build's QuellinBackUp (OLD_TOOL) and by this one's,
# in turns, ROUNDS times each; prints each round's seconds and the median
# ratio new/old with the load average beside it (the machine is shared).
# The same installation and folder for both: only the tool differs.
# Usage: OLD_TOOL=/path/to/earlier/QuellinBackUp [SERVER_BIN=build/bin/lumora-server]
#        bench/backup_walk.sh [FILES] [FOLDERS] [ROUNDS]   (defaults 200000 2000 5)
set -euo pipefail
cd "$(dirname "$0")/.."
FILES="${1:-200000}" FOLDERS="${2:-2000}" ROUNDS="${3:-5}"
[ -x "${OLD_TOOL:-}" ] || { echo "OLD_TOOL must name an earlier build's QuellinBackUp"; exit 2; }
. bench/common.sh
if [ ! -x "$(dirname "$SERVER_BIN")/QuellinBackUp" ]; then
  cmake --build "$(dirname "$(dirname "$SERVER_BIN")")" -j"$(nproc)" --target QuellinBackUp >/dev/null 2>&1
fi
NEW_TOOL="$(dirname "$SERVER_BIN")/QuellinBackUp"
load() { echo "(load $(cut -d' ' -f1-3 /proc/loadavg))"; }

data="$WORK/site/data"
export LUMORA_REGISTRY_ROOT="$data/registry" LUMORA_SA_PASSWORD=Bench_pw1 LUMORA_SAMPLE_PASSWORD=Bench_pw1
"$SERVER_BIN" --data "$data" --web "$ROOT/web" --prepare-only >/dev/null
upload_tree "$data/file" "$FILES" "$FOLDERS" sized
echo "upload folder: $FILES files in $FOLDERS folders $(du -sh "$data/file" | cut -f1) $(load)"

run() {  # TOOL: seconds of one backup
  local start end
  rm -f "$WORK/a.tar.zst"
  start=$(date +%s.%N)
  (cd "$WORK/site" && "$1" --backup "$WORK/a.tar.zst") >"$WORK/out" 2>&1 || { cat "$WORK/out"; exit 1; }
  end=$(date +%s.%N)
  grep -q 备份完成 "$WORK/out" || { cat "$WORK/out"; exit 1; }
  python3 -c "print(f'{$end - $start:.2f}')"
}
run "$NEW_TOOL" >/dev/null  # the file system's caches warm for both
run_old() { run "$OLD_TOOL"; }
run_new() { run "$NEW_TOOL"; }
in_turns "$ROUNDS" old run_old new run_new
python3 - "${TURNS_A[*]}" "${TURNS_B[*]}" <<'PY'
import statistics, sys
old = [float(x) for x in sys.argv[1].split()]
new = [float(x) for x in sys.argv[2].split()]
ratios = [n / o for o, n in zip(old, new)]
print(f"backup: old median {statistics.median(old):.2f}s, new median {statistics.median(new):.2f}s, "
      f"ratio new/old median {statistics.median(ratios):.3f} (min {min(ratios):.3f}, max {max(ratios):.3f})")
PY
