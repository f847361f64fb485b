#!/usr/bin/env bash
# An installation is its registry store and its data folder. For each way a
# folder comes to be where it is (a copy started beside its original, a
# copy of a stopped original, a move, a folder restored in place, a copy
# switched to its other database, a preparation of a copy, a store of the
# earlier version), the installation starts, a signed-in change lands in
# its own database and upload folder, a backup packs its own data, a
# restore writes only its own, and --auto keeps its own schedule: the
# original never changes, nothing is written outside the folder, nothing is
# made at an old place, and a restarted installation keeps its id. Then, by
# where the original's places really lie (all inside; the upload folder a
# link to another file system; LUMORA_UPLOAD_DIR outside; the archive
# outside; the embedded databases in an outside --folder), a copy (beside
# it running, or of it stopped) and a copy whose original then moved
# before either started: the copy starts, backs up, restores, sweeps with
# a short unlisted time and schedules, and the original's files and
# outside places stay byte for byte the same, or the copy is refused in
# one line that names the place and the way out, which followed works.
# Usage: folders.sh <lumora-server> <web folder> <QuellinBackUp> <DbLinkSetup>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
server=$(abs "$1") web=$(abs "$2") backup_tool=$(abs "$3") setup_tool=$(abs "$4")
tmp="$(mktemp -d)"
services=()
cleanup() {
  stop_server
  [ -z "${a_pid:-}" ] || kill "$a_pid" 2>/dev/null || true
  for s in "${services[@]}"; do kill "$s" 2>/dev/null || true; done
  rm -rf "$tmp"
  [ -z "${ext:-}" ] || rm -rf "$ext"
}
trap cleanup EXIT
unset LUMORA_REGISTRY_ROOT LUMORA_UPLOAD_DIR
export LUMORA_SA_PASSWORD=Fo_test1 LUMORA_SAMPLE_PASSWORD=Fo_test1
command -v sqlite3 >/dev/null || { echo "skipped: no sqlite3"; exit 77; }
printf 'GIF89a\001\000\001\000\200\000\000pic' >"$tmp/pic.gif"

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

# The columns, on the installation in `dir` whose server serves (database
# file `db`), beside the original in `orig`.
check_installation() {
  local id
  id=$(value "$dir/data/registry" StoreID)
  [ -n "$id" ] || fail "$case: the store has no StoreID"
  [ "$(mark_of "$db")" = "$id" ] || fail "$case: the database is marked $(mark_of "$db"), not $id"
  sa_sign_in
  store_picture
  [ -f "$dir/data/file/$picture" ] || fail "$case: the change's file is not in its own upload folder"
  [ "$(sqlite3 "$db" "SELECT COUNT(*) FROM OA_PictureUpload WHERE PictureName = '$picture' COLLATE BINARY")" = 1 ] ||
    fail "$case: the change is not in its own database"
  # The backup: its own databases and files, at its own default path.
  tool "$dir" "$backup_tool" --backup >"$tmp/out" 2>&1 || fail "$case: the backup failed: $(cat "$tmp/out")"
  grep -q 备份完成 "$tmp/out" || fail "$case: the backup did not finish: $(cat "$tmp/out")"
  local archive
  archive=$(value "$dir/data/registry" SysBackUp)
  [ "$archive" = "$dir/data/archives/mine.tar.zst" ] ||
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
  dir="$tmp/$case" db="$dir/data/LumoraOASample.db"
  case "$case" in
    copy-beside-the-original | copy-of-a-stopped-original | copy-switched-to-production | prepare-only-on-a-copy)
      cp -a "$tmp/A" "$dir"
      before=$(fingerprint "$tmp/A")
      if [ "$case" = copy-beside-the-original ]; then
        start "$tmp/A"
        a_pid=$pid a_base=$base
        pid=""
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
      # Nor a record at the upload folder, which names a store's id.
      rm -f "$dir/data/file/.lumora-owner"
      before=$(fingerprint "$tmp/A")
      start "$dir"
      check_installation
      ;;
  esac
  [ "$(fingerprint "$tmp/A")" = "$before" ] || fail "$case: the original changed"
  kill -0 "$orig_service" 2>/dev/null || fail "$case: the original's service ended"
  echo "$case: ok"
done
stop_server

# --- Where each place really lies. Another file system where the machine
# has one at hand; the judgement is by the path links lead to either way.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then ext="$(mktemp -d /dev/shm/lumora-folders.XXXXXX)"; else
  ext="$tmp/ext"
  mkdir -p "$ext"
fi
updir=""  # LUMORA_UPLOAD_DIR of a layout's servers; a copy runs with its original's
# with_uploads COMMAND...: the command with LUMORA_UPLOAD_DIR=$updir, or
# without it when the layout names none (an empty one names no folder).
with_uploads() { if [ -n "$updir" ]; then LUMORA_UPLOAD_DIR="$updir" "$@"; else "$@"; fi; }
schedule='<schedule Occurrence="0" Occurs_DailyNum="1" Freq_Once_Hr="2" Duration_Start_Year="2000" Duration_Start_Month="1" Duration_Start_Day="1" Duration_End_Option="1"/>'
db_of() {  # layout folder: the database its server serves
  if [ "$1" = folder ]; then echo "$ext/folder/db/LumoraOA.db"; else echo "$2/data/LumoraOA.db"; fi
}
# Every file below a folder but the databases' own, with each database's
# mark and pictures.
place_print() {
  {
    find "$1" -name '*.db' | sort | while read -r f; do echo "$f $(mark_of "$f") $(pictures_in "$f")"; done
    (cd "$1" && find . -type f ! -name '*.db*' ! -name '*.log' -print | sort | xargs -r md5sum)
  } 2>/dev/null
}
# The original at `o` with the layout's place outside, stopped: a picture
# no record lists yet (which a copy's sweep two days on would remove), a
# schedule, an archive of its own.
make_layout() {  # layout folder
  local layout="$1" o="$2"
  mkdir -p "$o/data"
  case "$layout" in
    link) mkdir -p "$ext/link/up" && ln -s "$ext/link/up" "$o/data/file" ;;
    upload-dir) mkdir -p "$ext/upload-dir/up" ;;
  esac
  with_uploads start "$o"
  if [ "$layout" = folder ]; then
    stop_server
    tool "$o" "$setup_tool" --embedded --folder "$ext/folder/db" --production --restart no >"$tmp/out" 2>&1 ||
      fail "$layout: the original's --folder: $(cat "$tmp/out")"
    with_uploads start "$o"
  fi
  sa_sign_in
  store_picture
  printf '%s' "$schedule" >"$o/data/sysconfig.xml"
  if [ "$layout" = archive ]; then
    mkdir -p "$ext/archive"
    tool "$o" "$backup_tool" --auto "$ext/archive/O-auto.tar.zst" >/dev/null 2>&1 || fail "$layout: --auto"
    # Its service, not this test's subject, goes before the folder is copied.
    kill "$(service_of "$o")"
    tool "$o" "$backup_tool" --backup >"$tmp/out" 2>&1 || fail "$layout: the original's backup: $(cat "$tmp/out")"
  else
    tool "$o" "$backup_tool" --backup "$o/data/mine.tar.zst" >"$tmp/out" 2>&1 ||
      fail "$layout: the original's backup: $(cat "$tmp/out")"
  fi
  stop_server
}
print_of() { echo "$(fingerprint "$1")$(place_print "$ext")"; }
# refused_start folder text advice: its start refused in one line on
# standard error, status 1, naming the place and the way out.
refused_start() {
  local dir="$1" status=0
  with_uploads env LUMORA_TEST_CLOCK_SHIFT_FILE="$two_days" LUMORA_REGISTRY_ROOT="$dir/data/registry" \
    "$server" --port 0 --data "$dir/data" --web "$web" >"$tmp/out" 2>"$tmp/err" || status=$?
  [ "$status" = 1 ] || fail "$case: the copy started (status $status): $(cat "$tmp/out" "$tmp/err")"
  [ "$(wc -l <"$tmp/err")" = 1 ] || fail "$case: not one line: $(cat "$tmp/err")"
  grep -qF "$2" "$tmp/err" && grep -qF "$3" "$tmp/err" || fail "$case: the refusal: $(cat "$tmp/err")"
}
# Its backup, restore and schedule refused, saying so.
tools_refused() {  # folder text
  local dir="$1"
  for run in "--backup" "--restore $dir/data/mine.tar.zst --yes" "--auto"; do
    # shellcheck disable=SC2086
    ! tool "$dir" "$backup_tool" $run >"$tmp/out" 2>&1 || fail "$case: $run on the copy: $(cat "$tmp/out")"
    grep -qF "$2" "$tmp/out" || fail "$case: $run on the copy: $(cat "$tmp/out")"
    ! grep -q '备份完成\|系统成功还原' "$tmp/out" || fail "$case: $run said done: $(cat "$tmp/out")"
  done
}
# The copy serves, takes a change into its own upload folder and backs up
# and restores its own.
serves_its_own() {  # folder uploads
  local dir="$1"
  sa_sign_in
  store_picture
  [ -f "$2/$picture" ] || fail "$case: the change's file is not in $2"
  tool "$dir" "$backup_tool" --backup "$dir/data/own.tar.zst" >"$tmp/out" 2>&1 && grep -q 备份完成 "$tmp/out" ||
    fail "$case: its own backup: $(cat "$tmp/out")"
  tool "$dir" "$backup_tool" --restore "$dir/data/own.tar.zst" --yes >"$tmp/out" 2>&1 && grep -q 系统成功还原 "$tmp/out" ||
    fail "$case: its own restore: $(cat "$tmp/out")"
}
refusal_of() {  # layout: what the copy's refusal names, and the way out
  case "$1" in
    link | upload-dir) echo "上传文件夹|LUMORA_UPLOAD_DIR" ;;
    folder) echo "嵌入式数据库的文件夹|DbLinkSetup --embedded --folder ." ;;
  esac
}
twin_said="它与本安装的注册表存储编号相同"
# A copy's clock runs two days on: its sweep at its start removes every
# picture that no record lists.
two_days="$tmp/two-days"
echo 172800 >"$two_days"

for layout in inside link upload-dir archive folder; do
  o="$tmp/O-$layout"
  updir=""
  [ "$layout" = upload-dir ] && updir="$ext/upload-dir/up"
  make_layout "$layout" "$o"
  o_id=$(value "$o/data/registry" StoreID)
  for kind in copy-beside-the-running-original copy-of-the-stopped-original copy-then-the-original-moved; do
    case="$layout, $kind"
    c="$tmp/C-$layout-$kind"
    cp -a "$o" "$c"
    a_pid=""
    if [ "$kind" = copy-then-the-original-moved ]; then
      mv "$o" "$o.moved"
      o="$o.moved"
    fi
    # The copy of a moved original whose upload folder LUMORA_UPLOAD_DIR
    # names starts first; in every other pair the original does.
    copy_first=""
    [ "$kind" = copy-then-the-original-moved ] && [ "$layout" = upload-dir ] && copy_first=yes
    if [ "$kind" != copy-of-the-stopped-original ] && [ -z "$copy_first" ]; then
      with_uploads start "$o"
      a_pid=$pid a_base=$base
      pid=""
    fi
    before=$(print_of "$o")
    IFS='|' read -r text advice <<<"$(refusal_of "$layout")"
    [ "$kind" != copy-then-the-original-moved ] || text="$twin_said"
    case "$layout" in
      inside)
        # Nothing shared: it goes on as an installation of its own, and a
        # copy and its moved original both go on.
        LUMORA_TEST_CLOCK_SHIFT_FILE="$two_days" start "$c"
        serves_its_own "$c" "$c/data/file"
        id=$(value "$c/data/registry" StoreID)
        if [ "$kind" = copy-then-the-original-moved ]; then
          [ "$id" = "$o_id" ] || fail "$case: the copy of a moved original took a new id with nothing shared"
          base=$a_base sa_sign_in  # the moved original serves beside it
        else
          [ "$id" != "$o_id" ] || fail "$case: the copy kept the original's id"
        fi
        stop_server
        ;;
      archive)
        # The copy starts; its backup and schedule refuse the original's
        # archive, which it never writes, and its schedule starts empty.
        [ "$kind" = copy-then-the-original-moved ] && {
          tool "$o" "$backup_tool" --backup >"$tmp/out" 2>&1 || fail "$case: the moved original's backup: $(cat "$tmp/out")"
          before=$(print_of "$o")
        }
        LUMORA_TEST_CLOCK_SHIFT_FILE="$two_days" start "$c"
        if [ "$kind" != copy-then-the-original-moved ]; then
          grep -q "本安装的备份时间调度已清空" "$c/data.log" || fail "$case: the start: $(cat "$c/data.log")"
          ! tool "$c" "$backup_tool" --next-run >/dev/null 2>&1 || fail "$case: the copy kept the original's schedule"
          text="属于另一个安装"
        fi
        ! tool "$c" "$backup_tool" --backup >"$tmp/out" 2>&1 || fail "$case: the copy's backup: $(cat "$tmp/out")"
        grep -qF "备份文件 $ext/archive/O-auto.tar.zst" "$tmp/out" && grep -qF "$text" "$tmp/out" ||
          fail "$case: the copy's backup: $(cat "$tmp/out")"
        printf '%s' "$schedule" >"$c/data/sysconfig.xml"
        ! tool "$c" "$backup_tool" --auto >"$tmp/out" 2>&1 && grep -qF "$text" "$tmp/out" ||
          fail "$case: the copy's --auto: $(cat "$tmp/out")"
        serves_its_own "$c" "$c/data/file"
        stop_server
        ;;
      *)
        if [ -n "$copy_first" ]; then
          # The moved original is the second to start.
          with_uploads start "$c"
          a_pid=$pid a_base=$base
          pid=""
          before=$(print_of "$c")
          second="$o" first="$c"
        else
          second="$c" first="$o"
        fi
        first_id=$(value "$first/data/registry" StoreID)
        refused_start "$second" "$text" "$advice"
        [ "$(value "$second/data/registry" StoreID)" != "$first_id" ] || fail "$case: the second kept the first's id"
        [ "$(value "$first/data/registry" StoreID)" = "$first_id" ] || fail "$case: the first's id changed"
        tools_refused "$second" "属于另一个安装"
        [ "$(print_of "$first")" = "$before" ] || fail "$case: the first changed"
        [ -z "$a_pid" ] || base=$a_base sa_sign_in  # the first still serves
        # The way out, to its end.
        if [ "$layout" = folder ]; then
          tool "$second" "$setup_tool" --embedded --folder . --production --restart no >"$tmp/out" 2>&1 ||
            fail "$case: the advice: $(cat "$tmp/out")"
          LUMORA_TEST_CLOCK_SHIFT_FILE="$two_days" start "$second"
          serves_its_own "$second" "$second/data/file"
          [ "$(mark_of "$second/data/LumoraOA.db")" = "$(value "$second/data/registry" StoreID)" ] ||
            fail "$case: its own database is not its own"
        else
          own="$tmp/own-$layout-$kind"
          mkdir -p "$own"
          LUMORA_UPLOAD_DIR="$own" LUMORA_TEST_CLOCK_SHIFT_FILE="$two_days" start "$second"
          serves_its_own "$second" "$own"
        fi
        stop_server
        o="$first"
        ;;
    esac
    if [ -n "$a_pid" ]; then
      pid=$a_pid
      stop_server
      a_pid=""
    fi
    [ "$(print_of "$o")" = "$before" ] || fail "$case: the original changed"
    echo "$case: ok"
  done
done
echo "folders: ok"
