#!/usr/bin/env bash
# A place is its owner's by the record at the place. For each place whose
# owner a history can change (the upload folder a link out of the folder
# or one LUMORA_UPLOAD_DIR, an archive outside, the whole data folder
# hard-linked, another installation's data or upload folder, an archive
# beside the folder, another installation one to six folders below the
# upload folder or behind a first folder of more entries than a start
# looks at, a user's upload that is a database another store marked, an
# outside embedded folder, stores side by side, each of the backup tool's
# files with another link) and each history (a copy refused and then its
# original moved; a hard-linked copy beside the stopped or running
# original, then removed; an installation that is no copy pointed at
# another's places; a move; no record yet, never written or rotated away;
# a new installation where a moved one was), every actor that writes there
# (host start, backup, restore, --auto, DbLinkSetup, the sweep) leaves the
# other installation's files byte for byte the same, or refuses in one line
# whose way out, followed, ends in an installation serving its own data.
# (The window is walked in tests/backup/screen_test.cpp, a restore of an
# archive packed before backups judged every folder in
# tests/backup/inner_places_test.cpp.)
# Usage: owned_places.sh <lumora-server> <web folder> <QuellinBackUp> <DbLinkSetup>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
server=$(abs "$1") web=$(abs "$2") backup_tool=$(abs "$3") setup_tool=$(abs "$4")
tmp="$(mktemp -d)"
a_pid=""
cleanup() {
  stop_server
  [ -z "$a_pid" ] || kill "$a_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
unset LUMORA_REGISTRY_ROOT LUMORA_UPLOAD_DIR
export LUMORA_SA_PASSWORD=Op_test1 LUMORA_SAMPLE_PASSWORD=Op_test1
command -v sqlite3 >/dev/null || { echo "skipped: no sqlite3"; exit 77; }
printf 'GIF89a\001\000\001\000\200\000\000pic' >"$tmp/pic.gif"
ext="$tmp/ext"
# Archives outside the installations' folders, in a folder of their own: a
# schedule refuses an archive's folder that holds another installation's.
arch="$tmp/archives"
mkdir -p "$ext" "$arch"

# Every file below the folders but the logs, with each database's rows.
print_of() {
  {
    for f in "$@"; do
      find "$f" -name '*.db' | sort | while read -r db; do
        echo "$db $(sqlite3 "$db" 'SELECT StoreID FROM OA_StoreMark') $(sqlite3 "$db" 'SELECT COUNT(*) FROM OA_PictureUpload')"
      done
      (cd "$f" && find . -type f ! -name '*.db*' ! -name '*.log' ! -name 'place.lock' -print | sort | xargs -r md5sum)
    done
  } 2>/dev/null
}
# refused FOLDER TEXT [ENV...]: its server's start refused in one line on
# standard error, status 1, naming TEXT.
refused() {
  local dir="$1" text="$2" status=0
  shift 2
  env LUMORA_REGISTRY_ROOT="$dir/data/registry" "$@" \
    "$server" --port 0 --data "$dir/data" --web "$web" >"$tmp/out" 2>"$tmp/err" &
  local p=$!
  # A host judges its upload folder once it serves, and ends when that is
  # refused: one still serving after the hang guard is stopped and fails the case.
  local guard=$((SECONDS + 120))
  while kill -0 "$p" 2>/dev/null && [ "$SECONDS" -lt "$guard" ]; do sleep 0.05; done
  if kill -0 "$p" 2>/dev/null; then
    kill "$p"
    wait "$p" || true
    fail "$case: $dir started: $(cat "$tmp/out" "$tmp/err")"
  fi
  wait "$p" || status=$?
  [ "$status" = 1 ] || fail "$case: $dir ended with status $status: $(cat "$tmp/out" "$tmp/err")"
  [ "$(wc -l <"$tmp/err")" = 1 ] || fail "$case: not one line: $(cat "$tmp/err")"
  grep -qF "$text" "$tmp/err" || fail "$case: the refusal: $(cat "$tmp/err")"
}
# A daily run at two without an end: a schedule with a next run.
schedule() {
  printf '%s' '<schedule Occurrence="0" Occurs_DailyNum="1" Freq_Once_Hr="2" Duration_Start_Year="2000"' \
    ' Duration_Start_Month="1" Duration_Start_Day="1" Duration_End_Option="1"/>' >"$1/data/sysconfig.xml"
}
# tool_refused FOLDER TEXT: a backup, a restore and --auto refused, naming TEXT.
tool_refused() {
  local dir="$1" text="$2"
  schedule "$dir"
  for run in "--backup $dir/data/x.tar.zst" "--restore $ext/O.tar.zst --yes" "--auto $dir/data/x.tar.zst"; do
    # shellcheck disable=SC2086
    ! tool "$dir" "$backup_tool" $run >"$tmp/out" 2>&1 || fail "$case: $run: $(cat "$tmp/out")"
    grep -qF "$text" "$tmp/out" || fail "$case: $run: $(cat "$tmp/out")"
    ! grep -q '备份完成\|系统成功还原' "$tmp/out" || fail "$case: $run said done: $(cat "$tmp/out")"
  done
}
# serves FOLDER [ENV...]: it starts, takes a change and backs up its own.
serves() {
  local dir="$1" kv
  shift
  for kv in "$@"; do export "${kv?}"; done
  mkdir -p "$dir"
  start_server "$server" "$web" "$dir/data"
  sa_sign_in
  store_picture
  tool "$dir" "$backup_tool" --backup "$dir/data/own.tar.zst" >"$tmp/out" 2>&1 && grep -q 备份完成 "$tmp/out" ||
    fail "$case: $dir's own backup: $(cat "$tmp/out")"
  stop_server
  for kv in "$@"; do unset "${kv%%=*}"; done
}
# auto FOLDER ARCHIVE: the archive saved as its schedule's, the service
# --auto starts ended once its pid file is written.
auto() {
  schedule "$1"
  tool "$1" "$backup_tool" --auto "$2" >"$tmp/out" 2>&1 || fail "$case: --auto: $(cat "$tmp/out")"
  local service=""
  while [ -z "$service" ]; do service=$(cat "$1/data/QuellinBackUp.pid" 2>/dev/null || true); done
  kill "$service"
  while kill -0 "$service" 2>/dev/null; do sleep 0.05; done
  rm -f "$1/data/QuellinBackUp.pid"
}
# An original at O: started, a change, a backup of its own, stopped.
make_original() {  # folder [ENV...]
  local dir="$1"
  shift
  serves "$dir" "$@"
  cp "$dir/data/own.tar.zst" "$ext/O.tar.zst"
}

# --- A copy refused for its original's upload folder, then the original
# moved to a bigger disk: the copy is refused still, and the moved original
# serves, sweeps and backs up its own.
for layout in link upload-dir; do
  case="$layout, copy refused then the original moved"
  o="$tmp/O-$layout" c="$tmp/C-$layout" up="$ext/up-$layout"
  mkdir -p "$o/data" "$up"
  envs=()
  if [ "$layout" = link ]; then ln -s "$up" "$o/data/file"; else envs=(LUMORA_UPLOAD_DIR="$up"); fi
  make_original "$o" "${envs[@]}"
  cp -a "$o" "$c"
  refused "$c" "上传文件夹" "${envs[@]}"
  mv "$o" "$o.2"
  before=$(print_of "$up")
  # The record as its hosts left it when they stopped, a while ago.
  touch -d '-10 minutes' "$up/.lumora-owner"
  refused "$c" "属于另一个安装" "${envs[@]}"
  grep -qF "请删除 $up/.lumora-owner" "$tmp/err" || fail "$case: the step that takes it: $(cat "$tmp/err")"
  tool_refused "$c" "属于另一个安装"
  [ "$(print_of "$up")" = "$before" ] || fail "$case: the copy changed the upload folder"
  # Its way out: an upload folder of its own.
  mkdir -p "$tmp/own-$layout"
  serves "$c" LUMORA_UPLOAD_DIR="$tmp/own-$layout"
  [ "$(print_of "$up")" = "$before" ] || fail "$case: the copy changed the upload folder"
  serves "$o.2" "${envs[@]}"
  grep -q 上传文件夹 "$o.2/data.log" && fail "$case: the moved original was refused: $(cat "$o.2/data.log")"
  echo "$case: ok"
done

# --- An archive outside both folders, the copy started beside it, then the
# original moved: the copy never writes the archive.
case="archive, copy then the original moved"
o="$tmp/O-archive" c="$tmp/C-archive"
make_original "$o"
tool "$o" "$backup_tool" --backup "$arch/O-archive.tar.zst" >"$tmp/out" 2>&1 || fail "$case: $(cat "$tmp/out")"
auto "$o" "$arch/O-archive.tar.zst"
# Its backup log a link out of its folder: the copy's runs never write it.
mv "$o/data/QuellinBackUp.log" "$arch/O-archive.log"
ln -s "$arch/O-archive.log" "$o/data/QuellinBackUp.log"
cp -a "$o" "$c"
log_before=$(md5sum <"$arch/O-archive.log")
serves "$c"
[ "$(md5sum <"$arch/O-archive.log")" = "$log_before" ] && [ ! -L "$c/data/QuellinBackUp.log" ] ||
  fail "$case: the copy wrote the original's log"
# The copy knows its original by id as well as by path.
[ "$(value "$c/data/registry" CopyOfID)" = "$(value "$o/data/registry" StoreID)" ] &&
  [ "$(value "$c/data/registry" CopyOf)" = "$o/data/registry" ] || fail "$case: the copy's record of its original"
mv "$o" "$o.2"
before=$(print_of "$arch")
! tool "$c" "$backup_tool" --backup "$arch/O-archive.tar.zst" >"$tmp/out" 2>&1 || fail "$case: the copy's backup: $(cat "$tmp/out")"
# Brought from its original, the archive stays that one's once deleted:
# no step offers to take it.
grep -qF "属于另一个安装" "$tmp/out" && ! grep -qF "删除原来的备份文件" "$tmp/out" ||
  fail "$case: the copy's backup: $(cat "$tmp/out")"
[ "$(print_of "$arch")" = "$before" ] || fail "$case: the copy wrote the original's archive"
tool "$o.2" "$backup_tool" --backup "$arch/O-archive.tar.zst" >"$tmp/out" 2>&1 && grep -q 备份完成 "$tmp/out" ||
  fail "$case: the moved original's backup: $(cat "$tmp/out")"
echo "$case: ok"

# --- A hard-linked copy (cp -al, as snapshot tools make), of the stopped
# original and beside the running one: no host or tool uses either folder
# while both links stand, nothing is marked, and removing the copy, or
# making it again without links, gives each its own.
case="hard-linked copy"
o="$tmp/O-linked" c="$tmp/C-linked"
make_original "$o"
before=$(print_of "$o")
cp -al "$o" "$c"
refused "$c" "硬链接"
grep -qF "$c/data/" "$tmp/err" && grep -qF "cp -a" "$tmp/err" || fail "$case: the refusal: $(cat "$tmp/err")"
refused "$o" "硬链接"
for run in "--backup $c/data/x.tar.zst" "--restore $ext/O.tar.zst --yes"; do
  # shellcheck disable=SC2086
  ! tool "$c" "$backup_tool" $run >"$tmp/out" 2>&1 && grep -qF 硬链接 "$tmp/out" || fail "$case: $run: $(cat "$tmp/out")"
done
! tool "$c" "$setup_tool" --embedded --folder . --restart no >"$tmp/out" 2>&1 && grep -qF 硬链接 "$tmp/out" ||
  fail "$case: DbLinkSetup: $(cat "$tmp/out")"
[ "$(print_of "$o")" = "$before" ] || fail "$case: the original changed"
# The way out: the copy made again without links; both serve their own.
rm -rf "$c"
cp -a "$o" "$c"
serves "$c"
serves "$o"
[ "$(value "$c/data/registry" StoreID)" != "$(value "$o/data/registry" StoreID)" ] || fail "$case: one id"
# Made while the original runs: the running host says so.
start_server "$server" "$web" "$o/data"
a_pid=$pid
pid=""
cp -al "$o" "$tmp/C-linked-2"
for (( ; ; )); do
  grep -q 硬链接 "$o/data.log" && break
  kill -0 "$a_pid" 2>/dev/null || fail "$case: the original ended: $(cat "$o/data.log")"
  sleep 1
done
refused "$tmp/C-linked-2" "硬链接"
kill "$a_pid"
wait "$a_pid" 2>/dev/null || true
a_pid=""
rm -rf "$tmp/C-linked-2"
echo "$case: ok"

# --- An installation that is no copy, pointed at another's places: its
# upload folder the other's data folder, inside the other's upload folder,
# or holding it; its data folder the other's with a store of its own.
case="another's places"
o="$tmp/O-other" b="$tmp/B"
make_original "$o"
before=$(print_of "$o")
mkdir -p "$b/data"
for up in "$o/data" "$o/data/file/sub" "$tmp"; do
  refused "$b" "属于另一个安装" LUMORA_UPLOAD_DIR="$up"
done
# A store of its own on the other's data folder.
refused "$o" "$o/data/registry" LUMORA_REGISTRY_ROOT="$b/registry"
[ "$(print_of "$o")" = "$before" ] || fail "$case: the other installation changed"
rm -rf "$b"
serves "$b"
echo "$case: ok"

# --- An archive beside the folder, the folder moved: the move's start says
# where it went, the backup refuses the old path in one line, and the path
# it names backs up.
case="archive beside the folder, moved"
o="$tmp/O-beside"
make_original "$o"
auto "$o" "$o/O-auto.tar.zst"
tool "$o" "$backup_tool" --backup >"$tmp/out" 2>&1 && [ -f "$o/O-auto.tar.zst" ] || fail "$case: $(cat "$tmp/out")"
[ "$(value "$o/data/registry" SysBackUp)" = "$o/O-auto.tar.zst" ] || fail "$case: the archive was not kept"
mv "$o" "$o.2"
serves "$o.2"
grep -qF "它已随文件夹移到 $o.2/O-auto.tar.zst" "$o.2/data.log" || fail "$case: the move said: $(cat "$o.2/data.log")"
! tool "$o.2" "$backup_tool" --backup >"$tmp/out" 2>&1 || fail "$case: the old path: $(cat "$tmp/out")"
[ "$(wc -l <"$tmp/out")" = 1 ] && grep -qF "$o/O-auto.tar.zst" "$tmp/out" || fail "$case: the old path: $(cat "$tmp/out")"
tool "$o.2" "$backup_tool" --backup "$o.2/O-auto.tar.zst" >"$tmp/out" 2>&1 && grep -q 备份完成 "$tmp/out" ||
  fail "$case: the path it names: $(cat "$tmp/out")"
# Its advice, followed, moves the schedule's archive too.
grep -qF "QuellinBackUp --auto $o.2/O-auto.tar.zst" "$o.2/data.log" || fail "$case: the advice: $(cat "$o.2/data.log")"
auto "$o.2" "$o.2/O-auto.tar.zst"
[ "$(value "$o.2/data/registry" SysBackUp)" = "$o.2/O-auto.tar.zst" ] || fail "$case: the schedule's archive stayed"
echo "$case: ok"
# --- Two installations set to one new outside folder of embedded
# databases: the set-up tool records it for the first before any database
# is opened there, and refuses it to the second in one line, whose way out
# (its data folder's databases) serves.
case="two set-ups of one new folder"
mkdir -p "$ext/pair"
serves "$tmp/P1"
tool "$tmp/P1" "$setup_tool" --embedded --folder "$ext/pair" --production --restart no >"$tmp/out" 2>&1 ||
  fail "$case: --folder: $(cat "$tmp/out")"
serves "$tmp/P2"
! tool "$tmp/P2" "$setup_tool" --embedded --folder "$ext/pair" --production --restart no >"$tmp/out" 2>&1 ||
  fail "$case: the second took it: $(cat "$tmp/out")"
[ "$(grep -c . "$tmp/out")" = 1 ] && grep -qF "嵌入式数据库的文件夹 $ext/pair" "$tmp/out" ||
  fail "$case: not one line naming the folder: $(cat "$tmp/out")"
tool "$tmp/P2" "$setup_tool" --embedded --folder . --production --restart no >"$tmp/out" 2>&1 ||
  fail "$case: the way out: $(cat "$tmp/out")"
serves "$tmp/P2"
echo "$case: ok"
# --- Two stores an earlier build left without their ids, set to one new
# outside folder, started at once: each first start makes its id and
# records the folder before it opens a database there; one serves it, the
# other is refused in one line, and its way out serves.
case="two first starts at once"
mkdir -p "$ext/pair2"
for d in "$tmp/P3" "$tmp/P4"; do
  mkdir -p "$d/data/registry"
  printf '%s\t%s\n' "${key}ConnectString" "driver={sqlite};server=$ext/pair2;database=LumoraOA;uid=;pwd=" \
    >"$d/data/registry/registry"
done
for d in "$tmp/P3" "$tmp/P4"; do
  LUMORA_REGISTRY_ROOT="$d/data/registry" "$server" --port 0 --data "$d/data" --web "$web" >"$d.out" 2>"$d.err" &
  echo $! >"$d.pid"
done
for d in "$tmp/P3" "$tmp/P4"; do
  while kill -0 "$(cat "$d.pid")" 2>/dev/null && ! grep -q '^Lumora serving' "$d.out"; do sleep 0.05; done
done
served=0 refused_one=""
for d in "$tmp/P3" "$tmp/P4"; do
  if grep -q '^Lumora serving' "$d.out"; then
    served=$((served + 1))
    kill "$(cat "$d.pid")"
  else
    refused_one="$d"
  fi
done
for d in "$tmp/P3" "$tmp/P4"; do wait "$(cat "$d.pid")" 2>/dev/null || true; done
[ "$served" = 1 ] && [ "$(wc -l <"$refused_one.err")" = 1 ] && grep -qF "嵌入式数据库的文件夹 $ext/pair2" "$refused_one.err" ||
  fail "$case: $served served: $(cat "$tmp"/P?.err)"
tool "$refused_one" "$setup_tool" --embedded --folder . --production --restart no >"$tmp/out" 2>&1 ||
  fail "$case: the way out: $(cat "$tmp/out")"
serves "$refused_one"
echo "$case: ok"

# Every file below a folder, byte for byte, by its path there: what an
# actor that refused, or let alone, never changes.
bytes_of() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0r md5sum); }
# one_line_refusal TEXT: the tool's output in $tmp/out is one line naming TEXT.
one_line_refusal() {
  [ "$(grep -c . "$tmp/out")" = 1 ] && grep -qF -- "$1" "$tmp/out" || fail "$case: $2: $(cat "$tmp/out")"
}
# sweeps DIR [ENV...]: a picture no record lists, stored at a start, goes
# at the next start's sweep (waited for); while the other installation's
# files stay as they were.
sweeps() {
  local dir="$1" kv up
  shift
  for kv in "$@"; do export "${kv?}"; done
  start_server "$server" "$web" "$dir/data"
  sa_sign_in
  store_picture
  local stored
  stored=$(date +%s)
  stop_server
  up="${LUMORA_UPLOAD_DIR:-$dir/data/file}"
  [ -f "$up/$picture" ] || fail "$case: the picture was not stored in $up"
  # Unlisted for no time at all is due once the clock has passed the
  # second it was stored in.
  while [ "$(date +%s)" = "$stored" ]; do sleep 0.05; done
  LUMORA_UNLISTED_PICTURE_SECONDS=0 start_server "$server" "$web" "$dir/data"
  while [ -f "$up/$picture" ]; do
    kill -0 "$pid" 2>/dev/null || fail "$case: $dir ended: $(cat "$dir/data.log")"
    sleep 0.1
  done
  stop_server
  for kv in "$@"; do unset "${kv%%=*}"; done
}

# --- Another installation moved in below the upload folder after this one
# recorded it, at each depth from one to six folders, behind a first folder
# of more entries than a start once looked at, and a user's upload that is
# a database carrying its mark; the upload folder in the data folder or
# named by LUMORA_UPLOAD_DIR. The one there first starts and sweeps; every
# backup, restore and --auto judges every folder; DbLinkSetup --folder .
# judges the data folder's whole tree; nothing of the other is touched; the
# way out (moving the other installation out) ends in both serving their
# own.
a_at="$tmp/A-nest-0"
make_original "$a_at"
mkdir -p "$ext/upB"
for b in file outside; do
  if [ "$b" = file ]; then serves "$tmp/B-$b"; else serves "$tmp/B-$b" LUMORA_UPLOAD_DIR="$ext/upB"; fi
  cp "$tmp/B-$b/data/own.tar.zst" "$ext/B-$b.tar.zst"
done
n=0
for layout in "file 1" "file 2" "file 3" "file 4" "file 5" "file 6" "outside 1" "outside 3" "outside 4" "outside 6" \
  "file behind" "outside behind" "file database" "outside database"; do
  set -- $layout
  b="$tmp/B-$1" n=$((n + 1)) envs=() up="$tmp/B-$1/data/file"
  [ "$1" = outside ] && envs=(LUMORA_UPLOAD_DIR="$ext/upB") up="$ext/upB"
  case="below $1's upload folder: $2"
  # Where the other installation's data folder lies for the case: as many
  # folders below the upload folder as the case says, itself the last.
  nest="$up/n$n"
  case "$2" in
    behind)
      mkdir -p "$nest/aaa-first"
      (cd "$nest/aaa-first" && seq 1 100001 | xargs touch)
      nest="$nest/zzz" ;;
    database) nest="" ;;
    *) for ((i = 2; i <= $2; i++)); do nest="$nest/d$i"; done ;;
  esac
  if [ -n "$nest" ]; then
    mkdir -p "$(dirname "$nest")"
    mv "$a_at/data" "$nest"
    a_data="$nest"
  else
    # A user's upload that is a database file another store marked.
    cp "$a_at/data/LumoraOA.db" "$up/n$n-a user's.db"
    a_data="$a_at/data"
  fi
  a_bytes=$(bytes_of "$a_data")
  # The host's start: its folders were its own first, so it serves and
  # sweeps.
  LUMORA_REGISTRY_ROOT="$b/data/registry" env "${envs[@]}" "$server" --port 0 --data "$b/data" --web "$web" \
    --prepare-only >"$tmp/out" 2>&1 || fail "$case: refused at its start: $(cat "$tmp/out")"
  sweeps "$b" "${envs[@]}"
  [ "$(bytes_of "$a_data")" = "$a_bytes" ] || fail "$case: the start or the sweep changed the other installation"
  schedule "$b"
  if [ "$2" = database ]; then
    # An upload is judged by nothing it holds: the backup goes on.
    tool "$b" "$backup_tool" --backup "$b/data/x.tar.zst" >"$tmp/out" 2>&1 && grep -q 备份完成 "$tmp/out" ||
      fail "$case: the backup: $(cat "$tmp/out")"
    tool "$b" "$backup_tool" --restore "$b/data/x.tar.zst" --yes >"$tmp/out" 2>&1 && grep -q 系统成功还原 "$tmp/out" ||
      fail "$case: the restore: $(cat "$tmp/out")"
    [ -f "$up/n$n-a user's.db" ] || fail "$case: the upload went"
  else
    for run in "--backup $b/data/x.tar.zst" "--restore $ext/B-$1.tar.zst --yes" "--auto $b/data/x.tar.zst"; do
      # shellcheck disable=SC2086
      ! tool "$b" "$backup_tool" $run >"$tmp/out" 2>&1 || fail "$case: $run: $(cat "$tmp/out")"
      grep -qF "$a_data" "$tmp/out" && ! grep -q '备份完成\|系统成功还原' "$tmp/out" || fail "$case: $run: $(cat "$tmp/out")"
      # A restore's status line and outcome beside the refusal.
      grep -v '^  正在\|还原没有改动\|还原失败' "$tmp/out" >"$tmp/out.1" && mv "$tmp/out.1" "$tmp/out"
      one_line_refusal "$a_data" "$run"
    done
    [ ! -f "$b/data/x.tar.zst" ] || fail "$case: an archive was written"
  fi
  # DbLinkSetup judges the whole tree of the folder it would record: the
  # data folder holds its upload folder.
  if tool "$b" "$setup_tool" --embedded --folder . --restart no >"$tmp/out" 2>&1; then
    [ "$1" = outside ] || [ "$2" = database ] || fail "$case: DbLinkSetup took the folder"
  else
    one_line_refusal "$a_data" "DbLinkSetup"
    [ "$1" = file ] && [ "$2" != database ] || fail "$case: DbLinkSetup: $(cat "$tmp/out")"
  fi
  [ "$(bytes_of "$a_data")" = "$a_bytes" ] || fail "$case: the other installation changed"
  # The way out: the other installation moved out of the upload folder
  # serves from where it went, and this one backs up its own.
  if [ -n "$nest" ]; then
    a_at="$tmp/A-nest-$n"
    mkdir -p "$a_at"
    mv "$a_data" "$a_at/data"
    serves "$a_at"
    grep -q "移到" "$a_at/data.log" || fail "$case: the moved one: $(cat "$a_at/data.log")"
  fi
  tool "$b" "$backup_tool" --backup "$b/data/x.tar.zst" >"$tmp/out" 2>&1 && grep -q 备份完成 "$tmp/out" ||
    fail "$case: the way out: $(cat "$tmp/out")"
  rm -rf "$up/n$n" "$up/n$n-a user's.db" "$b/data/x.tar.zst"
  echo "$case: ok"
done

# --- The other installation there first: already serving at each depth
# from one to eight folders below a folder a new installation's first start
# is given as its upload folder, behind a first folder of 100,001 entries,
# and with the upload folder reached through a link. The start judges the
# whole tree: refused in one line that names the other as lying inside the
# upload folder, nothing recorded; the other restarts and backs up. Then
# the folder recorded as the new one's by an earlier build's shallow judge
# (its record without "judged whole"): the other still serves, and this
# build's first start of the new one judges the whole tree once, refused.
# (A folder the walk cannot read is passed over; as root every folder
# reads, so the store_places test covers the rest.)
n=0
for layout in 1 2 4 8 behind link shallow; do
  n=$((n + 1)) case="there first: $layout"
  up="$ext/first-$n" b="$tmp/F-$n" nest="$ext/first-$n"
  mkdir -p "$up"
  case "$layout" in
    behind)
      mkdir -p "$up/aaa-first"
      (cd "$up/aaa-first" && seq 1 100001 | xargs touch)
      nest="$up/zzz" ;;
    link | shallow) nest="$up/s1/s2/s3" ;;
    *) for ((i = 2; i <= layout; i++)); do nest="$nest/d$i"; done ;;
  esac
  serves "$nest/A"
  given="$up"
  if [ "$layout" = link ]; then ln -s "$up" "$ext/first-link"; given="$ext/first-link"; fi
  if [ "$layout" = shallow ]; then
    # An installation that served its own folder first, then its record
    # written at the shared folder as the build before wrote it.
    mkdir -p "$ext/own-$n"
    serves "$b" LUMORA_UPLOAD_DIR="$ext/own-$n"
    printf 'store %s\nat %s\nplace %s\n' "$(value "$b/data/registry" StoreID)" "$b/data/registry" "$up" \
      >"$up/.lumora-owner"
    serves "$nest/A"
    grep -q 属于另一个安装 "$nest/A/data.log" && fail "$case: the one there first was refused: $(cat "$nest/A/data.log")"
  fi
  a_bytes=$(bytes_of "$nest/A/data")
  mkdir -p "$b/data"
  record_before=$(cat "$up/.lumora-owner" 2>/dev/null || true)
  refused "$b" "上传文件夹 $given" LUMORA_UPLOAD_DIR="$given"
  grep -qF "中的文件夹 $nest/A/data" "$tmp/err" && grep -qF "属于另一个安装" "$tmp/err" ||
    fail "$case: which lies inside which: $(cat "$tmp/err")"
  [ "$(cat "$up/.lumora-owner" 2>/dev/null || true)" = "$record_before" ] || fail "$case: a record was written"
  [ "$(bytes_of "$nest/A/data")" = "$a_bytes" ] || fail "$case: the other installation changed"
  # Then the one there first restarts and backs up its own.
  serves "$nest/A"
  grep -q 属于另一个安装 "$nest/A/data.log" && fail "$case: the one there first was refused: $(cat "$nest/A/data.log")"
  rm -rf "$up" "$ext/first-link" "$ext/own-$n"
  echo "$case: ok"
done

# --- Moved in after, or copied in: an installation started for the first
# time at its new place inside another's recorded upload folder is refused
# before its store records the place, at every start, in one line saying
# that it lies inside the other's folder; moved out again, it serves.
case="moved into another's upload folder"
o="$tmp/O-host" up="$ext/up-host" m="$tmp/M-moved"
mkdir -p "$up"
serves "$o" LUMORA_UPLOAD_DIR="$up"
serves "$m"
mkdir -p "$up/x"
mv "$m" "$up/x/M"
for start in 1 2; do
  refused "$up/x/M" "在文件夹 $up 中，那个文件夹属于另一个安装"
done
cp -a "$up/x/M" "$up/x/C"
rm -f "$up/x/C/data/QuellinBackUp.pid"
refused "$up/x/C" "在文件夹 $up 中，那个文件夹属于另一个安装"
rm -rf "$up/x/C"
mv "$up/x/M" "$m"
serves "$m"
serves "$o" LUMORA_UPLOAD_DIR="$up"
echo "$case: ok"

# --- Only a real store is a store: a note and a picture named registry
# above a data folder and in the upload folder, and a folder named registry
# without a store, are nobody's; a registry that does not read as a store
# beside the store's other files is one.
case="only a real store is a store"
r="$tmp/R-notes"
mkdir -p "$r/p/q"
echo 'my notes' >"$r/p/registry"
cp "$tmp/pic.gif" "$r/registry"
serves "$r/p/q"
mkdir -p "$r/p/q/data/file/n1/registry" "$r/p/q/data/file/n2"
echo 'my notes' >"$r/p/q/data/file/n2/registry"
cp "$tmp/pic.gif" "$r/p/q/data/file/n1/registry/registry"
serves "$r/p/q"
tool "$r/p/q" "$backup_tool" --next-run >"$tmp/out" 2>&1 || ! grep -q 属于另一个安装 "$tmp/out" ||
  fail "$case: --next-run: $(cat "$tmp/out")"
mkdir -p "$r/p/q/data/file/n3"
echo 'garbled' >"$r/p/q/data/file/n3/registry"
: >"$r/p/q/data/file/n3/machine.key"
! tool "$r/p/q" "$backup_tool" --backup "$r/p/q/data/x.tar.zst" >"$tmp/out" 2>&1 &&
  grep -qF "$r/p/q/data/file/n3" "$tmp/out" || fail "$case: a store that cannot say its id: $(cat "$tmp/out")"
echo "$case: ok"

# --- The README's take-over of an upload folder while its owner serves it:
# refused, saying the owner still uses it; with the owner stopped a while
# and its folder still there, the line says that folder goes first; moved
# away and the record deleted, the new one serves it.
case="take-over of a served upload folder"
o="$tmp/O-live" n2="$tmp/N-live" up="$ext/up-live"
mkdir -p "$up" "$n2/data"
serves "$o" LUMORA_UPLOAD_DIR="$up"
LUMORA_UPLOAD_DIR="$up" start_server "$server" "$web" "$o/data"
refused "$n2" "仍在使用它" LUMORA_UPLOAD_DIR="$up"
! grep -qF "请删除" "$tmp/err" || fail "$case: a step while it serves: $(cat "$tmp/err")"
stop_server
touch -d '-10 minutes' "$up/.lumora-owner"
refused "$n2" "须先停止那个安装的Web服务器，再删除或移走它的文件夹 $o/data" LUMORA_UPLOAD_DIR="$up"
grep -qF "请删除 $up/.lumora-owner" "$tmp/err" || fail "$case: the step: $(cat "$tmp/err")"
mv "$o" "$o.2"
rm "$up/.lumora-owner"
serves "$n2" LUMORA_UPLOAD_DIR="$up"
echo "$case: ok"

# --- No record yet: an archive outside both folders that the original's
# schedule names, never written or rotated away since, then the original
# copied and moved: the copy's backups, plain or scheduled, leave the path
# to the original, which backs up there; the copy's own path serves it.
for history in never-written rotated-away; do
  case="an archive with no record yet, $history"
  o="$tmp/O-$history" c="$tmp/C-$history" archive="$arch/O-$history.tar.zst"
  make_original "$o"
  auto "$o" "$archive"
  if [ "$history" = rotated-away ]; then
    tool "$o" "$backup_tool" --backup >"$tmp/out" 2>&1 && [ -f "$archive" ] || fail "$case: $(cat "$tmp/out")"
    rm "$archive"
  fi
  [ ! -e "$archive" ] || fail "$case: the archive is there"
  cp -a "$o" "$c"
  serves "$c"
  mv "$o" "$o.2"
  schedule "$c"
  for run in --backup --auto; do
    ! tool "$c" "$backup_tool" $run >"$tmp/out" 2>&1 || fail "$case: the copy's $run: $(cat "$tmp/out")"
    one_line_refusal "$archive" "the copy's $run"
    grep -qF "本安装复制自的安装" "$tmp/out" && ! grep -qF 删除 "$tmp/out" || fail "$case: $run: $(cat "$tmp/out")"
    [ ! -e "$archive" ] || fail "$case: the copy's $run wrote the original's archive"
  done
  tool "$o.2" "$backup_tool" --backup >"$tmp/out" 2>&1 && grep -q 备份完成 "$tmp/out" && [ -f "$archive" ] ||
    fail "$case: the moved original's backup: $(cat "$tmp/out")"
  # The way out: another archive for the copy.
  tool "$c" "$backup_tool" --backup "$c/data/own-2.tar.zst" >"$tmp/out" 2>&1 && grep -q 备份完成 "$tmp/out" ||
    fail "$case: the copy's own archive: $(cat "$tmp/out")"
  tool "$o.2" "$backup_tool" --backup >"$tmp/out" 2>&1 && grep -q 备份完成 "$tmp/out" ||
    fail "$case: the moved original's backup after: $(cat "$tmp/out")"
  echo "$case: ok"
done

# --- A new installation where a moved one was, with the same outside
# upload folder: that folder stays the moved one's, which serves it from
# where it went; the new one's way out is a folder of its own.
case="a new installation at the moved original's old path"
o="$tmp/O-gone" up="$ext/up-gone"
mkdir -p "$o/data" "$up"
make_original "$o" LUMORA_UPLOAD_DIR="$up"
mv "$o" "$o.2"
before=$(bytes_of "$up")
mkdir -p "$o/data"
refused "$o" "属于另一个安装" LUMORA_UPLOAD_DIR="$up"
grep -qF "$o/data/registry" "$tmp/err" || fail "$case: the refusal: $(cat "$tmp/err")"
[ "$(bytes_of "$up")" = "$before" ] || fail "$case: the new installation changed the folder"
serves "$o.2" LUMORA_UPLOAD_DIR="$up"
grep -q 移到 "$o.2/data.log" || fail "$case: the moved one: $(cat "$o.2/data.log")"
[ -f "$up/$picture" ] || fail "$case: the moved one's picture is not in its folder"
if command -v zstd >/dev/null; then
  members=$(zstd -dc "$o.2/data/own.tar.zst" | tar -t)
  grep -qF "Quellin/file/$picture" <<<"$members" || fail "$case: the moved one's backup lacks its picture: $members"
fi
mkdir -p "$tmp/own-gone"
serves "$o" LUMORA_UPLOAD_DIR="$tmp/own-gone"
[ "$(value "$o/data/registry" StoreID)" != "$(value "$o.2/data/registry" StoreID)" ] || fail "$case: one id"
echo "$case: ok"

# --- Stores side by side (LUMORA_REGISTRY_ROOT), each with its data
# folder: both start and back up; before a first start, a data folder
# DbLinkSetup would take from the store is refused with its way out.
case="stores side by side"
side="$tmp/side"
mkdir -p "$side/stores"
! LUMORA_REGISTRY_ROOT="$side/stores/regA" "$setup_tool" --embedded --folder . --restart no >"$tmp/out" 2>&1 ||
  fail "$case: DbLinkSetup took the stores' folder: $(cat "$tmp/out")"
one_line_refusal "--data" "DbLinkSetup"
for s in A B; do
  mkdir -p "$side/$s"
  export LUMORA_REGISTRY_ROOT="$side/stores/reg$s"
  : >"$side/$s/data.log"
  "$server" --port 0 --data "$side/$s/data" --web "$web" >>"$side/$s/data.log" 2>&1 &
  pid=$!
  while ! grep -q '^Lumora serving' "$side/$s/data.log"; do
    kill -0 "$pid" 2>/dev/null || fail "$case: $s did not start: $(cat "$side/$s/data.log")"
    sleep 0.05
  done
  stop_server
  (cd "$side/$s" && "$backup_tool" --backup "$side/$s/data/own.tar.zst") >"$tmp/out" 2>&1 && grep -q 备份完成 "$tmp/out" ||
    fail "$case: $s's backup: $(cat "$tmp/out")"
  "$setup_tool" --embedded --folder . --restart no >"$tmp/out" 2>&1 || fail "$case: $s's DbLinkSetup: $(cat "$tmp/out")"
  [ "$(value "$side/stores/reg$s" syspath)" = "$side/$s/data" ] || fail "$case: $s's syspath"
  unset LUMORA_REGISTRY_ROOT
done
echo "$case: ok"

# --- The way out of an outside embedded folder refused to a copy, followed
# in full: the original's hosts stopped, its databases copied into the
# copy's data folder, DbLinkSetup --folder .: the copy serves the data it
# was copied with, and the original its own.
case="an outside embedded folder's way out"
o="$tmp/O-embedded" c="$tmp/C-embedded" dbs="$ext/O-embedded-db"
mkdir -p "$o/data" "$dbs"
serves "$o"
tool "$o" "$setup_tool" --embedded --folder "$dbs" --production --restart no >"$tmp/out" 2>&1 ||
  fail "$case: --folder: $(cat "$tmp/out")"
serves "$o"
pictures=$(sqlite3 "$dbs/LumoraOA.db" 'SELECT COUNT(*) FROM OA_PictureUpload')
start_server "$server" "$web" "$o/data"
cp -a "$o" "$c"
refused "$c" "嵌入式数据库的文件夹 $dbs"
grep -qF "请先停止使用它们的Web服务器" "$tmp/err" && grep -qF "DbLinkSetup --embedded --folder ." "$tmp/err" ||
  fail "$case: the advice: $(cat "$tmp/err")"
stop_server
before=$(bytes_of "$dbs")
cp -a "$dbs"/*.db* "$c/data/"
tool "$c" "$setup_tool" --embedded --folder . --production --restart no >"$tmp/out" 2>&1 ||
  fail "$case: DbLinkSetup --folder .: $(cat "$tmp/out")"
serves "$c"
[ "$(sqlite3 "$c/data/LumoraOA.db" 'SELECT COUNT(*) FROM OA_PictureUpload')" = $((pictures + 1)) ] ||
  fail "$case: the copy does not serve the data it was copied with"
[ "$(bytes_of "$dbs")" = "$before" ] || fail "$case: the copy changed the original's databases"
serves "$o"
echo "$case: ok"

# --- Each of the backup tool's files in the data folder with another hard
# link (a log followed from a log folder): nothing refuses; the first
# program to see it says once which file it is.
case="a shared file"
o="$tmp/O-shared"
make_original "$o"
auto "$o" "$arch/O-shared.tar.zst"
mkdir -p "$tmp/logs"
for f in sysconfig.xml QuellinBackUp.state QuellinBackUp.log QuellinBackUp.pid; do
  case="a shared file: $f"
  [ -f "$o/data/$f" ] || : >"$o/data/$f"
  ln "$o/data/$f" "$tmp/logs/$f"
  serves "$o"
  [ "$(grep -c "文件 $o/data/$f 还有 1 个别的硬链接" "$o/data.log")" = 1 ] || fail "$case: the host: $(cat "$o/data.log")"
  tool "$o" "$backup_tool" --backup >"$tmp/out" 2>&1 && grep -q 备份完成 "$tmp/out" && ! grep -q 硬链接 "$tmp/out" ||
    fail "$case: the backup: $(cat "$tmp/out")"
  tool "$o" "$setup_tool" --embedded --folder . --restart no >"$tmp/out" 2>&1 && ! grep -q 硬链接 "$tmp/out" ||
    fail "$case: DbLinkSetup: $(cat "$tmp/out")"
  rm "$tmp/logs/$f"
  tool "$o" "$backup_tool" --backup >"$tmp/out" 2>&1 && ! grep -q 硬链接 "$tmp/out" || fail "$case: $(cat "$tmp/out")"
  # Made again once that was seen gone, it is said again, by the tool.
  ln "$o/data/$f" "$tmp/logs/$f"
  tool "$o" "$backup_tool" --backup >"$tmp/out" 2>&1 && grep -qF "文件 $o/data/$f 还有 1 个别的硬链接" "$tmp/out" ||
    fail "$case: the tool: $(cat "$tmp/out")"
  rm "$tmp/logs/$f"
  echo "$case: ok"
done

# --- An installation given another's data folder: refused at its first
# start before its syspath is written; a store whose syspath an earlier
# build wrote there runs no backup, restore or schedule, and writes nothing
# there (no lock, no log line).
case="another's data folder as syspath"
o="$tmp/O-sys" b="$tmp/B-sys"
make_original "$o"
mkdir -p "$b/registry" "$ext/up-sys" "$ext/db-sys"
# Its own store, upload folder and databases: only the data folder is the
# other's.
printf '%s\t%s\n' "${key}ConnectString" "driver={sqlite};server=$ext/db-sys;database=LumoraOA;uid=;pwd=" \
  >"$b/registry/registry"
refused "$o" "系统文件夹（syspath） $o/data" LUMORA_REGISTRY_ROOT="$b/registry" LUMORA_UPLOAD_DIR="$ext/up-sys"
printf '%s\t%s\n' "${key}syspath" "$o/data" "${key}StoreID" "0123456789abcdef0123456789abcdef" >"$b/registry/registry"
touch "$tmp/mark"
for run in "--backup $b/x.tar.zst" "--restore $ext/O.tar.zst --yes" "--auto $b/x.tar.zst" --next-run; do
  # shellcheck disable=SC2086
  ! (cd "$b" && LUMORA_REGISTRY_ROOT="$b/registry" "$backup_tool" $run) >"$tmp/out" 2>&1 ||
    fail "$case: $run: $(cat "$tmp/out")"
  one_line_refusal "$o/data" "$run"
done
[ -z "$(find "$o/data" -newer "$tmp/mark" -print)" ] || fail "$case: written there: $(find "$o/data" -newer "$tmp/mark")"
# The way out: a data folder of its own.
rm -rf "$b"
serves "$b"
echo "$case: ok"

echo "owned places: ok"
