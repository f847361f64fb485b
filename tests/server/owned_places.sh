#!/usr/bin/env bash
# A place is its owner's by the record at the place. For each place whose
# owner a history can change (the upload folder a link out of the folder
# or one LUMORA_UPLOAD_DIR, an archive outside, the whole data folder
# hard-linked, another installation's data or upload folder, an archive
# beside the folder) and each history (a copy refused and then its
# original moved; a hard-linked copy beside the stopped or running
# original, then removed; an installation that is no copy pointed at
# another's places; a move), every actor that writes there (host start,
# backup, restore, --auto, DbLinkSetup) leaves the other installation's
# files byte for byte the same, or refuses in one line whose way out,
# followed, ends in an installation serving its own data.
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
mkdir -p "$ext"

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
  # One that serves is stopped and fails the case.
  while kill -0 "$p" 2>/dev/null && ! grep -q '^Lumora serving' "$tmp/out"; do sleep 0.05; done
  if grep -q '^Lumora serving' "$tmp/out"; then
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
tool "$o" "$backup_tool" --backup "$ext/O-archive.tar.zst" >"$tmp/out" 2>&1 || fail "$case: $(cat "$tmp/out")"
auto "$o" "$ext/O-archive.tar.zst"
# Its backup log a link out of its folder: the copy's runs never write it.
mv "$o/data/QuellinBackUp.log" "$ext/O-archive.log"
ln -s "$ext/O-archive.log" "$o/data/QuellinBackUp.log"
cp -a "$o" "$c"
log_before=$(md5sum <"$ext/O-archive.log")
serves "$c"
[ "$(md5sum <"$ext/O-archive.log")" = "$log_before" ] && [ ! -L "$c/data/QuellinBackUp.log" ] ||
  fail "$case: the copy wrote the original's log"
# The copy knows its original by id as well as by path.
[ "$(value "$c/data/registry" CopyOfID)" = "$(value "$o/data/registry" StoreID)" ] &&
  [ "$(value "$c/data/registry" CopyOf)" = "$o/data/registry" ] || fail "$case: the copy's record of its original"
mv "$o" "$o.2"
before=$(print_of "$ext")
! tool "$c" "$backup_tool" --backup "$ext/O-archive.tar.zst" >"$tmp/out" 2>&1 || fail "$case: the copy's backup: $(cat "$tmp/out")"
grep -qF "属于另一个安装" "$tmp/out" && grep -qF "删除原来的备份文件" "$tmp/out" ||
  fail "$case: the copy's backup: $(cat "$tmp/out")"
[ "$(print_of "$ext")" = "$before" ] || fail "$case: the copy wrote the original's archive"
tool "$o.2" "$backup_tool" --backup "$ext/O-archive.tar.zst" >"$tmp/out" 2>&1 && grep -q 备份完成 "$tmp/out" ||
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
# databases, started at once: one serves it, the other is refused in one
# line, and its way out (its data folder's databases) serves.
case="two first starts at once"
mkdir -p "$ext/pair"
for d in "$tmp/P1" "$tmp/P2"; do
  serves "$d"
  tool "$d" "$setup_tool" --embedded --folder "$ext/pair" --production --restart no >"$tmp/out" 2>&1 ||
    fail "$case: --folder: $(cat "$tmp/out")"
done
for d in "$tmp/P1" "$tmp/P2"; do
  LUMORA_REGISTRY_ROOT="$d/data/registry" "$server" --port 0 --data "$d/data" --web "$web" >"$d.out" 2>"$d.err" &
  echo $! >"$d.pid"
done
for d in "$tmp/P1" "$tmp/P2"; do
  while kill -0 "$(cat "$d.pid")" 2>/dev/null && ! grep -q '^Lumora serving' "$d.out"; do sleep 0.05; done
done
served=0 refused_one=""
for d in "$tmp/P1" "$tmp/P2"; do
  if grep -q '^Lumora serving' "$d.out"; then
    served=$((served + 1))
    kill "$(cat "$d.pid")"
  else
    refused_one="$d"
  fi
done
for d in "$tmp/P1" "$tmp/P2"; do wait "$(cat "$d.pid")" 2>/dev/null || true; done
[ "$served" = 1 ] && [ "$(wc -l <"$refused_one.err")" = 1 ] && grep -qF "嵌入式数据库的文件夹 $ext/pair" "$refused_one.err" ||
  fail "$case: $served served: $(cat "$tmp"/P?.err)"
tool "$refused_one" "$setup_tool" --embedded --folder . --production --restart no >"$tmp/out" 2>&1 ||
  fail "$case: the way out: $(cat "$tmp/out")"
serves "$refused_one"
echo "$case: ok"
echo "owned places: ok"
