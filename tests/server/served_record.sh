#!/usr/bin/env bash
# Every program knows every folder the hosts serve, and other
# installations' places are known before they are used:
# - each host's start writes its line of the store's list (its data folder,
#   its web folder and static root, real paths), replaced at its next start;
#   a saved archive path in a folder it serves is said once at its start;
# - two and three hosts of one store with different web folders, one of
#   them stopped: DbLinkSetup --embedded --folder into each host's web
#   folder and static root is refused in one line naming the folder and the
#   host, beside them it is saved with the folder's record and no database;
# - an embedded folder another installation keeps in this web folder carries
#   its record before its database is first opened, so this host never
#   answers it.
# - the lines are true: a second start that cannot listen leaves the list
#   as it was; two hosts of one data folder have a line each, one restarted
#   with other folders replaces its own; a host restarted three times has
#   one line; a list at its bound drops its oldest line, named in the log.
# And the start judges what lies in a served folder, not what lies beside
# it: the layouts that refuse it in one line and those that start.
# Usage: served_record.sh <lumora-server> <web folder> <DbLinkSetup>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
server="$(realpath "$1")" web="$(realpath "$2")" dblink="$(realpath "$3")"
tmp="$(realpath "$(mktemp -d)")"
hosts=()
cleanup() {
  stop_server
  local p
  for p in "${hosts[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
unset LUMORA_REGISTRY_ROOT LUMORA_UPLOAD_DIR
export LUMORA_SA_PASSWORD=Sr_test1 LUMORA_SAMPLE_PASSWORD=Sr_test1
command -v sqlite3 >/dev/null || { echo "skipped: no sqlite3"; exit 77; }
site() {  # site DIR: a copy of the web folder
  mkdir -p "$(dirname "$1")"
  cp -r "$web" "$1"
}
# host LOG ARGS...: a server started in the background, waited for until it
# serves (or fails the case when it ends); its pid in $hpid, added to $hosts.
host() {
  local log=$1
  shift
  : >"$log"
  "$server" --port 0 "$@" >>"$log" 2>&1 &
  hpid=$!
  hosts+=("$hpid")
  while ! grep -q '^Lumora serving' "$log"; do
    kill -0 "$hpid" 2>/dev/null || fail "$case: the host did not start: $(cat "$log")"
    sleep 0.05
  done
  hbase="$(sed -n 's#^Lumora serving \(http://[^/]*\)/.*#\1#p' "$log")"
}
end() {  # end PID: the host stopped, its entry gone with it
  kill "$1"
  wait "$1" 2>/dev/null || true
}
# line STORE DATA: the folders of the store's list's lines for the data
# folder (after its machine, time, process and data folder), joined by
# blanks, a line each.
line() {
  awk -F '\t' -v d="$2" '{ at = ($3 ~ /^\//) ? 3 : 4 } $at == d {
    s = $(at + 1); for (i = at + 2; i <= NF; i++) s = s " " $i; print s }' "$1/served"
}
visitor() { curl -s -o /dev/null -w '%{http_code}' "$1"; }

# --- A host's line: written at its start with the real paths, replaced at
# its next start; a saved archive path in a folder it serves said once.
case="the host's line"
site "$tmp/webA"
mkdir -p "$tmp/staticA" "$tmp/A/registry"
ln -s "$tmp/webA" "$tmp/linkA"
# The schedule's archive saved in its web folder (as an earlier build let
# it be saved).
printf '%s\t%s\n' "${key}SysBackUp" "$tmp/webA/Quellin系统备份.tar.zst" >"$tmp/A/registry/registry"
export LUMORA_UPLOAD_DIR="$tmp/Aup"
host "$tmp/A.log" --data "$tmp/A" --web "$tmp/linkA" --static "$tmp/staticA"
a_pid=$hpid a_base=$hbase
unset LUMORA_UPLOAD_DIR
[ "$(line "$tmp/A/registry" "$tmp/A")" = "$tmp/webA $tmp/staticA" ] ||
  fail "$case: the line is not its real folders: $(cat "$tmp/A/registry/served")"
[ "$(grep -c '自动备份保存的备份文件' "$tmp/A.log")" = 1 ] &&
  grep -qF "位于本服务器提供网页的文件夹 $tmp/webA 之中" "$tmp/A.log" && grep -qF 'QuellinBackUp --auto' "$tmp/A.log" ||
  fail "$case: the start did not say once that the saved archive is served: $(cat "$tmp/A.log")"
kill -HUP "$a_pid"
while ! grep -q '^Lumora restarted' "$tmp/A.log"; do sleep 0.05; done
[ "$(grep -c '自动备份保存的备份文件' "$tmp/A.log")" = 1 ] || fail "$case: the restart said it again: $(cat "$tmp/A.log")"
end "$a_pid"
# Its next start with another static root and the saved archive beside its
# folders: the line replaced, nothing said.
mkdir -p "$tmp/staticA2"
grep -vF "${key}SysBackUp" "$tmp/A/registry/registry" >"$tmp/values"
printf '%s\t%s\n' "${key}SysBackUp" "$tmp/A.tar.zst" >>"$tmp/values"
cat "$tmp/values" >"$tmp/A/registry/registry"
LUMORA_UPLOAD_DIR="$tmp/Aup" host "$tmp/A.log" --data "$tmp/A" --web "$tmp/webA" --static "$tmp/staticA2"
a_pid=$hpid a_base=$hbase
[ "$(line "$tmp/A/registry" "$tmp/A")" = "$tmp/webA $tmp/staticA2" ] && [ "$(grep -c . "$tmp/A/registry/served")" = 1 ] ||
  fail "$case: the line was not replaced: $(cat "$tmp/A/registry/served")"
! grep -q '自动备份保存的备份文件' "$tmp/A.log" || fail "$case: an archive beside was said: $(cat "$tmp/A.log")"
echo "$case: ok"

# --- Another installation's embedded folder in this web folder: its record
# is there before its database is first opened, whether its host's first
# start (a store without an id yet, as an earlier build left it) or
# DbLinkSetup (a store with its id) writes it; this host never answers it.
case="another installation's embedded folder in this web folder"
mkdir -p "$tmp/O/data/registry"
printf '%s\t%s\n' "${key}ConnectString" \
  "driver={sqlite};server=$tmp/webA/o3db;database=LumoraOASample;uid=;pwd=" >"$tmp/O/data/registry/registry"
status=0
LUMORA_TEST_STOP_AFTER=schema LUMORA_REGISTRY_ROOT="$tmp/O/data/registry" \
  "$server" --port 0 --data "$tmp/O/data" --web "$tmp/O/web" --sample >"$tmp/O.log" 2>&1 || status=$?
[ -f "$tmp/webA/o3db/LumoraOASample.db" ] || fail "$case: the first start did not reach its schema: $(cat "$tmp/O.log")"
o_id=$(value "$tmp/O/data/registry" StoreID)
[ -n "$o_id" ] && grep -qF "$o_id" "$tmp/webA/o3db/.lumora-owner" ||
  fail "$case: no record of its store at its database: $(cat "$tmp/webA/o3db/.lumora-owner" 2>&1)"
for a in /o3db/LumoraOASample.db /o3db/LumoraOASample.db-wal /o3db/.lumora-owner; do
  [ "$(visitor "$a_base$a")" = 404 ] || fail "$case: $a answered a visitor"
done
mkdir -p "$tmp/O/web"
host "$tmp/O.log" --data "$tmp/O/data" --web "$tmp/O/web" --sample
end "$hpid"
LUMORA_REGISTRY_ROOT="$tmp/O/data/registry" "$dblink" --embedded --folder "$tmp/webA/o4db" --restart no \
  >"$tmp/out" 2>&1 || fail "$case: DbLinkSetup refused: $(cat "$tmp/out")"
grep -qF "$o_id" "$tmp/webA/o4db/.lumora-owner" || fail "$case: DbLinkSetup wrote no record before the first open"
[ -z "$(find "$tmp/webA/o4db" -name '*.db*')" ] || fail "$case: DbLinkSetup opened a database"
end "$a_pid"
echo "$case: ok"

# --- Two and three hosts of one store, each with its own data folder, web
# folder and static root, one of them stopped: DbLinkSetup judges an
# embedded folder against every host's folders.
for n in 2 3; do
  s="$tmp/site$n"
  export LUMORA_REGISTRY_ROOT="$s/registry" LUMORA_UPLOAD_DIR="$s/file"
  pids=()
  for k in $(seq 1 "$n"); do
    case="$n hosts, host $k"
    site "$s/web-$k"
    mkdir -p "$s/static-$k"
    host "$s/host-$k.log" --data "$s/host-$k" --web "$s/web-$k" --static "$s/static-$k"
    pids+=("$hpid")
  done
  end "${pids[1]}"
  text=$(value "$s/registry" ConnectString)
  for k in $(seq 1 "$n"); do
    for f in "web-$k" "static-$k" "web-$k/information"; do
      case="$n hosts (host 2 stopped), --folder inside $f"
      refused "$case" "嵌入式数据库的文件夹 $s/$f/db" "数据文件夹为 $s/host-$k 的Web服务器" "记下" "提供网页的文件夹" -- \
        "$dblink" --embedded --folder "$s/$f/db" --restart no
      [ ! -e "$s/$f/db" ] || fail "$case: the folder was made"
      [ "$(value "$s/registry" ConnectString)" = "$text" ] || fail "$case: the text was saved"
    done
  done
  case="$n hosts, --folder beside the served folders"
  "$dblink" --embedded --folder "$s/db" --restart no >"$tmp/out" 2>&1 || fail "$case: refused: $(cat "$tmp/out")"
  grep -qF "$(value "$s/registry" StoreID)" "$s/db/.lumora-owner" || fail "$case: no record before the first open"
  [ -z "$(find "$s/db" -name '*.db*')" ] || fail "$case: a database was opened"
  for k in $(seq 1 "$n"); do [ "$k" = 2 ] || end "${pids[$((k - 1))]}"; done
  unset LUMORA_REGISTRY_ROOT LUMORA_UPLOAD_DIR
  echo "$n hosts: ok"
done

# --- The start's layouts. A served folder inside a store, a data folder or
# a folder holding a place record refuses the start in one line naming it;
# one beside a store, and a folder holding a store or a place below it
# (closed by what the host answers), start.
s="$tmp/site2"
refused "a web folder in another host's data folder of its store" "$s/host-1/web" "数据文件夹 $s/host-1" -- \
  env LUMORA_REGISTRY_ROOT="$s/registry" LUMORA_UPLOAD_DIR="$s/file" \
  "$server" --port 0 --data "$s/host-4" --web "$s/host-1/web"
mkdir -p "$tmp/Aup/static" "$tmp/A/registry/web" "$tmp/A/web2"
refused "a web folder in a folder holding a place record" "$tmp/Aup/web" "$tmp/Aup/.lumora-owner" "--web" -- \
  "$server" --port 0 --data "$tmp/D1" --web "$tmp/Aup/web"
refused "a static root in a folder holding a place record" "$tmp/Aup/static" "$tmp/Aup/.lumora-owner" -- \
  "$server" --port 0 --data "$tmp/D2" --web "$tmp/webA" --static "$tmp/Aup/static"
refused "a web folder in another installation's store" "$tmp/A/registry/web" "注册表存储 $tmp/A/registry" -- \
  "$server" --port 0 --data "$tmp/D3" --web "$tmp/A/registry/web"
refused "a web folder in another installation's data folder" "$tmp/A/web2" "另一个安装的数据文件夹 $tmp/A" -- \
  "$server" --port 0 --data "$tmp/D4" --web "$tmp/A/web2"
for d in D1 D2 D3 D4; do [ ! -e "$tmp/$d" ] || fail "a refused start made its data folder $tmp/$d"; done

case="a site's folder holding its store, upload folder, data folder and web folder"
site "$tmp/site/web"
LUMORA_REGISTRY_ROOT="$tmp/site/registry" LUMORA_UPLOAD_DIR="$tmp/site/file" \
  host "$tmp/site.log" --data "$tmp/site/host-1" --web "$tmp/site/web"
end "$hpid"
case="a web folder beside another installation's store, whose data folder lies elsewhere"
site "$tmp/site/web-b"
host "$tmp/B.log" --data "$tmp/B" --web "$tmp/site/web-b"
end "$hpid"
case="what lies below the root: another's data folder, its store, a folder holding a place record"
site "$tmp/webC"
cp -a "$tmp/A" "$tmp/webC/a-data"
cp -a "$tmp/A/registry" "$tmp/webC/a-store"
cp -a "$tmp/Aup" "$tmp/webC/a-uploads"
host "$tmp/C.log" --data "$tmp/C" --web "$tmp/webC"
for a in /a-data/LumoraOA.db /a-data/registry/machine.key /a-store/registry /a-uploads/.lumora-owner; do
  [ "$(visitor "$hbase$a")" = 404 ] || fail "$case: $a answered a visitor"
done
[ "$(visitor "$hbase/default.htm")" = 200 ] || fail "$case: the public files went too"
end "$hpid"
echo "the start's layouts: ok"

# --- The lines are true.
s="$tmp/lines"
export LUMORA_REGISTRY_ROOT="$s/registry" LUMORA_UPLOAD_DIR="$s/file"
site "$s/web-1"
site "$s/web-2"
site "$s/web-3"
mkdir -p "$s/static-2"
case="the first host"
host "$s/h1.log" --data "$s/data" --web "$s/web-1"
h1=$hpid h1_port=${hbase##*:}
cp "$s/registry/served" "$s/served.before"
case="a second start of the data folder that cannot listen"
refused "$case" "端口 $h1_port" -- "$server" --port "$h1_port" --data "$s/data" --web "$s/web-2" --static "$s/static-2"
cmp -s "$s/registry/served" "$s/served.before" || fail "$case: the list changed: $(cat "$s/registry/served")"
case="a second host of the data folder"
host "$s/h2.log" --data "$s/data" --web "$s/web-2"
h2=$hpid
[ "$(line "$s/registry" "$s/data" | sort | tr '\n' ' ')" = "$s/web-1 $(realpath "$web") $s/web-2 $(realpath "$web") " ] ||
  [ "$(line "$s/registry" "$s/data" | grep -c "^$s/web-[12] ")" = 2 ] ||
  fail "$case: not a line for each: $(cat "$s/registry/served")"
case="the second host restarted with another web folder"
end "$h2"
host "$s/h2.log" --data "$s/data" --web "$s/web-3"
h2=$hpid
[ "$(line "$s/registry" "$s/data" | cut -d' ' -f1 | sort | tr '\n' ' ')" = "$s/web-1 $s/web-3 " ] ||
  fail "$case: the lines are not the running hosts': $(cat "$s/registry/served")"
end "$h1"
end "$h2"
case="a host restarted three times"
for i in 1 2 3; do
  host "$s/h1.log" --data "$s/data" --web "$s/web-1"
  end "$hpid"
done
[ "$(line "$s/registry" "$s/data" | cut -d' ' -f1)" = "$s/web-1" ] ||
  fail "$case: not one line: $(cat "$s/registry/served")"
case="a list at its bound"
python3 - "$s/registry/served" <<'PY'
import sys
lines, n = [], 0
while sum(map(len, lines)) < 256 * 1024:
    lines.append("machine-%d\t%d\t/nowhere/%d\t/%s\n" % (n, 1000 + n, n, "f" * 300))
    n += 1
with open(sys.argv[1], "a") as f:
    f.write("".join(lines))
PY
host "$s/h1.log" --data "$s/data" --web "$s/web-1"
end "$hpid"
grep -qF "已到上限，去掉了最早记下的一行：本机 machine-0 上数据文件夹为 /nowhere/0 的Web服务器" "$s/h1.log" ||
  fail "$case: the oldest line was not named: $(cat "$s/h1.log")"
[ "$(stat -c %s "$s/registry/served")" -le $((256 * 1024)) ] && [ "$(line "$s/registry" "$s/data" | cut -d' ' -f1)" = "$s/web-1" ] ||
  fail "$case: the list is past its bound or lost the host's line"
unset LUMORA_REGISTRY_ROOT LUMORA_UPLOAD_DIR
echo "the served lines: ok"
echo "served record: ok"
