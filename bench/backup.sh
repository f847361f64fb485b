#!/usr/bin/env bash
# The backup tool's speed and memory, in one run on one machine:
#  1. the backup of an SQLite database of DB_MB megabytes while a writer
#     inserts, against `sqlite3 db ".backup x"` of the same database;
#  2. the backup and the restore with SMALL_MB and LARGE_MB of upload files:
#     peak resident memory of the tool (everything is streamed, so the large
#     run should need hardly more) and the throughput.
# Usage: bench/backup.sh [DB_MB] [SMALL_MB] [LARGE_MB]   (defaults 1024 100 2048)
set -euo pipefail
cd "$(dirname "$0")/.."
DB_MB="${1:-1024}" SMALL_MB="${2:-100}" LARGE_MB="${3:-2048}"
tool="$PWD/build/bin/QuellinBackUp" server="$PWD/build/bin/lumora-server"
[ -x "$tool" ] && [ -x "$server" ] || { echo "build QuellinBackUp and lumora-server first" >&2; exit 1; }
work="$(mktemp -d /tmp/lumora-bench-backup.XXXXXX)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
data="$work/data"
export LUMORA_REGISTRY_ROOT="$data/registry" LUMORA_SA_PASSWORD=bench1
"$server" --data "$data" --prepare-only >/dev/null
: >"$LUMORA_REGISTRY_ROOT/hosts"   # signal no host of this machine

now() { date +%s.%N; }
seconds() { python3 -c "print(f'{$2 - $1:.2f}')"; }

# 1. A database of DB_MB, a writer beside the backup.
sqlite3 "$data/LumoraOA.db" "PRAGMA journal_mode=WAL; CREATE TABLE BenchFill (x BLOB);
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $DB_MB * 16)
  INSERT INTO BenchFill SELECT randomblob(65536) FROM n;" >/dev/null
( while :; do sqlite3 -cmd ".timeout 10000" "$data/LumoraOA.db" "INSERT INTO BenchFill VALUES (randomblob(100));" ; done ) \
  >/dev/null 2>&1 &
writer=$!
t0=$(now); "$tool" --backup "$work/db.tar.zst" >/dev/null; t1=$(now)
sqlite3 -cmd ".timeout 10000" "$data/LumoraOA.db" ".backup '$work/plain.backup'"; t2=$(now)
kill "$writer" 2>/dev/null || true; wait "$writer" 2>/dev/null || true
tool_s=$(seconds "$t0" "$t1") plain_s=$(seconds "$t1" "$t2")
echo "database ${DB_MB} MB with a writer: QuellinBackUp --backup ${tool_s} s (database copy and archive)," \
     "sqlite3 .backup ${plain_s} s, ratio $(python3 -c "print(f'{$tool_s / $plain_s:.2f}')")"
sqlite3 "$data/LumoraOA.db" "DROP TABLE BenchFill;"

# 2. Upload files of SMALL_MB and of LARGE_MB.
for mb in "$SMALL_MB" "$LARGE_MB"; do
  rm -rf "$data/file" && mkdir -p "$data/file/sa/1"
  left=$mb i=0
  while [ "$left" -gt 0 ]; do
    size=$(( left < 64 ? left : 64 ))
    head -c "$((size * 1048576))" /dev/urandom >"$data/file/sa/1/f$i.bin"
    left=$((left - size)) i=$((i + 1))
  done
  t0=$(now); /usr/bin/time -f %M -o "$work/rss.backup" "$tool" --backup "$work/f.tar.zst" >/dev/null; t1=$(now)
  /usr/bin/time -f %M -o "$work/rss.restore" "$tool" --restore "$work/f.tar.zst" --yes >/dev/null; t2=$(now)
  b=$(seconds "$t0" "$t1") r=$(seconds "$t1" "$t2")
  echo "upload files ${mb} MB: backup ${b} s ($(python3 -c "print(f'{$mb / $b:.0f}')") MB/s), peak $(cat "$work/rss.backup") KB;" \
       "restore ${r} s ($(python3 -c "print(f'{$mb / $r:.0f}')") MB/s), peak $(cat "$work/rss.restore") KB"
done
