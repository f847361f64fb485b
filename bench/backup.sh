#!/usr/bin/env bash
# The backup tool's speed and memory, in one run on one machine:
#  1. the backup of an SQLite database of DB_MB megabytes while a writer
#     inserts, against `sqlite3 db ".backup x"` of the same database (with
#     the writer, and once more with the database quiet), and the p99 of a
#     signed-in page of a host serving that database, polled at a steady
#     pace before and during the backup;
#  2. the backup and the restore with SMALL_MB and LARGE_MB of upload files:
#     peak resident memory of the tool (everything is streamed, so the large
#     run should need hardly more) and the throughput.
# With --kill-rounds, only this instead:
#  3. restores killed (-9) at random times, on SQLite and on a throw-away
#     PostgreSQL server, each followed by the tool run again (the scheduled
#     run's --next-run, or a --backup, by turns): how many rounds left the
#     old installation, how many the new one, how many a mix of the two
#     (databases, upload files and key), and any journal or staging left.
# With --against OLD_TOOL [PAIRS], only this instead:
#  4. this build's QuellinBackUp against another build's (OLD_TOOL, its
#     parent's, say), in turns, PAIRS pairs (default 5), the order turned at
#     each pair: a backup and a restore of 200,000 small upload files and one
#     2 GiB sparse file (each run's time, CPU and peak memory, and the ratios
#     new/old); then a hand backup of a 1.2 GiB embedded database on the
#     local disk, and with the database folder on a bindfs mirror whose daemon
#     a loop stops for a second (STALL_S, 1 to 4) in every five: each build's
#     time, and whether it completed. PAIRS 0 runs the database alone.
# Each figure is printed with the load average beside it: the machine is shared.
# Usage: [SERVER_BIN=build/bin/lumora-server] bench/backup.sh [DB_MB] [SMALL_MB] [LARGE_MB]
#        (defaults 1024 100 2048; QuellinBackUp is taken from beside SERVER_BIN)
#        [SERVER_BIN=...] bench/backup.sh --kill-rounds [ROUNDS] [DB_MB] [FILES]
#        (defaults 15 rounds on each engine, 64 MB of database, 200 files of 128 KB)
#        [SERVER_BIN=...] bench/backup.sh --against OLD_TOOL [PAIRS]
set -euo pipefail
cd "$(dirname "$0")/.."
KILL_ROUNDS="" OLD_TOOL=""
if [ "${1:-}" = --against ]; then
  OLD_TOOL="${2:?--against needs the QuellinBackUp of another build}" PAIRS="${3:-5}" STALL_S="${STALL_S:-1}"
  set --
fi
if [ "${1:-}" = --kill-rounds ]; then
  KILL_ROUNDS="${2:-15}" KILL_DB_MB="${3:-64}" KILL_FILES="${4:-200}"
  set --
fi
DB_MB="${1:-1024}" SMALL_MB="${2:-100}" LARGE_MB="${3:-2048}"
PAGE=/MenuMain.asp
BEFORE_S=${BEFORE_S:-20}  # seconds of polling with the writer alone
. bench/common.sh
if [ ! -x "$(dirname "$SERVER_BIN")/QuellinBackUp" ]; then
  cmake --build "$(dirname "$(dirname "$SERVER_BIN")")" -j"$(nproc)" --target QuellinBackUp >/dev/null 2>&1
fi
tool="$(dirname "$SERVER_BIN")/QuellinBackUp"

now() { date +%s.%N; }
seconds() { python3 -c "print(f'{$2 - $1:.2f}')"; }
load() { echo "(load $(cut -d' ' -f1-3 /proc/loadavg))"; }

# 3. Kill rounds on ENGINE (sqlite or postgresql; PG_CONN "host=.. port=.. user=..").
# Two archives, A and B, differ in every part: a side row in both
# databases, the content of every upload file, and the machine key. Each
# round restores the archive the installation is not at, kills the tool at
# a random time within a whole restore's duration, runs the tool again and
# reads which side every part is on.
kill_rounds() {
  local engine=$1 base="$WORK/kr-$1"
  local data="$base/data" reg="$base/registry"
  mkdir -p "$data/file/sa/1" "$reg"
  export LUMORA_REGISTRY_ROOT=$reg
  local text
  if [ "$engine" = postgresql ]; then
    local host port user
    host=$(sed -n 's/.*host=\([^ ]*\).*/\1/p' <<<"$PG_CONN") port=$(sed -n 's/.*port=\([^ ]*\).*/\1/p' <<<"$PG_CONN")
    user=$(sed -n 's/.*user=\([^ ]*\).*/\1/p' <<<"$PG_CONN")
    for d in LumoraOA LumoraOASample; do psql -qAtX "$PG_CONN dbname=postgres" -c "CREATE DATABASE \"$d\" TEMPLATE template0"; done
    text="driver={postgresql};server=$host:$port;database=LumoraOA;uid=$user;pwd="
  else
    text="driver={sqlite};server=$data;database=LumoraOA;uid=;pwd="
  fi
  # Stored plain, so that a key of either side opens it.
  printf 'HKEY_LOCAL_MACHINE\\\\Software\\\\lumorasoft\\\\quellin\\\\ConnectString\t%s\n' "$text" >"$reg/registry"
  chmod 600 "$reg/registry"
  "$SERVER_BIN" --data "$data" --prepare-only >/dev/null
  sql() {  # DATABASE STATEMENT: one statement, its rows as text
    if [ "$engine" = postgresql ]; then psql -qAtX -v ON_ERROR_STOP=1 "$PG_CONN dbname=$1" -c "$2"
    else sqlite3 -cmd ".timeout 10000" "$data/$1.db" "$2"; fi
  }
  local fill
  if [ "$engine" = postgresql ]; then
    fill="CREATE TABLE lumora.benchfill AS SELECT (SELECT string_agg(md5(random()::text || i || j), '') FROM generate_series(1, 1024) j) AS x FROM generate_series(1, $KILL_DB_MB * 16) i"
    sql LumoraOA "CREATE TABLE lumora.benchside (side text)"
    sql LumoraOASample "CREATE SCHEMA lumora; CREATE TABLE lumora.benchside (side text)"
  else
    fill="CREATE TABLE benchfill AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $KILL_DB_MB * 16) SELECT randomblob(65536) AS x FROM n"
    sql LumoraOA "CREATE TABLE benchside (side text)"
    sql LumoraOASample "CREATE TABLE benchside (side text)"
  fi
  local t="benchside"; [ "$engine" = postgresql ] && t="lumora.benchside"
  sql LumoraOA "$fill" >/dev/null
  make_side() {  # SIDE: the installation made that side, and archived
    sql LumoraOA "DELETE FROM $t; INSERT INTO $t VALUES ('$1')" >/dev/null
    sql LumoraOASample "DELETE FROM $t; INSERT INTO $t VALUES ('$1')" >/dev/null
    for i in $(seq "$KILL_FILES"); do { echo "$1"; head -c 131072 /dev/urandom; } >"$data/file/sa/1/f$i.bin"; done
    head -c 32 /dev/urandom >"$reg/machine.key"
    "$tool" --backup "$base/$1.tar.zst" >/dev/null
    sha256sum "$reg/machine.key" | cut -d' ' -f1 >"$base/$1.key"
  }
  # Which side every part is on: "A", "B" or "mixed" with the parts.
  side_of() {
    local parts
    parts="$(sql LumoraOA "SELECT side FROM $t") $(sql LumoraOASample "SELECT side FROM $t")"
    parts+=" $(head -qc1 "$data"/file/sa/1/f*.bin | fold -w1 | sort -u | tr -d '\n')"
    local key; key=$(sha256sum "$reg/machine.key" | cut -d' ' -f1)
    if [ "$key" = "$(cat "$base/A.key")" ]; then parts+=" A"; elif [ "$key" = "$(cat "$base/B.key")" ]; then parts+=" B"; else parts+=" ?"; fi
    case "$parts" in "A A A A") echo A ;; "B B B B") echo B ;; *) echo "mixed($parts)" ;; esac
  }
  make_side A
  make_side B
  # A whole restore's duration, B to A.
  local t0 t1 whole
  t0=$(now); "$tool" --restore "$base/A.tar.zst" --yes >/dev/null; t1=$(now)
  whole=$(seconds "$t0" "$t1")
  [ "$(side_of)" = A ] || { echo "$engine: the whole restore left $(side_of)" >&2; exit 1; }
  local old=0 new=0 mixed=0 ended=0 left=0 back=0 forward=0 r at from to after
  for r in $(seq "$KILL_ROUNDS"); do
    from=$(side_of); to=$([ "$from" = A ] && echo B || echo A)
    at=$(python3 -c "import random; print(f'{random.uniform(0, $whole):.3f}')")
    "$tool" --restore "$base/$to.tar.zst" --yes >"$base/restore.out" 2>&1 &
    local pid=$!
    sleep "$at"
    if kill -9 "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; else wait "$pid" || true; ended=$((ended + 1)); fi
    if [ $((r % 2)) = 1 ]; then "$tool" --next-run >"$base/next.out" 2>&1 || true
    else "$tool" --backup "$base/scratch.tar.zst" >"$base/next.out" 2>&1 || true; fi
    grep -q "数据库还原之前中断" "$base/next.out" && back=$((back + 1))
    grep -q "数据库还原之后中断" "$base/next.out" && forward=$((forward + 1))
    after=$(side_of)
    if [ "$after" = "$from" ]; then old=$((old + 1)); elif [ "$after" = "$to" ]; then new=$((new + 1))
    else mixed=$((mixed + 1)); echo "  round $r killed at ${at} s: $after" >&2; fi
    for p in "$data/database/restore.journal" "$data/database/.restore-staging" "$data/.file.restore-staging" \
             "$data/.file.restore-aside" "$reg/.machine.key.restore" "$reg/machine.key.aside"; do
      [ -e "$p" ] && { left=$((left + 1)); echo "  round $r left $p" >&2; }
    done
  done
  echo "$engine: $KILL_ROUNDS kills within a whole restore of ${whole} s ($KILL_DB_MB MB database, $KILL_FILES files):" \
       "old $old, new $new, mixed $mixed (ended before the kill $ended; the next run rolled back $back, carried forward $forward;" \
       "journals or stagings left $left) $(load)"
}

# 4. This build against OLD_TOOL, in turns.
against() {
  backup_site
  local new="$NEW_TOOL" old="$OLD_TOOL" pair first second
  if [ "$PAIRS" -gt 0 ]; then
    upload_tree "$DATA/file" 200000 2000 sized
    truncate -s 2G "$DATA/file/sparse.bin"
    echo "upload folder: 200000 small files in 2000 folders and one 2 GiB sparse file $(load)"
  fi
  # One run: "seconds cpu-seconds peak-KiB", its words kept in $WORK/out.
  run() {  # TOOL ARGS...
    local tool=$1
    shift
    (cd "$WORK/site" && /usr/bin/time -f "%e %U %S %M" -o "$WORK/time" "$tool" "$@") >"$WORK/out" 2>&1 ||
      { echo "$tool $*: failed" >&2; tail -3 "$WORK/out" >&2; return 1; }
    awk '{printf "%s %.2f %s\n", $1, $2 + $3, $4}' "$WORK/time"
  }
  # The restore writes the sparse file whole: each backup reads it sparse.
  backup() {
    rm -f "$WORK/a.tar.zst"
    if [ -e "$DATA/file/sparse.bin" ]; then rm -f "$DATA/file/sparse.bin"; truncate -s 2G "$DATA/file/sparse.bin"; fi
    run "$1" --backup "$WORK/a.tar.zst"
  }
  restore() { run "$1" --restore "$WORK/a.tar.zst" --yes; }
  [ "$PAIRS" -gt 0 ] && {
  # The caches warm for both, and every run measured comes after a
  # restore, which leaves the tree written anew.
  backup "$new" >/dev/null
  restore "$new" >/dev/null
  : >"$WORK/pairs"
  for pair in $(seq "$PAIRS"); do
    if [ $((pair % 2)) = 1 ]; then first=old second=new; else first=new second=old; fi
    for who in $first $second; do
      local tool=$new; [ "$who" = old ] && tool=$old
      echo "$pair $who backup $(backup "$tool")" >>"$WORK/pairs"
      echo "$pair $who restore $(restore "$tool")" >>"$WORK/pairs"
    done
    echo "pair $pair: $(grep "^$pair " "$WORK/pairs" | cut -d' ' -f2- | tr '\n' ';') $(load)"
  done
  python3 - "$WORK/pairs" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    pair, who, what, secs, cpu, kib = line.split()
    runs.setdefault((what, who), []).append((float(secs), float(cpu), int(kib)))
for what in ("backup", "restore"):
    old, new = runs[(what, "old")], runs[(what, "new")]
    out = []
    for i, name in enumerate(("time", "CPU", "peak memory")):
        ratios = [n[i] / o[i] for o, n in zip(old, new)]
        mo, mn = statistics.median(o[i] for o in old), statistics.median(n[i] for n in new)
        unit = "MiB" if i == 2 else "s"
        scale = 1024 if i == 2 else 1
        out.append(f"{name} old {mo / scale:.2f} {unit}, new {mn / scale:.2f} {unit}, "
                   f"new/old median {statistics.median(ratios):.3f} ({min(ratios):.3f}-{max(ratios):.3f})")
    print(f"{what}: " + "; ".join(out))
PY
  }
  rm -rf "$DATA/file" "$WORK/a.tar.zst"
  mkdir -p "$DATA/file"
  # The embedded database of 1.2 GiB.
  python3 - "$DATA/LumoraOA.db" <<'PY'
import sys
sys.path.insert(0, "bench")
import bench_db
c = bench_db.connect(sys.argv[1])
c.execute("CREATE TABLE BenchFill (x BLOB)")
c.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 19661) "
          "INSERT INTO BenchFill SELECT randomblob(65536) FROM n")
c.commit()
PY
  echo "embedded database: $(du -h "$DATA/LumoraOA.db" | cut -f1) $(load)"
  for who in old new old new; do
    local tool=$new; [ "$who" = old ] && tool=$old
    echo "  hand backup on the local disk, $who: $(backup "$tool" || echo failed) (seconds, CPU, peak KiB) $(load)"
  done
  # The database folder on a share that stalls a second in every five.
  if [ ! -w /dev/fuse ] || ! command -v bindfs >/dev/null; then
    echo "  the stalling share: not run (no /dev/fuse or bindfs)"
    return
  fi
  mv "$DATA/database" "$DATA/database.source"
  mkdir "$DATA/database"
  bindfs "$DATA/database.source" "$DATA/database"
  local daemon
  daemon=$(pgrep -n -f "bindfs $DATA/database.source $DATA/database")
  ( while :; do kill -STOP "$daemon"; sleep "$STALL_S"; kill -CONT "$daemon"; sleep "$((5 - STALL_S))"; done ) &
  local staller=$!
  PIDS+=("$staller")
  for who in old new; do
    local tool=$new; [ "$who" = old ] && tool=$old
    local said
    if said=$(backup "$tool"); then said="$said, completed"
    else said="not completed: $(grep -m1 . "$WORK/out" | cut -c1-160)"; fi
    echo "  hand backup through the share stalling $STALL_S s in 5, $who: $said $(load)"
    # A run cut in a call ends once the share answers again, its lock with it.
    while pgrep -f "QuellinBackUp --backup $WORK/a.tar.zst" >/dev/null; do sleep 0.2; done
  done
  kill "$staller"; wait "$staller" 2>/dev/null || true
  kill -CONT "$daemon" 2>/dev/null || true
  fusermount -u "$DATA/database" || umount -l "$DATA/database"
}

if [ -n "$OLD_TOOL" ]; then
  against
  exit 0
fi

if [ -n "$KILL_ROUNDS" ]; then
  kill_rounds sqlite
  PG_DIR=$WORK/pg
  if PG_ENV=$(bash scripts/pg-test-server.sh start "$PG_DIR" 2>"$WORK/pg.err"); then
    PG_CONN=${PG_ENV#LUMORA_TEST_PG=}
    kill_rounds postgresql
  else
    echo "postgresql: not run ($(head -1 "$WORK/pg.err"))"
  fi
  exit 0
fi

data="$WORK/bk/data"
export LUMORA_REGISTRY_ROOT="$WORK/bk/registry" LUMORA_SA_PASSWORD=$SA_PW
"$SERVER_BIN" --data "$data" --prepare-only >/dev/null

# 1. A database of DB_MB, a host serving it, a writer and a poller beside the backup.
sqlite3 "$data/LumoraOA.db" "PRAGMA journal_mode=WAL; CREATE TABLE BenchFill (x BLOB);
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $DB_MB * 16)
  INSERT INTO BenchFill SELECT randomblob(65536) FROM n;" >/dev/null
start_server bk
host_pid=$SERVER_PID
( while :; do sqlite3 -cmd ".timeout 10000" "$data/LumoraOA.db" "INSERT INTO BenchFill VALUES (randomblob(100));" ; done ) \
  >/dev/null 2>&1 &
writer=$!
PIDS+=("$writer")
# The poller: one signed-in session, a request every 20 ms on its own
# schedule (a slow answer does not thin the stream), each written as
# "start-time milliseconds status" until the stop file appears.
python3 - "$PORT" "$SA_PW" "$PAGE" "$WORK/polls" "$WORK/stop" <<'PY' &
import http.client, os, sys, time
port, pw, page, out, stop = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
conn.request("POST", "/loginverify.asp", body="UserName=sa&password=" + pw,
             headers={"Content-Type": "application/x-www-form-urlencoded"})
r = conn.getresponse()
r.read()
cookie = [v.split(";")[0] for k, v in r.getheaders() if k.lower() == "set-cookie"][-1]
with open(out, "w") as f:
    due = time.monotonic()
    while not os.path.exists(stop):
        t, wall = time.monotonic(), time.time()
        conn.request("GET", page, headers={"Cookie": cookie})
        r = conn.getresponse()
        body = r.read()
        ok = r.status == 200 and len(body) > 200
        f.write("%.6f %.3f %d\n" % (wall, (time.monotonic() - t) * 1000, ok))
        f.flush()
        due += 0.02
        time.sleep(max(0.0, due - time.monotonic()))
PY
poller=$!
PIDS+=("$poller")
until [ -s "$WORK/polls" ]; do kill -0 "$poller" 2>/dev/null || { echo "the poller could not sign in" >&2; exit 1; }; sleep 0.1; done
sleep "$BEFORE_S"
t0=$(now); "$tool" --backup "$WORK/db.tar.zst" >/dev/null; t1=$(now)
: >"$WORK/stop"; wait "$poller"
tool_s=$(seconds "$t0" "$t1")
# The backup file's rename ends the database step (copy, check, sync).
renamed=$(stat -c %.9Z "$data/database/QuellinOA.backup")
db_s=$(seconds "$t0" "$renamed") archive_s=$(seconds "$renamed" "$t1")
echo "database ${DB_MB} MB with a writer: QuellinBackUp --backup ${tool_s} s: database step ${db_s} s" \
     "(copy, check, sync), archive ${archive_s} s $(load)"
python3 - "$WORK/polls" "$t0" "$t1" "$PAGE" "$(load)" <<'PY'
import statistics, sys
polls, t0, t1, page, load = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4], sys.argv[5]
rows = [l.split() for l in open(polls)]
def line(label, sel):
    ms = [float(r[1]) for r in sel]
    bad = sum(1 for r in sel if r[2] != "1")
    p99 = statistics.quantiles(ms, n=100)[98]
    print("  %s %s: %d requests (failed %d), p50 %.1f ms, p99 %.1f ms, max %.1f ms"
          % (page, label, len(ms), bad, statistics.median(ms), p99, max(ms)))
    return p99
before = line("before the backup (writer only)", [r for r in rows if float(r[0]) < t0])
during = line("during the backup", [r for r in rows if t0 <= float(r[0]) < t1])
print("  p99 during/before %.2f %s" % (during / before, load))
PY
rm -f "$WORK/db.tar.zst" "$data/database/"*.backup
# sqlite3's .backup copies 100 pages a step and starts again after every
# write of another connection: with the writer it may never end, so it
# gets a limit well past the goal of 1.5 times the tool's time.
limit=$(python3 -c "print(int(3 * $tool_s) + 30)")
t1=$(now)
if timeout "$limit" sqlite3 -cmd ".timeout 10000" "$data/LumoraOA.db" ".backup '$WORK/plain.backup'"; then
  t2=$(now); plain_s=$(seconds "$t1" "$t2")
  echo "  sqlite3 .backup with the writer ${plain_s} s, QuellinBackUp/sqlite3 $(python3 -c "print(f'{$tool_s / $plain_s:.2f}')")," \
       "database step/sqlite3 $(python3 -c "print(f'{$db_s / $plain_s:.2f}')") $(load)"
else
  echo "  sqlite3 .backup with the writer: not done after ${limit} s (restarted by the writes) $(load)"
fi
rm -f "$WORK/plain.backup"
kill "$writer" 2>/dev/null || true; wait "$writer" 2>/dev/null || true
t1=$(now); sqlite3 -cmd ".timeout 10000" "$data/LumoraOA.db" ".backup '$WORK/plain.backup'"; t2=$(now)
quiet_s=$(seconds "$t1" "$t2")
echo "  sqlite3 .backup of the quiet database ${quiet_s} s; with the writer against it: QuellinBackUp" \
     "$(python3 -c "print(f'{$tool_s / $quiet_s:.2f}')"), database step $(python3 -c "print(f'{$db_s / $quiet_s:.2f}')") $(load)"
rm -f "$WORK/plain.backup"
kill "$host_pid" 2>/dev/null || true; wait "$host_pid" 2>/dev/null || true
# The fill's pages go, so the upload runs copy only the real database (the
# indexes' collation needs the server's own comparison).
python3 - "$data/LumoraOA.db" <<'PY'
import sys
sys.path.insert(0, "bench")
import bench_db
c = bench_db.connect(sys.argv[1])
c.execute("DROP TABLE BenchFill")
c.commit()
c.execute("VACUUM")
PY

# 2. Upload files of SMALL_MB and of LARGE_MB.
for mb in "$SMALL_MB" "$LARGE_MB"; do
  rm -rf "$data/file" && mkdir -p "$data/file/sa/1"
  left=$mb i=0
  while [ "$left" -gt 0 ]; do
    size=$(( left < 64 ? left : 64 ))
    head -c "$((size * 1048576))" /dev/urandom >"$data/file/sa/1/f$i.bin"
    left=$((left - size)) i=$((i + 1))
  done
  t0=$(now); /usr/bin/time -f %M -o "$WORK/rss.backup" "$tool" --backup "$WORK/f.tar.zst" >/dev/null; t1=$(now)
  /usr/bin/time -f %M -o "$WORK/rss.restore" "$tool" --restore "$WORK/f.tar.zst" --yes >/dev/null; t2=$(now)
  b=$(seconds "$t0" "$t1") r=$(seconds "$t1" "$t2")
  echo "upload files ${mb} MB: backup ${b} s ($(python3 -c "print(f'{$mb / $b:.0f}')") MB/s), peak $(cat "$WORK/rss.backup") KB;" \
       "restore ${r} s ($(python3 -c "print(f'{$mb / $r:.0f}')") MB/s), peak $(cat "$WORK/rss.restore") KB $(load)"
  rm -f "$WORK/f.tar.zst"
done
rm -rf "$data/file"
