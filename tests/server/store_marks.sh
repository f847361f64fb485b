#!/usr/bin/env bash
# No host and no tool takes a database another installation serves: the
# marks of the databases (own; another's, its hosts running or stopped or
# gone for good; the unmarked partner of another's; a pair shared since an
# earlier build; two earlier installations on one database; marks that
# cannot be read; a copy and its original moved away on one database)
# against a host's start and restart, DbLinkSetup, deploy/hosts.sh with and
# without --database, backup and restore. A mark's age is one whatever the
# zones of the host and the tool, for a mark of this build and of the
# build before. Each refusal says what to do, and the advice followed, as
# the README writes it, works to its end.
# Usage: store_marks.sh <lumora-server> <web folder> <DbLinkSetup> <QuellinBackUp> <source folder>;
# the PostgreSQL rows need PostgreSQL's server programs (else only the
# embedded rows run).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
server="$1" web="$2" dblink="$3" backup="$4" root="$5"
tmp="$(mktemp -d)"
pg_folder="$tmp/pg"
declare -A pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  [ -d "$tmp/site" ] && bash "$root/deploy/hosts.sh" stop "$tmp/site" >/dev/null 2>&1 || true
  bash "$root/scripts/pg-test-server.sh" stop "$pg_folder" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
export LUMORA_LOGIN_FAILURES=1000

# start <name> <sa password> [server flags]: an installation's host in $tmp/<name>.
start() {
  local name="$1" pw="$2"
  shift 2
  LUMORA_SA_PASSWORD="$pw" start_server "$server" "$web" "$tmp/$name" "$@"
  pids[$name]=$pid
  eval "base_$name=\$base"
}
stop() {
  local p="${pids[$1]:-}"
  [ -n "$p" ] && { kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; }
  unset "pids[$1]"
}
# refused_start <name> [server flags]: a start refused in one line, status 1.
refused_start() {
  local name="$1" status=0
  shift
  mkdir -p "$tmp/$name"
  LUMORA_REGISTRY_ROOT="$tmp/$name/registry" "$server" --port 0 --data "$tmp/$name" --web "$web" "$@" \
    >"$tmp/$name.refused" 2>&1 || status=$?
  [ "$status" = 1 ] || fail "$name started (status $status): $(cat "$tmp/$name.refused")"
  [ "$(wc -l <"$tmp/$name.refused")" = 1 ] || fail "$name: not one line: $(cat "$tmp/$name.refused")"
  grep -q "属于另一个安装" "$tmp/$name.refused" || fail "$name: $(cat "$tmp/$name.refused")"
}
signs_in() {  # signs_in <name> <password>: whether sa signs in to the installation's host
  local base
  eval "base=\$base_$1"
  case "$(curl -s -o /dev/null -w '%{redirect_url}' --data "UserName=sa&password=$2" "$base/loginverify.asp")" in
    *main.asp) return 0 ;;
    *) return 1 ;;
  esac
}
serves() {  # serves <name> <password>: within a few seconds of a restart
  for _ in $(seq 1 100); do
    signs_in "$1" "$2" && return 0
    sleep 0.1
  done
  return 1
}
tool() {  # tool <name> <flags...>: DbLinkSetup on the installation's store; status in $tool_status
  tool_status=0
  LUMORA_REGISTRY_ROOT="$tmp/$1/registry" "$dblink" "${@:2}" >"$tmp/tool.out" 2>&1 || tool_status=$?
}
refused_tool() {  # refused_tool <name> <flags...>: refused in one line, status 1, the store unchanged
  local before
  before="$(cat "$tmp/$1/registry/registry" 2>/dev/null || true)"
  tool "$@"
  [ "$tool_status" = 1 ] || fail "DbLinkSetup ${*:2} on $1: status $tool_status: $(cat "$tmp/tool.out")"
  [ "$(wc -l <"$tmp/tool.out")" = 1 ] || fail "DbLinkSetup ${*:2}: not one line: $(cat "$tmp/tool.out")"
  grep -q "属于另一个安装" "$tmp/tool.out" || fail "DbLinkSetup ${*:2}: $(cat "$tmp/tool.out")"
  [ "$before" = "$(cat "$tmp/$1/registry/registry" 2>/dev/null || true)" ] || fail "DbLinkSetup ${*:2} wrote the store"
}
backs_up() {  # backs_up <name>: 备份完成
  LUMORA_REGISTRY_ROOT="$tmp/$1/registry" "$backup" --backup "$tmp/$1.tar.zst" >"$tmp/backup.out" 2>&1 ||
    fail "backup of $1: $(cat "$tmp/backup.out")"
  grep -q "备份完成" "$tmp/backup.out" || fail "backup of $1: $(cat "$tmp/backup.out")"
}
restore_refused() {  # restore_refused <name> <archive>
  LUMORA_REGISTRY_ROOT="$tmp/$1/registry" "$backup" --restore "$2" --yes >"$tmp/restore.out" 2>&1 || true
  grep -q "系统成功还原" "$tmp/restore.out" && fail "restore in $1 said done: $(cat "$tmp/restore.out")"
  grep -q "属于另一个安装" "$tmp/restore.out" || fail "restore in $1: $(cat "$tmp/restore.out")"
}
backup_refused() {  # backup_refused <name>
  LUMORA_REGISTRY_ROOT="$tmp/$1/registry" "$backup" --backup "$tmp/$1-refused.tar.zst" >"$tmp/backup.out" 2>&1 || true
  grep -q "备份完成" "$tmp/backup.out" && fail "backup of $1 said done: $(cat "$tmp/backup.out")"
  grep -q "属于另一个安装" "$tmp/backup.out" || fail "backup of $1: $(cat "$tmp/backup.out")"
}
# plain_text <name> <connection text>: the store's text written by hand, as
# an earlier build or an editor would leave it.
plain_text() {
  local store="$tmp/$1/registry"
  mkdir -p "$store" && chmod 700 "$store"
  { grep -v 'ConnectString' "$store/registry" 2>/dev/null || true
    printf '%s\t%s\n' 'HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\ConnectString' "$2"; } >"$store/new"
  chmod 600 "$store/new" && mv "$store/new" "$store/registry"
}
store_id() { sed -n 's/.*quellin\\\\StoreID\t//p' "$tmp/$1/registry/registry"; }

# --- The embedded database: another installation's file.
start A Embedded_A --sample
# C: an installation whose store holds a text of its own (the set-up tool
# makes no store where there is none).
plain_text C "driver={sqlite};server=$tmp/C;database=LumoraOASample;uid=;pwd="
tool C --embedded --folder "$tmp/A" --sample
[ "$tool_status" = 1 ] || fail "C took A's database file: $(cat "$tmp/tool.out")"
grep -q "DbLinkSetup --embedded" "$tmp/tool.out" || fail "no advice: $(cat "$tmp/tool.out")"
plain_text D "driver={sqlite};server=$tmp/A;database=LumoraOASample;uid=;pwd="
refused_start D
grep -q 'syspath' "$tmp/D/registry/registry" && fail "the refused start wrote its folders"
stop A
# Stopped, A still owns its file; the refusal's advice followed as it is
# written gives D a database of its own.
refused_start D
advice="$(grep -o 'DbLinkSetup --embedded --folder \.' "$tmp/D.refused")" || fail "D's advice: $(cat "$tmp/D.refused")"
tool D ${advice#DbLinkSetup } --sample
[ "$tool_status" = 0 ] || fail "D's advice followed: $(cat "$tmp/tool.out")"
start D Embedded_D
signs_in D Embedded_D || fail "D does not serve a database of its own"
stop D
tool C --embedded --folder "$tmp/A" --sample --take-over
[ "$tool_status" = 1 ] || fail "a stopped installation's file was taken over: $(cat "$tmp/tool.out")"
# C's own folder: the advice followed.
tool C --embedded --sample
[ "$tool_status" = 0 ] || fail "C's own database: $(cat "$tmp/tool.out")"
echo "store marks, embedded: ok"

command -v psql >/dev/null || { echo "store marks: no psql, the PostgreSQL rows skipped"; exit 0; }
started="$(bash "$root/scripts/pg-test-server.sh" start "$pg_folder" 2>&1)" ||
  { echo "store marks: no PostgreSQL test server, its rows skipped ($started)"; exit 0; }
pg="$(printf '%s\n' "$started" | sed -n 's/^LUMORA_TEST_PG=//p')"
pg_port="$(printf '%s\n' "$pg" | sed -n 's/.*port=\([0-9]*\).*/\1/p')"
pg_user="$(printf '%s\n' "$pg" | sed -n 's/.*user=\([^ ]*\).*/\1/p')"
text_of() { echo "driver={postgresql};server=127.0.0.1:$pg_port;database=$1;uid=$pg_user;pwd="; }
sql() { psql -qtA "$pg dbname=$1 options=-csearch_path=lumora" -c "$2"; }
marked_by() {  # marked_by <database> <name>: within a few seconds of a restart
  for _ in $(seq 1 100); do
    [ "$(sql "$1" 'SELECT storeid FROM oa_storemark' 2>/dev/null)" = "$(store_id "$2")" ] && return 0
    sleep 0.1
  done
  return 1
}
for d in LumoraOA LumoraOASample EOwn PBOwn SiteD; do
  psql -q "$pg dbname=postgres" -c "CREATE DATABASE \"$d\" TEMPLATE template0" >/dev/null
done
pgflags=(--postgresql --server 127.0.0.1 --port "$pg_port" --uid "$pg_user")

# --- B serves LumoraOASample; E (embedded) is another installation.
plain_text B "$(text_of LumoraOASample)"
start B Server_B
start E Embedded_E
b_id="$(store_id B)"
[ "$(sql LumoraOASample 'SELECT storeid FROM oa_storemark')" = "$b_id" ] || fail "B did not mark its database"
[ -n "$(sql LumoraOASample 'SELECT refreshtime FROM oa_storemark')" ] || fail "B's mark has no time"
backs_up B
# Another's, running: the database and its unmarked partner.
refused_tool E "${pgflags[@]}" --sample --restart yes
refused_tool E "${pgflags[@]}" --production --restart yes
grep -q "秒前还标记过它" "$tmp/tool.out" || fail "the refusal does not say B runs: $(cat "$tmp/tool.out")"
grep -q -- "--database" "$tmp/tool.out" || fail "no advice: $(cat "$tmp/tool.out")"
signs_in E Embedded_E || fail "E no longer serves its own"
# One age in every zone: B's host at UTC-12, the tool at UTC+14, a mark a
# second old; and a mark as the build before wrote it, in its host's zone
# alone, which counts as fresh until its host writes it anew.
stop B
TZ=Etc/GMT+12 start B Server_B
TZ=Etc/GMT-14 refused_tool E "${pgflags[@]}" --sample
grep -q "秒前还标记过它" "$tmp/tool.out" || fail "B at UTC-12 told from UTC+14: $(cat "$tmp/tool.out")"
TZ=Etc/GMT-14 refused_tool E "${pgflags[@]}" --sample --take-over
stop B
sql LumoraOASample "UPDATE oa_storemark SET refreshutc = NULL, storeplace = NULL, markedin = NULL,
  refreshtime = (now() AT TIME ZONE 'Etc/GMT+12')::timestamp(0)" >/dev/null
TZ=Etc/GMT-14 refused_tool E "${pgflags[@]}" --sample --take-over
grep -q "视为仍在运行" "$tmp/tool.out" || fail "a mark of the build before, from UTC-12: $(cat "$tmp/tool.out")"
[ "$(sql LumoraOASample 'SELECT storeid FROM oa_storemark')" = "$b_id" ] || fail "B's mark was taken over"
start B Server_B
[ -n "$(sql LumoraOASample 'SELECT refreshutc FROM oa_storemark')" ] || fail "B's host did not write its mark anew"
plain_text F "$(text_of LumoraOASample)"
refused_start F
plain_text G "$(text_of LumoraOA)"
refused_start G
refused_start G --prepare-only
[ "$(sql LumoraOA "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'lumora'")" = 0 ] ||
  fail "a refused start made tables in LumoraOA"
# The README's site without --database beside B: refused; with one, it serves.
if command -v nginx >/dev/null || [ -x /usr/sbin/nginx ]; then
  status=0
  bash "$root/deploy/hosts.sh" start "$tmp/site" --pg "host=127.0.0.1 port=$pg_port user=$pg_user" --hosts 1 \
    --server "$server" --web "$web" >"$tmp/site.out" 2>&1 || status=$?
  [ "$status" = 1 ] || fail "hosts.sh took B's pair (status $status): $(cat "$tmp/site.out")"
  grep -q "属于另一个安装" "$tmp/site.out" || fail "hosts.sh: $(cat "$tmp/site.out")"
  bash "$root/deploy/hosts.sh" start "$tmp/site" --pg "host=127.0.0.1 port=$pg_port user=$pg_user" --hosts 1 \
    --database SiteD --server "$server" --web "$web" >"$tmp/site.out" 2>&1 || fail "hosts.sh --database: $(cat "$tmp/site.out")"
  bash "$root/deploy/hosts.sh" stop "$tmp/site" >/dev/null 2>&1
fi
# A text written by hand and a restart: E keeps serving its own and logs why.
cp "$tmp/E/registry/registry" "$tmp/E.kept"
plain_text E "$(text_of LumoraOASample)"
kill -HUP "${pids[E]}"
for _ in $(seq 1 100); do grep -q "继续使用原来的数据库" "$tmp/E.log" && break; sleep 0.1; done
grep -q "继续使用原来的数据库" "$tmp/E.log" || fail "E's restart: $(tail -3 "$tmp/E.log")"
signs_in E Embedded_E || fail "E does not serve its own after the refused restart"
signs_in E Server_B && fail "E serves B's database"
[ "$(sql LumoraOASample 'SELECT storeid FROM oa_storemark')" = "$b_id" ] || fail "E's restart marked B's database"
cp "$tmp/E.kept" "$tmp/E/registry/registry"
# A database the server does not have: said at set-up, nothing stored.
before="$(cat "$tmp/E/registry/registry")"
tool E "${pgflags[@]}" --database NoSuchDb --restart yes
[ "$tool_status" = 1 ] || fail "a database not there: status $tool_status: $(cat "$tmp/tool.out")"
grep -q "数据库配置成功" "$tmp/tool.out" && fail "a database not there was told as a success"
grep -q "没有数据库 NoSuchDb" "$tmp/tool.out" || fail "a database not there: $(cat "$tmp/tool.out")"
[ "$before" = "$(cat "$tmp/E/registry/registry")" ] || fail "a database not there was stored"
# The advice followed: a database of E's own on the same server.
tool E "${pgflags[@]}" --database EOwn --restart yes
[ "$tool_status" = 0 ] && grep -q "数据库配置成功" "$tmp/tool.out" || fail "E's own database: $(cat "$tmp/tool.out")"
marked_by EOwn E || fail "EOwn is not E's"
serves E Embedded_E || fail "E does not serve EOwn"
backs_up E
# Marks unread at set-up (no server at the port), then the restart: no success.
tool E --postgresql --server 127.0.0.1 --port 1 --uid "$pg_user" --database EOwn --restart yes
[ "$tool_status" = 4 ] || fail "an unread mark: status $tool_status: $(cat "$tmp/tool.out")"
grep -q "数据库配置成功" "$tmp/tool.out" && fail "an unread mark was told as a success"
grep -q "无法读取数据库" "$tmp/tool.out" || fail "an unread mark: $(cat "$tmp/tool.out")"
tool E "${pgflags[@]}" --database EOwn --restart yes
[ "$tool_status" = 0 ] || fail "back to EOwn: $(cat "$tmp/tool.out")"
serves E Embedded_E || fail "E does not serve EOwn again"

# --- Another's, stopped: still refused, no take-over; gone for good: taken over by the step.
stop B
sql LumoraOASample "UPDATE oa_storemark SET refreshtime = refreshtime - interval '10 minutes', refreshutc = refreshutc - interval '10 minutes'" >/dev/null
refused_tool E "${pgflags[@]}" --sample
refused_tool E "${pgflags[@]}" --sample --take-over
grep -q "已经停止" "$tmp/tool.out" || fail "the refusal does not say B stopped: $(cat "$tmp/tool.out")"
sql LumoraOASample "UPDATE oa_storemark SET refreshtime = refreshtime - interval '2 days', refreshutc = refreshutc - interval '2 days'" >/dev/null
refused_tool E "${pgflags[@]}" --sample
grep -q -- "--take-over" "$tmp/tool.out" || fail "no take-over advice: $(cat "$tmp/tool.out")"
tool E "${pgflags[@]}" --sample --take-over --restart yes
[ "$tool_status" = 0 ] || fail "the take-over: $(cat "$tmp/tool.out")"
marked_by LumoraOASample E || fail "the take-over did not mark"
serves E Server_B || fail "E does not serve the database it took over"
refused_start B
# B's own archive, from before: not restored over the database E took over.
restore_refused B "$tmp/B.tar.zst"
marked_by LumoraOASample E || fail "B's restore marked the database"
backs_up E
stop E
echo "store marks, another installation's: ok"

# --- A pair shared since an earlier build: PA serves LumoraOA, PB LumoraOASample.
for d in LumoraOA LumoraOASample; do
  psql -q "$pg dbname=postgres" -c "DROP DATABASE \"$d\" WITH (FORCE)" -c "CREATE DATABASE \"$d\" TEMPLATE template0" >/dev/null
done
plain_text PA "$(text_of LumoraOA)"
plain_text PB "$(text_of LumoraOASample)"
LUMORA_SA_PASSWORD=Server_PA LUMORA_REGISTRY_ROOT="$tmp/PA/registry" "$server" --data "$tmp/PA" --prepare-only >/dev/null
LUMORA_SA_PASSWORD=Server_PB LUMORA_REGISTRY_ROOT="$tmp/PB/registry" "$server" --data "$tmp/PB" --prepare-only >/dev/null
# The earlier build's marks: an id alone.
for pair in "LumoraOA PA" "LumoraOASample PB"; do
  set -- $pair
  sql "$1" "ALTER TABLE oa_storemark DROP COLUMN refreshtime; DELETE FROM oa_storemark; INSERT INTO oa_storemark VALUES ('$(store_id "$2")')" >/dev/null
done
start PA Server_PA
start PB Server_PB
for n in PA PB; do
  [ "$(grep -c "共用" "$tmp/$n.log")" = 1 ] || fail "$n does not say once that the pair is shared: $(cat "$tmp/$n.log")"
  grep -q "README" "$tmp/$n.log" || fail "$n names no step"
  backup_refused "$n"
done
# Neither restores over the shared pair either.
restore_refused PB "$tmp/B.tar.zst"
signs_in PA Server_PA && signs_in PB Server_PB || fail "a shared pair is not served"
# The README's step for PB, without a backup of the pair.
stop PB
psql -q "$pg dbname=postgres" -c 'DROP DATABASE "PBOwn"' -c 'CREATE DATABASE "PBOwn" TEMPLATE "LumoraOASample"' >/dev/null ||
  fail "the copy of PB's database"
tool PB "${pgflags[@]}" --database PBOwn
[ "$tool_status" = 0 ] || fail "PB's own database: $(cat "$tmp/tool.out")"
start PB Server_PB
grep -q "共用" "$tmp/PB.log" && fail "PB still says the pair is shared"
psql -q "$pg dbname=postgres" -c 'DROP DATABASE "LumoraOASample"' >/dev/null || fail "the old database could not go"
backs_up PA
backs_up PB
stop PA
stop PB
echo "store marks, a shared pair: ok"

# --- Two installations of the earlier build on one database: the first
# host of this build takes it, the second is refused.
sql LumoraOA "ALTER TABLE oa_storemark DROP COLUMN refreshtime; DELETE FROM oa_storemark; INSERT INTO oa_storemark VALUES ('$(store_id PA)')" >/dev/null
plain_text Q "$(text_of LumoraOA)"
start Q Server_PA
[ "$(sql LumoraOA 'SELECT storeid FROM oa_storemark')" = "$(store_id Q)" ] || fail "Q did not take the database"
refused_start PA
# The README's way out for PA, to its end: the database copied on its
# server while Q's hosts are stopped (a copy of a database in use fails),
# Q started again, PA set to the copy, whose mark, Q's, counts as none
# there, and started.
signs_in Q Server_PA || fail "Q does not serve"
status=0
psql -q "$pg dbname=postgres" -c 'CREATE DATABASE "PAOwn" TEMPLATE "LumoraOA"' >/dev/null 2>&1 || status=$?
[ "$status" != 0 ] || fail "a copy of the database Q serves was made while Q ran"
stop Q
psql -q "$pg dbname=postgres" -c 'CREATE DATABASE "PAOwn" TEMPLATE "LumoraOA"' >/dev/null || fail "the copy for PA"
start Q Server_PA
tool PA "${pgflags[@]}" --database PAOwn
[ "$tool_status" = 0 ] && grep -q "数据库配置成功" "$tmp/tool.out" || fail "PA's own copy: $(cat "$tmp/tool.out")"
start PA Server_PA
marked_by PAOwn PA || fail "PA did not take its copy"
[ "$(sql LumoraOA 'SELECT storeid FROM oa_storemark')" = "$(store_id Q)" ] || fail "Q's database changed hands"
signs_in PA Server_PA && signs_in Q Server_PA || fail "PA and Q do not both serve"
backs_up PA
backs_up Q
stop PA
stop Q
echo "store marks, an upgrade: ok"

# --- A copy and its original moved away before either started again: one
# StoreID, each its own embedded database, so both go on; the second to
# take one server database is refused it and takes an id of its own.
start T1 Twin_T
stop T1
cp -a "$tmp/T1" "$tmp/T2"
mv "$tmp/T1" "$tmp/T1m"
start T1m Twin_T
start T2 Twin_T
[ "$(store_id T1m)" = "$(store_id T2)" ] || fail "the copy and the moved original took new ids with nothing shared"
signs_in T1m Twin_T && signs_in T2 Twin_T || fail "the copy and the moved original do not both serve"
psql -q "$pg dbname=postgres" -c 'CREATE DATABASE "TwinDb" TEMPLATE template0' -c 'CREATE DATABASE "T2Own" TEMPLATE template0' >/dev/null
tool T1m "${pgflags[@]}" --database TwinDb --restart yes
[ "$tool_status" = 0 ] || fail "T1m's database: $(cat "$tmp/tool.out")"
marked_by TwinDb T1m || fail "T1m did not take TwinDb"
serves T1m Twin_T || fail "T1m does not serve TwinDb"
tool T2 "${pgflags[@]}" --database TwinDb --restart yes
[ "$tool_status" = 1 ] && grep -q "它与本安装的注册表存储编号相同" "$tmp/tool.out" ||
  fail "T2 took the database T1m serves: $(cat "$tmp/tool.out")"
# Written by hand, it is refused at the restart and at the start.
plain_text T2 "$(text_of TwinDb)"
kill -HUP "${pids[T2]}"
for _ in $(seq 1 100); do grep -q "继续使用原来的数据库" "$tmp/T2.log" && break; sleep 0.1; done
grep -q "继续使用原来的数据库" "$tmp/T2.log" || fail "T2's restart: $(tail -3 "$tmp/T2.log")"
stop T2
twin_id="$(store_id T2)"
status=0
LUMORA_REGISTRY_ROOT="$tmp/T2/registry" "$server" --port 0 --data "$tmp/T2" --web "$web" >"$tmp/T2.refused" 2>&1 || status=$?
[ "$status" = 1 ] && [ "$(grep -c . "$tmp/T2.refused")" = 1 ] && grep -q "它与本安装的注册表存储编号相同" "$tmp/T2.refused" ||
  fail "T2 started on the database T1m serves (status $status): $(cat "$tmp/T2.refused")"
[ "$(store_id T2)" != "$twin_id" ] || fail "the second to start kept the twin's id"
marked_by TwinDb T1m || fail "T2's start marked TwinDb"
restore_refused T2 "$tmp/B.tar.zst"
backup_refused T2
tool T2 "${pgflags[@]}" --database T2Own
[ "$tool_status" = 0 ] || fail "T2's own database: $(cat "$tmp/tool.out")"
start T2 Twin_T
marked_by T2Own T2 || fail "T2 does not serve its own"
signs_in T1m Twin_T || fail "T1m stopped serving"
stop T1m
stop T2
echo "store marks, a copy and its moved original: ok"
