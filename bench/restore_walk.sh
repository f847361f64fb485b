#!/usr/bin/env bash
# What a restore costs in time and memory as the archive grows: an upload
# folder of BASE small files backed up and restored, then one of FILES
# files in FOLDERS folders (up to six deep) backed up and restored ROUNDS
# times by this build's QuellinBackUp; prints each restore's seconds and
# peak resident memory and, per file of the difference, the memory a
# restore keeps for each file and the time each costs, with the load
# average beside them (the machine is shared).
# Usage: [SERVER_BIN=build/bin/lumora-server] bench/restore_walk.sh [FILES] [FOLDERS] [ROUNDS] [BASE]
#        (defaults 200000 2000 3 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
FILES="${1:-200000}" FOLDERS="${2:-2000}" ROUNDS="${3:-3}" BASE="${4:-1000}"
. bench/common.sh
backup_site
load() { echo "(load $(cut -d' ' -f1-3 /proc/loadavg))"; }

restore_of() {  # NAME: one restore, its seconds and peak memory (KiB) appended to $WORK/NAME.{s,rss}
  local start end
  start=$(date +%s.%N)
  (cd "$WORK/site" && /usr/bin/time -f %M -o "$WORK/rss" "$NEW_TOOL" --restore "$WORK/$1.tar.zst" --yes) \
    >"$WORK/out" 2>&1 || { cat "$WORK/out"; exit 1; }
  end=$(date +%s.%N)
  grep -q 系统成功还原 "$WORK/out" || { cat "$WORK/out"; exit 1; }
  cat "$WORK/rss" >>"$WORK/$1.rss"
  python3 -c "print(f'{$end - $start:.2f}')" | tee -a "$WORK/$1.s"
}

archive_of() {  # NAME COUNT: the archive of an upload folder of COUNT files, which it leaves there
  rm -rf "$DATA/file"
  mkdir -p "$DATA/file"
  upload_tree "$DATA/file" "$2" "$FOLDERS" sized
  (cd "$WORK/site" && "$NEW_TOOL" --backup "$WORK/$1.tar.zst") >"$WORK/out" 2>&1 || { cat "$WORK/out"; exit 1; }
  grep -q 备份完成 "$WORK/out" || { cat "$WORK/out"; exit 1; }
  echo "$1: $2 files, archive $(du -h "$WORK/$1.tar.zst" | cut -f1) $(load)"
}

archive_of base "$BASE"
echo "base restore: $(restore_of base)s $(load)"
archive_of big "$FILES"
for ((r = 1; r <= ROUNDS; r++)); do echo "round $r: $(restore_of big)s $(load)"; done
python3 - "$BASE" "$FILES" "$(cat "$WORK/base.s")" "$(cat "$WORK/big.s")" "$(cat "$WORK/base.rss")" "$(cat "$WORK/big.rss")" <<'PY'
import statistics, sys
base, files = int(sys.argv[1]), int(sys.argv[2])
ts, tb = (statistics.median([float(x) for x in a.split()]) for a in sys.argv[3:5])
ms, mb = (statistics.median([int(x) for x in a.split()]) for a in sys.argv[5:7])
n = files - base
print(f"restore of {files} files: median {tb:.2f}s, {(tb - ts) * 1e6 / n:.0f} µs a file over the {base} files' {ts:.2f}s")
print(f"peak memory: {mb / 1024:.0f} MiB at {files} files, {ms / 1024:.0f} MiB at {base}: "
      f"{(mb - ms) * 1024 / n:.0f} bytes a file")
PY
