#!/usr/bin/env bash
# What a restore costs in time and memory as the archive grows: the backup
# of an upload folder of FILES small files in FOLDERS folders (up to six
# deep), then its --restore by this build's QuellinBackUp ROUNDS times, and
# the same for an upload folder of BASE files; prints each run's seconds
# and peak resident memory, and per file of the difference: the memory a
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

restore_of() {  # NAME: seconds of one restore; its peak memory (KiB) appended to $WORK/NAME.rss
  local start end
  start=$(date +%s.%N)
  (cd "$WORK/site" && /usr/bin/time -f %M -o "$WORK/rss" "$NEW_TOOL" --restore "$WORK/$1.tar.zst" --yes) \
    >"$WORK/out" 2>&1 || { cat "$WORK/out"; exit 1; }
  end=$(date +%s.%N)
  grep -q 系统成功还原 "$WORK/out" || { cat "$WORK/out"; exit 1; }
  cat "$WORK/rss" >>"$WORK/$1.rss"
  python3 -c "print(f'{$end - $start:.2f}')"
}

archive_of() {  # NAME COUNT: the archive of an upload folder of COUNT files
  rm -rf "$DATA/file"
  mkdir -p "$DATA/file"
  upload_tree "$DATA/file" "$2" "$FOLDERS" sized
  (cd "$WORK/site" && "$NEW_TOOL" --backup "$WORK/$1.tar.zst") >"$WORK/out" 2>&1 || { cat "$WORK/out"; exit 1; }
  grep -q 备份完成 "$WORK/out" || { cat "$WORK/out"; exit 1; }
  echo "$1: $2 files, archive $(du -h "$WORK/$1.tar.zst" | cut -f1) $(load)"
}

archive_of base "$BASE"
archive_of big "$FILES"
restore_base() { restore_of base; }
restore_big() { restore_of big; }
restore_big >/dev/null  # the file system's caches warm
in_turns "$ROUNDS" base restore_base big restore_big
python3 - "$BASE" "$FILES" "${TURNS_A[*]}" "${TURNS_B[*]}" "$(cat "$WORK/base.rss")" "$(cat "$WORK/big.rss")" <<'PY'
import statistics, sys
base, files = int(sys.argv[1]), int(sys.argv[2])
small, big = ([float(x) for x in a.split()] for a in sys.argv[3:5])
small_kib, big_kib = ([int(x) for x in a.split()] for a in sys.argv[5:7])
ts, tb = statistics.median(small), statistics.median(big)
ms, mb = statistics.median(small_kib), statistics.median(big_kib[1:] or big_kib)
n = files - base
print(f"restore of {files} files: median {tb:.2f}s ({(tb - ts) * 1e6 / n:.0f} µs a file over {base} files' {ts:.2f}s)")
print(f"peak memory: {mb / 1024:.0f} MiB at {files} files, {ms / 1024:.0f} MiB at {base}: "
      f"{(mb - ms) * 1024 / n:.0f} bytes a file")
PY
