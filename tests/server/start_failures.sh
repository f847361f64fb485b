#!/usr/bin/env bash
# A program that cannot start says why in one line on standard error and
# ends with status 1, never an abort: a table of causes (the port taken, the
# data folder a file, an unwritable data folder, the machine key missing,
# the registry store unreadable) × the programs it applies to (lumora-server,
# ./run.sh, QuellinBackUp, DbLinkSetup, lumora-scale-sample). Then a server
# that ./run.sh started is restarted by the set-up tool run as the README
# says, from the folder ./run.sh runs in, and not by the restart script
# through a list of bare ids, as older versions wrote. Run as root, the
# unwritable cases run as the run's hosts account (the fixture
# hosts_account), every program and file taken where it reaches them.
# Usage: start_failures.sh <lumora-server> <web folder> <DbLinkSetup> <QuellinBackUp>
#                          <lumora-scale-sample> <source folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
. "$here/../support/hosts_account.sh"
hosts_account || fail "no hosts account"
server="$(reached "$(realpath "$1")")" web="$(reached "$(realpath "$2")")" dblink="$(reached "$(realpath "$3")")"
backup="$(reached "$(realpath "$4")")" scale="$(reached "$(realpath "$5")")" source="$(reached "$(realpath "$6")")"
tmp="$(mktemp -d)"
chmod 755 "$tmp"  # the unwritable cases run as another account, when root
listener=""
cleanup() {
  [ -n "$listener" ] && kill "$listener" 2>/dev/null
  stop_server
  chmod -R u+w "$tmp" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# as_other COMMAND...: as an account that may not write what root made
# here; as ourselves when we are not root, where the modes hold already.
as_other() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid="$account_uid" --regid="$account_gid" --clear-groups "$@"
  else
    "$@"
  fi
}
give_other() {  # give_other PATH: the account above owns it
  if [ "$(id -u)" -eq 0 ]; then chown -R "$account_uid:$account_gid" "$1"; fi
}

# ./run.sh in a tree of its own: the script as shipped, with the build
# and the packages already there (its steps that make them do nothing).
tree="$tmp/tree"
mkdir -p "$tree/scripts" "$tree/build/bin" "$tmp/path"
cp "$source/run.sh" "$tree/run.sh"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/deps.sh"
printf '#!/bin/sh\nexit 0\n' >"$tmp/path/cmake"
chmod 755 "$tmp/path/cmake"
ln -s "$server" "$tree/build/bin/lumora-server"
ln -s "$web" "$tree/web"
run_sh() { (cd "$tree" && PATH="$tmp/path:$PATH" bash ./run.sh "$@"); }

# An installation made by a first start, for the causes found in it.
installation() {  # installation DATA
  LUMORA_SA_PASSWORD=Start_1 "$server" --data "$1" --prepare-only >"$1.prepare" 2>&1 ||
    fail "the installation $1 was not made: $(cat "$1.prepare")"
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port=$(free_port)
python3 -c "import socket,time; s=socket.socket(); s.bind(('127.0.0.1',$port)); s.listen(); time.sleep(600)" &
listener=$!
until (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do sleep 0.05; done

# check CAUSE PROGRAM PATTERN COMMAND...: status 1, one line on standard
# error that matches the pattern, nothing that tells of an abort.
checked=0
check() {
  local cause=$1 program=$2 pattern=$3
  shift 3
  local out="$tmp/out" err="$tmp/err" status=0
  LUMORA_SA_PASSWORD=Start_1 "$@" >"$out" 2>"$err" </dev/null || status=$?
  local lines
  lines=$(grep -c . "$err" || true)
  [ "$status" -eq 1 ] || fail "$cause / $program: status $status, not 1: $(cat "$err")"
  [ "$lines" -eq 1 ] || fail "$cause / $program: $lines lines on standard error, not one: $(cat "$err")"
  grep -q -- "$pattern" "$err" || fail "$cause / $program: the line does not name the cause ($pattern): $(cat "$err")"
  grep -qiE 'terminate called|what\(\)|abort|core dumped' "$err" "$out" &&
    fail "$cause / $program: an abort: $(cat "$err")"
  checked=$((checked + 1))
}

# every_program CAUSE DATA PATTERN: the four programs on the installation
# in DATA, each saying one line that matches the pattern.
every_program() {
  local cause=$1 data=$2 pattern=$3
  check "$cause" lumora-server "$pattern" env -u LUMORA_REGISTRY_ROOT "$server" --data "$data" --web "$web" --port 0
  check "$cause" ./run.sh "$pattern" env -u LUMORA_REGISTRY_ROOT \
    bash -c 'cd "$0" && PATH="$1:$PATH" bash ./run.sh --data "$2" --port 0' "$tree" "$tmp/path" "$data"
  check "$cause" QuellinBackUp "$pattern" env LUMORA_REGISTRY_ROOT="$data/registry" "$backup" --backup
  check "$cause" DbLinkSetup "$pattern" env LUMORA_REGISTRY_ROOT="$data/registry" "$dblink" --embedded
}

# 1. The port taken.
d="$tmp/port"
check "port taken" lumora-server "端口 $port .*--port" env -u LUMORA_REGISTRY_ROOT "$server" --port "$port" --data "$d" --web "$web"
check "port taken" ./run.sh "端口 $port .*--port" env -u LUMORA_REGISTRY_ROOT bash -c 'cd "$0" && PATH="$1:$PATH" bash ./run.sh --port "$2" --data "$3"' \
  "$tree" "$tmp/path" "$port" "$tmp/port-run"

# 2. The data folder a file (for the backup tool: the one its store names).
: >"$tmp/a-file"
check "data folder a file" lumora-server "$tmp/a-file.*--data" env -u LUMORA_REGISTRY_ROOT "$server" --data "$tmp/a-file" --web "$web"
check "data folder a file" ./run.sh "$tmp/a-file.*--data" env -u LUMORA_REGISTRY_ROOT bash -c 'cd "$0" && PATH="$1:$PATH" bash ./run.sh --data "$2"' \
  "$tree" "$tmp/path" "$tmp/a-file"
installation "$tmp/sys-file"
# The store's syspath names the file (a line of its own in place of the one
# the first start wrote).
grep -v 'quellin\\\\syspath' "$tmp/sys-file/registry/registry" >"$tmp/registry.new" || true
printf '%s\t%s\n' 'HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\syspath' "$tmp/a-file" >>"$tmp/registry.new"
mv "$tmp/registry.new" "$tmp/sys-file/registry/registry"
check "data folder a file" QuellinBackUp "syspath.*$tmp/a-file" env LUMORA_REGISTRY_ROOT="$tmp/sys-file/registry" "$backup" --backup
check "data folder a file" lumora-scale-sample "$tmp/a-file" "$scale" --connect "driver={sqlite};server=$tmp/a-file;database=LumoraOASample;uid=;pwd="

# 3. The data folder not writable (for DbLinkSetup: its store's folder).
installation "$tmp/ro"
give_other "$tmp/ro"
chmod 555 "$tmp/ro"
check "data folder unwritable" lumora-server "无法写入数据文件夹 $tmp/ro" as_other env -u LUMORA_REGISTRY_ROOT "$server" --data "$tmp/ro" --web "$web" --port 0
check "data folder unwritable" ./run.sh "无法写入数据文件夹 $tmp/ro" as_other env -u LUMORA_REGISTRY_ROOT bash -c 'cd "$0" && PATH="$1:$PATH" bash ./run.sh --data "$2" --port 0' \
  "$tree" "$tmp/path" "$tmp/ro"
check "data folder unwritable" QuellinBackUp "无法写入.*$tmp/ro" as_other env LUMORA_REGISTRY_ROOT="$tmp/ro/registry" "$backup" --backup
check "data folder unwritable" lumora-scale-sample "readonly" as_other "$scale" --connect "driver={sqlite};server=$tmp/ro;database=LumoraOA;uid=;pwd="
chmod 555 "$tmp/ro/registry"
check "data folder unwritable" DbLinkSetup "无法写入注册表存储 $tmp/ro/registry" as_other env LUMORA_REGISTRY_ROOT="$tmp/ro/registry" "$dblink" --embedded
chmod 755 "$tmp/ro" "$tmp/ro/registry"

# 4. The machine key missing: the store keeps its connection text
# protected, and the key is where it comes from.
installation "$tmp/nokey"
rm "$tmp/nokey/registry/machine.key"
every_program "key missing" "$tmp/nokey" "$tmp/nokey/registry/machine.key .*registry/machine.key"

# 5. The registry store unreadable: a folder where its file should be.
installation "$tmp/noread"
rm "$tmp/noread/registry/registry"
mkdir "$tmp/noread/registry/registry"
every_program "store unreadable" "$tmp/noread" "无法读取注册表存储 $tmp/noread/registry"

# A server that ./run.sh started serves its data/ and lists itself there;
# the set-up tool run from that folder, as the README says, restarts it.
: >"$tree.log"
(cd "$tree" && PATH="$tmp/path:$PATH" LUMORA_SA_PASSWORD=Start_1 exec env -u LUMORA_REGISTRY_ROOT bash ./run.sh --port 0) \
  >>"$tree.log" 2>&1 &
pid=$!
for (( ; ; )); do
  grep -q '^Lumora serving ' "$tree.log" && break
  kill -0 "$pid" 2>/dev/null || fail "./run.sh did not start: $(cat "$tree.log")"
  sleep 0.05
done
grep -q "^$pid " "$tree/data/registry/hosts" || fail "the ./run.sh server is not in data/registry/hosts"
(cd "$tree" && env -u LUMORA_REGISTRY_ROOT "$(dirname "$dblink")/DbLinkSetup" --restart yes) >"$tmp/setup.out" 2>&1 ||
  fail "the set-up tool's restart failed: $(cat "$tmp/setup.out")"
for _ in $(seq 1 600); do grep -q '^Lumora restarted' "$tree.log" && break; sleep 0.1; done
grep -q '^Lumora restarted' "$tree.log" || fail "the ./run.sh server was not restarted: $(cat "$tree.log")"
# A list of bare ids, as older versions wrote it, reaches no process, not
# even the running server it names: only whole entries of this store count.
reset() { (cd "$tree" && env -u LUMORA_REGISTRY_ROOT sh "$(dirname "$dblink")/Resetweb.sh") 2>"$tmp/reset.err"; }
cp "$tree/data/registry/hosts" "$tmp/hosts.kept"
echo "$pid" >"$tree/data/registry/hosts"
status=0
reset || status=$?
[ "$status" = 3 ] || fail "a bare id was signalled (status $status)"
grep -q '没有找到本安装在本机运行的Web服务器' "$tmp/reset.err" || fail "the script did not say that no host was reached"
sleep 0.5
[ "$(grep -c '^Lumora restarted' "$tree.log")" = 1 ] || fail "a bare id's server was restarted: $(cat "$tree.log")"
cp "$tmp/hosts.kept" "$tree/data/registry/hosts"
stop_server
[ -s "$tree/data/registry/hosts" ] && fail "the stopped server is still listed: $(cat "$tree/data/registry/hosts")"
echo "start failures: ok ($checked cases)"
