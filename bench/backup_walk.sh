#!/usr/bin/env bash
# What judging every folder of the upload folder costs a backup, in time
# and in memory: the backup of an upload folder of FILES small files in
# FOLDERS folders (up to six deep), by an earlier build's QuellinBackUp
# (OLD_TOOL) and by this one's, in turns, ROUNDS times each; prints each
# round's seconds and peak resident memory, and the median ratios new/old
# with the load average beside them (the machine is shared). The same
# installation and folder for both: only the tool differs.
# Usage: OLD_TOOL=/path/to/earlier/QuellinBackUp [SERVER_BIN=build/bin/lumora-server]
#        bench/backup_walk.sh [FILES] [FOLDERS] [ROUNDS]   (defaults 200000 2000 5)
set -euo pipefail
cd "$(dirname "$0")/.."
FILES="${1:-200000}" FOLDERS="${2:-2000}" ROUNDS="${3:-5}"
[ -x "${OLD_TOOL:-}" ] || { echo "OLD_TOOL must name an earlier build's QuellinBackUp"; exit 2; }
. bench/common.sh
backup_site
load() { echo "(load $(cut -d' ' -f1-3 /proc/loadavg))"; }

upload_tree "$DATA/file" "$FILES" "$FOLDERS" sized
echo "upload folder: $FILES files in $FOLDERS folders $(du -sh "$DATA/file" | cut -f1) $(load)"

run() {  # TOOL NAME: seconds of one backup; its peak memory (KiB) appended to $WORK/NAME.rss
  local start end
  rm -f "$WORK/a.tar.zst"
  start=$(date +%s.%N)
  (cd "$WORK/site" && /usr/bin/time -f %M -o "$WORK/rss" "$1" --backup "$WORK/a.tar.zst") >"$WORK/out" 2>&1 ||
    { cat "$WORK/out"; exit 1; }
  end=$(date +%s.%N)
  grep -q 备份完成 "$WORK/out" || { cat "$WORK/out"; exit 1; }
  cat "$WORK/rss" >>"$WORK/$2.rss"
  python3 -c "print(f'{$end - $start:.2f}')"
}
run "$NEW_TOOL" warm >/dev/null  # the file system's caches warm for both
run_old() { run "$OLD_TOOL" old; }
run_new() { run "$NEW_TOOL" new; }
in_turns "$ROUNDS" old run_old new run_new
python3 - "$FILES" "${TURNS_A[*]}" "${TURNS_B[*]}" "$(cat "$WORK/old.rss")" "$(cat "$WORK/new.rss")" <<'PY'
import statistics, sys
files = int(sys.argv[1])
old, new = ([float(x) for x in a.split()] for a in sys.argv[2:4])
old_kib, new_kib = ([int(x) for x in a.split()] for a in sys.argv[4:6])
ratios = [n / o for o, n in zip(old, new)]
print(f"backup: old median {statistics.median(old):.2f}s, new median {statistics.median(new):.2f}s, "
      f"ratio new/old median {statistics.median(ratios):.3f} (min {min(ratios):.3f}, max {max(ratios):.3f})")
mo, mn = statistics.median(old_kib), statistics.median(new_kib)
print(f"peak memory: old median {mo / 1024:.0f} MiB ({mo * 1024 / files:.0f} bytes a file), "
      f"new median {mn / 1024:.0f} MiB ({mn * 1024 / files:.0f} bytes a file), ratio new/old {mn / mo:.3f}")
PY
