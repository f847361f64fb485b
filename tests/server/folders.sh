#!/usr/bin/env bash
# An installation is its registry store and its data folder. For each way a
# folder comes to be where it is (a copy started beside its original, a
# copy of a stopped original, a move, a folder restored in place, a copy
# switched to its other database, a preparation of a copy, a store of the
# earlier version), the installation starts, a signed-in change lands in
# its own database and upload folder, a backup packs its own data, a
# restore writes only its own, and --auto keeps its own schedule: the
# original never changes, nothing is written outside the folder, nothing is
# made at an old place, and a restarted installation keeps its id.
# Usage: folders.sh <lumora-server> <web folder> <QuellinBackUp> <DbLinkSetup>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
abs() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
server=$(abs "$1") web=$(abs "$2") backup_tool=$(abs "$3") setup_tool=$(abs "$4")
tmp="$(mktemp -d)"
services=()
cleanup() {
  stop_server
  [ -z "${a_pid:-}" ] || kill "$a_pid" 2>/dev/null || true
  for s in "${services[@]}"; do kill "$s" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
unset LUMORA_REGISTRY_ROOT LUMORA_UPLOAD_DIR
export LUMORA_SA_PASSWORD=Fo_test1 LUMORA_SAMPLE_PASSWORD=Fo_test1
command -v sqlite3 >/dev/null || { echo "skipped: no sqlite3"; exit 77; }
printf 'GIF89a\001\000\001\000\200\000\000pic' >"$tmp/pic.gif"

key='HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\'
value() {  # store name
  awk -F '\t' -v k="$2" 'tolower($1) == tolower(ENVIRON["key"] k) { print $2 }' "$1/registry" | sed 's/\\\\/\\/g'
}
export key
mark_of() { sqlite3 "$1" "SELECT StoreID FROM OA_StoreMark" 2>/dev/null || true; }
pictures_in() { sqlite3 "$1" "SELECT COUNT(*) FROM OA_PictureUpload"; }
# What the original holds, to be the same at the end: its store, its
# databases' marks and rows, and every file but the databases' own.
fingerprint() {  # folder
  {
    cat "$1/data/registry/registry"
    for db in "$1"/data/*.db; do echo "$db $(mark_of "$db") $(pictures_in "$db")"; done
    (cd "$1" && find . -path ./data/registry -prune -o -type f ! -name '*.db*' ! -name '*.log' -print | sort |
      xargs -r md5sum)
  } 2>/dev/null
}
tool() {  # folder tool args...: the tool as the README runs it, from the folder
  local dir="$1" bin="$2"
  shift 2
  (cd "$dir" && "$bin" "$@")
}

# service_of FOLDER: the backup service --auto started there, once its pid
# file is written (the detached service writes it as it starts).
service_of() {
  local pid_file="$1/data/QuellinBackUp.pid" service
  for _ in $(seq 1 1200); do
    service=$(cat "$pid_file" 2>/dev/null || true)
    [ -n "$service" ] && { echo "$service"; return 0; }
    sleep 0.05
  done
  return 1
}

start() {  # folder [args]: its server, from its own data folder
  local dir="$1"
  shift
  mkdir -p "$dir"
  start_server "$server" "$web" "$dir/data" "$@"
}
sign_in() {
  jar="$tmp/jar"
  rm -f "$jar"
  curl -s -o /dev/null -c "$jar" "$base/login.asp"
  local code
  code=$(curl -s -o /dev/null -w '%{http_code}' -b "$jar" -c "$jar" \
    --data "UserName=sa&password=$LUMORA_SA_PASSWORD" "$base/loginverify.asp")
  [ "$code" = 302 ] || fail "$case: sa could not sign in ($code)"
}
# A change: a picture through the editor's receiver, its file and its row.
change() {
  picture=$(curl -s -b "$jar" -F "file1=@$tmp/pic.gif;type=image/gif" "$base/upfile.asp" |
    grep -o 'ContentPicture.value += "\*[^"]*"' | sed 's/.*\*//; s/"$//')
  [ -n "$picture" ] || fail "$case: the change was not stored"
}

# The columns, on the installation in `dir` whose server serves (database
# file `db`), beside the original in `orig`.
check_installation() {
  local id
  id=$(value "$dir/data/registry" StoreID)
  [ -n "$id" ] || fail "$case: the store has no StoreID"
  [ "$(mark_of "$db")" = "$id" ] || fail "$case: the database is marked $(mark_of "$db"), not $id"
  sign_in
  change
  [ -f "$dir/data/file/$picture" ] || fail "$case: the change's file is not in its own upload folder"
  [ "$(sqlite3 "$db" "SELECT COUNT(*) FROM OA_PictureUpload WHERE PictureName = '$picture' COLLATE BINARY")" = 1 ] ||
    fail "$case: the change is not in its own database"
  # The backup: its own databases and files, at its own default path.
  tool "$dir" "$backup_tool" --backup >"$tmp/out" 2>&1 || fail "$case: the backup failed: $(cat "$tmp/out")"
  grep -q 备份完成 "$tmp/out" || fail "$case: the backup did not finish: $(cat "$tmp/out")"
  local archive
  archive=$(value "$dir/data/registry" SysBackUp)
  [ "$archive" = "${shared_archive:-$dir/data/archives/mine.tar.zst}" ] ||
    fail "$case: the archive path is $archive"
  [ -f "$archive" ] || fail "$case: no archive at its path"
  zstd -dc "$archive" | tar -tf - >"$tmp/members"
  grep -qxF "data/Quellin/file/$picture" "$tmp/members" || fail "$case: the archive lacks its own file $picture: $(head "$tmp/members")"
  # The restore: its own databases, its hosts told, its id kept.
  tool "$dir" "$backup_tool" --restore "$archive" --yes >"$tmp/out" 2>&1 ||
    fail "$case: the restore failed: $(cat "$tmp/out")"
  grep -q 系统成功还原 "$tmp/out" || fail "$case: the restore did not finish: $(cat "$tmp/out")"
  [ "$(value "$dir/data/registry" StoreID)" = "$id" ] || fail "$case: the restore changed the StoreID"
  [ "$(mark_of "$db")" = "$id" ] || fail "$case: the restored database is marked $(mark_of "$db"), not $id"
  # The schedule and the service: its own.
  touch -d '2001-01-01' "$dir/data/sysconfig.xml"
  tool "$dir" "$backup_tool" --auto >"$tmp/out" 2>&1 || fail "$case: --auto failed: $(cat "$tmp/out")"
  [ "$dir/data/sysconfig.xml" -nt "$tmp/pic.gif" ] || fail "$case: the schedule was not saved in its own folder"
  local service
  service=$(service_of "$dir") || fail "$case: no service of its own started"
  services+=("$service")
  [ -z "${orig_service:-}" ] || [ "$service" != "$orig_service" ] || fail "$case: --auto reached the original's service"
  stop_server
  start "$dir"
  [ "$(value "$dir/data/registry" StoreID)" = "$id" ] || fail "$case: a restart changed the StoreID"
  grep -q '副本' "$dir/data.log" && fail "$case: a restart took the folder as a copy again"
  stop_server
}

# An original: a production database and a sample one, the sample served,
# with a schedule and a running service of its own.
make_original() {  # folder
  start "$1"
  stop_server
  tool "$1" "$setup_tool" --embedded --sample --restart no >/dev/null 2>&1 || fail "the original could not switch"
  start "$1"
  mkdir -p "$1/data/archives"
  # A daily run at two without an end: a schedule with a next run.
  printf '%s' '<schedule Occurrence="0" Occurs_DailyNum="1" Freq_Once_Hr="2" Duration_Start_Year="2000"' \
    ' Duration_Start_Month="1" Duration_Start_Day="1" Duration_End_Option="1"/>' >"$1/data/sysconfig.xml"
  tool "$1" "$backup_tool" --auto "$1/data/archives/mine.tar.zst" >/dev/null 2>&1 || fail "the original's --auto failed"
  orig_service=$(service_of "$1") || fail "the original's service did not start"
  services+=("$orig_service")
  stop_server
}

copy_said() {
  grep -q "本安装的文件夹 $1 是 $2 的副本" "$3" || fail "$case: the start did not say it took the folder as a copy: $(cat "$3")"
}

# The original at A, stopped.
make_original "$tmp/A"
orig_id=$(value "$tmp/A/data/registry" StoreID)
[ -n "$orig_id" ] || fail "the original has no StoreID"

for case in copy-beside-the-original copy-of-a-stopped-original move restored-in-place \
  copy-switched-to-production prepare-only-on-a-copy earlier-version; do
  dir="$tmp/$case" db="$dir/data/LumoraOASample.db" shared_archive=""
  case "$case" in
    copy-beside-the-original | copy-of-a-stopped-original | copy-switched-to-production | prepare-only-on-a-copy)
      cp -a "$tmp/A" "$dir"
      before=$(fingerprint "$tmp/A")
      if [ "$case" = copy-beside-the-original ]; then
        start "$tmp/A"
        a_pid=$pid a_base=$base
        pid=""
      fi
      # A copy whose archive path lies outside its folder shares it, and says so.
      shared_archive=""
      if [ "$case" = copy-of-a-stopped-original ]; then
        shared_archive="$tmp/shared.tar.zst"
        awk -F '\t' -v OFS='\t' -v p="$shared_archive" \
          'tolower($1) == tolower(ENVIRON["key"] "SysBackUp") { $2 = p } { print }' \
          "$dir/data/registry/registry" >"$tmp/reg"
        cp "$tmp/reg" "$dir/data/registry/registry"
      fi
      if [ "$case" = copy-switched-to-production ]; then
        tool "$dir" "$setup_tool" --embedded --production --restart no >"$tmp/out" 2>&1 ||
          fail "$case: the switch failed: $(cat "$tmp/out")"
        copy_said "$dir/data" "$tmp/A/data" "$tmp/out"
        db="$dir/data/LumoraOA.db"
      fi
      if [ "$case" = prepare-only-on-a-copy ]; then
        LUMORA_REGISTRY_ROOT="$dir/data/registry" "$server" --data "$dir/data" --web "$web" --prepare-only \
          >"$tmp/out" 2>&1 || fail "$case: the preparation failed: $(cat "$tmp/out")"
        copy_said "$dir/data" "$tmp/A/data" "$tmp/out"
        [ "$(fingerprint "$tmp/A")" = "$before" ] || fail "$case: the preparation changed the original"
      fi
      start "$dir"
      [ "$case" = copy-beside-the-original ] || [ "$case" = copy-of-a-stopped-original ] ||
        ! grep -q '副本' "$dir/data.log" || fail "$case: the folder was taken as a copy twice"
      [ "$case" = copy-switched-to-production ] || [ "$case" = prepare-only-on-a-copy ] ||
        copy_said "$dir/data" "$tmp/A/data" "$dir/data.log"
      if [ -n "$shared_archive" ]; then
        grep -q "备份文件路径 $shared_archive 在本安装的文件夹 $dir/data 之外" "$dir/data.log" ||
          fail "$case: the start did not name the shared archive path: $(cat "$dir/data.log")"
      fi
      new_id=$(value "$dir/data/registry" StoreID)
      [ -n "$new_id" ] && [ "$new_id" != "$orig_id" ] || fail "$case: the copy kept the original's StoreID"
      # Every embedded database of the copy is its own, served or not.
      for f in "$dir"/data/LumoraOA.db "$dir"/data/LumoraOASample.db; do
        [ "$(mark_of "$f")" = "$new_id" ] || fail "$case: $f is marked $(mark_of "$f"), not the copy's $new_id"
      done
      [ "$(value "$dir/data/registry" syspath)" = "$dir/data" ] || fail "$case: syspath stayed $(value "$dir/data/registry" syspath)"
      check_installation
      if [ -n "${a_pid:-}" ]; then
        pid=$a_pid
        stop_server
        a_pid=""
      fi
      ;;
    move)
      cp -a "$tmp/A" "$tmp/M"
      start "$tmp/M"
      stop_server
      moved_id=$(value "$tmp/M/data/registry" StoreID)
      mv "$tmp/M" "$dir"
      before=$(fingerprint "$tmp/A")
      start "$dir"
      grep -q "从 $tmp/M/data 移到 $dir/data" "$dir/data.log" || fail "$case: the start did not say the folder moved"
      [ "$(value "$dir/data/registry" StoreID)" = "$moved_id" ] || fail "$case: the moved installation took a new id"
      check_installation
      [ ! -e "$tmp/M" ] || fail "$case: something was made at the old place: $(find "$tmp/M" | head -3)"
      ;;
    restored-in-place)
      cp -a "$tmp/A" "$dir"
      start "$dir"
      stop_server
      r_id=$(value "$dir/data/registry" StoreID)
      # The folder back from a file-system copy: the same path, new inodes.
      cp -a "$dir/data" "$dir/data.saved"
      rm -rf "$dir/data"
      mv "$dir/data.saved" "$dir/data"
      before=$(fingerprint "$tmp/A")
      start "$dir"
      ! grep -q '副本\|移到' "$dir/data.log" || fail "$case: a folder at its place was taken as moved or copied"
      [ "$(value "$dir/data/registry" StoreID)" = "$r_id" ] || fail "$case: the restored folder took a new id"
      check_installation
      ;;
    earlier-version)
      cp -a "$tmp/A" "$dir"
      start "$dir"
      stop_server
      # The store as the earlier version left it: no StoreID, no place, the
      # connection text in the clear with its absolute folder, no marks.
      grep -viF -e "${key}StoreID" -e "${key}StorePlace" -e "${key}ConnectString" "$dir/data/registry/registry" \
        >"$tmp/reg" || true
      printf '%s\t%s\n' "${key}ConnectString" \
        "driver={sqlite};server=$dir/data;database=LumoraOASample;uid=;pwd=" >>"$tmp/reg"
      cp "$tmp/reg" "$dir/data/registry/registry"
      for f in "$dir"/data/*.db; do sqlite3 "$f" "DELETE FROM OA_StoreMark"; done
      before=$(fingerprint "$tmp/A")
      start "$dir"
      check_installation
      ;;
  esac
  [ "$(fingerprint "$tmp/A")" = "$before" ] || fail "$case: the original changed"
  kill -0 "$orig_service" 2>/dev/null || fail "$case: the original's service ended"
  echo "$case: ok"
done
echo "folders: ok"
