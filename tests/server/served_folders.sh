#!/usr/bin/env bash
# What a host serves holds none of its private places: a table of layouts
# (the data folder, the registry store or the embedded databases' folder
# inside the web folder or the static set, the server started inside its
# web folder, --web the data or the upload folder, the upload folder
# holding the web folder or inside the checkout's own web folder) each
# refused at the start in one line naming both folders and the setting;
# then the layouts that start (the upload folder at file/ inside the web
# folder, a stray file/ of an earlier site, links from the web folder to
# the data folder and the store), where every encoded form of an upload's
# address answers only through the guard and no private file answers.
# Usage: served_folders.sh <lumora-server> <web folder> <DbLinkSetup>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
server="$(realpath "$1")" web="$(realpath "$2")" dblink="$(realpath "$3")"
tmp="$(mktemp -d)"
trap 'stop_server; rm -rf "$tmp"' EXIT
unset LUMORA_REGISTRY_ROOT LUMORA_UPLOAD_DIR
export LUMORA_SA_PASSWORD=Sf_test1
site() {  # site DIR: a copy of the web folder
  mkdir -p "$(dirname "$1")"
  cp -r "$web" "$1"
}


site "$tmp/w1"
refused "data folder inside the web folder" "$tmp/w1/data" "$tmp/w1" "--data" -- \
  "$server" --port 0 --web "$tmp/w1" --data "$tmp/w1/data"
[ ! -e "$tmp/w1/data" ] || fail "the refused start made its data folder inside the web folder"
refused "started inside its web folder" "$tmp/w1/data" "$tmp/w1" "--data" -- \
  bash -c 'cd "$1" && exec "$2" --port 0 --web "$1"' _ "$tmp/w1" "$server"
[ ! -e "$tmp/w1/data" ] || fail "the start inside its web folder made ./data there"
refused "store inside the web folder" "$tmp/w1/store" "$tmp/w1" "LUMORA_REGISTRY_ROOT" -- \
  env LUMORA_REGISTRY_ROOT="$tmp/w1/store" "$server" --port 0 --web "$tmp/w1" --data "$tmp/d1"
refused "--web the data folder" "$tmp/d2" "--data" -- "$server" --port 0 --web "$tmp/d2" --data "$tmp/d2"
mkdir -p "$tmp/d2"
refused "the web folder inside the data folder" "$tmp/d2" "$tmp/d2/site" "--data" -- \
  "$server" --port 0 --web "$tmp/d2/site" --data "$tmp/d2"
refused "a static set holding the data folder" "$tmp/d3" "$tmp" "--data" -- \
  "$server" --port 0 --web "$tmp/w1" --static "$tmp" --data "$tmp/d3"
refused "--web the upload folder" "$tmp/w1" "LUMORA_UPLOAD_DIR" -- \
  env LUMORA_UPLOAD_DIR="$tmp/w1" "$server" --port 0 --web "$tmp/w1" --data "$tmp/d4"
site "$tmp/up/site"
refused "the upload folder holding the web folder" "$tmp/up" "$tmp/up/site" "LUMORA_UPLOAD_DIR" -- \
  env LUMORA_UPLOAD_DIR="$tmp/up" "$server" --port 0 --web "$tmp/up/site" --data "$tmp/d5"
refused "the upload folder in the checkout's web folder" "$web/file" "LUMORA_UPLOAD_DIR" -- \
  env LUMORA_UPLOAD_DIR="$web/file" "$server" --port 0 --web "$tmp/w1" --data "$tmp/d6"
[ ! -e "$web/file" ] || fail "the refused start made an upload folder in the checkout's web folder"
ln -s "$tmp/w1" "$tmp/w1link"
refused "the data folder inside the web folder through a link" "$tmp/w1/data" "--data" -- \
  "$server" --port 0 --web "$tmp/w1" --data "$tmp/w1link/data"

# The embedded databases moved into the web folder by the set-up tool: the
# start, and a restart that reads the connection text again, refuse them.
LUMORA_REGISTRY_ROOT="$tmp/d7/registry" "$server" --data "$tmp/d7" --prepare-only >"$tmp/d7.prepare" 2>&1 ||
  fail "the installation d7 was not made: $(cat "$tmp/d7.prepare")"
LUMORA_REGISTRY_ROOT="$tmp/d7/registry" "$dblink" --embedded --folder "$tmp/w1/db" --restart no \
  >"$tmp/d7.setup" 2>&1 || fail "the set-up tool did not take the folder: $(cat "$tmp/d7.setup")"
refused "embedded databases inside the web folder" "$tmp/w1/db" "$tmp/w1" "DbLinkSetup --embedded --folder" -- \
  env LUMORA_REGISTRY_ROOT="$tmp/d7/registry" "$server" --port 0 --web "$tmp/w1" --data "$tmp/d7"
# The set-up tool refuses, before it saves, a folder inside a web folder
# the installation's hosts record (tests/server/served_record.sh walks
# every host's); a text that names one all the same (written into the
# store by hand) is refused at the restart.
case="a restart onto embedded databases inside the web folder"
start_server "$server" "$tmp/w1" "$tmp/d10"
status=0
LUMORA_REGISTRY_ROOT="$tmp/d10/registry" "$dblink" --embedded --folder "$tmp/w1/db2" --restart no \
  >"$tmp/d10.setup" 2>&1 || status=$?
[ "$status" -ne 0 ] && grep -qF "$tmp/w1/db2" "$tmp/d10.setup" && grep -qF "DbLinkSetup --embedded --folder" "$tmp/d10.setup" ||
  fail "the set-up tool saved a folder inside the recorded web folder: $(cat "$tmp/d10.setup")"
grep -vF "${key}ConnectString" "$tmp/d10/registry/registry" >"$tmp/values"
printf '%s\t%s\n' "${key}ConnectString" "driver={sqlite};server=$tmp/w1/db2;database=LumoraOA;uid=;pwd=" >>"$tmp/values"
cat "$tmp/values" >"$tmp/d10/registry/registry"
kill -HUP "$pid"
for _ in $(seq 1 1200); do
  grep -q "restart: .*$tmp/w1/db2" "$tmp/d10.log" && break
  grep -q "Lumora restarted" "$tmp/d10.log" && fail "$case: the host took them: $(cat "$tmp/d10.log")"
  kill -0 "$pid" 2>/dev/null || fail "$case: the host ended: $(cat "$tmp/d10.log")"
  sleep 0.05
done
grep -q "restart: .*$tmp/w1/db2.*DbLinkSetup --embedded --folder" "$tmp/d10.log" ||
  fail "$case: the restart did not refuse them in one line: $(cat "$tmp/d10.log")"
stop_server
rm -rf "$tmp/w1/db" "$tmp/w1/db2"

# --- layouts that start ---
printf 'GIF89a\001\000\001\000\200\000\000pic' >"$tmp/pic.gif"
status() {  # status ADDRESS [curl args]
  local a=$1
  shift
  curl -s -o /dev/null -w '%{http_code}' --path-as-is "$@" "$base$a"
}
# Each form of the picture's address: its own (200 to sa, 404 to a
# visitor) or refused (404 to both).
check_forms() {
  local p=$1 up
  up=$(echo "$p" | tr a-z A-Z)
  local own=("/file/$p" "/FILE/$up" "/%66ile/$p")
  local none=("/file/$p/" "/file%2F$p" "/file%2f$p" "/%66ile%2F$p" "/FILE%2F$up" "/file%5C$p" "/file%252F$p" "/file//$p"
    "/file/./$p" "/file/x/../$p" "/file/$p%00" "/file/%c0%ae%c0%ae/$p" "/file/.lumora-owner" "/file%2F.lumora-owner")
  for a in "${own[@]}"; do
    [ "$(status "$a" -b "$jar")" = 200 ] || fail "$case: $a was refused to its uploader"
    [ "$(status "$a")" = 404 ] || fail "$case: $a went to a visitor"
  done
  for a in "${none[@]}"; do
    [ "$(status "$a" -b "$jar")" = 404 ] || fail "$case: $a answered the uploader"
    [ "$(status "$a")" = 404 ] || fail "$case: $a answered a visitor"
  done
}
case="upload folder at file/ inside the web folder"
site "$tmp/w2"
LUMORA_UPLOAD_DIR="$tmp/w2/file" start_server "$server" "$tmp/w2" "$tmp/d8"
sa_sign_in
store_picture
[ -f "$tmp/w2/file/$picture" ] || fail "$case: the picture is not in the upload folder"
check_forms "$picture"
stop_server

case="a stray file/ in the web folder, links to the data folder and the store"
site "$tmp/w3"
mkdir -p "$tmp/w3/File/lina"
echo old >"$tmp/w3/File/20200101120000lina.gif"
echo pdf >"$tmp/w3/File/lina/E-12-1-contract.pdf"
ln -s "$tmp/d9" "$tmp/w3/d"
ln -s "$tmp/d9/registry" "$tmp/w3/r"
ln -s "$tmp/d9/file" "$tmp/w3/u"
start_server "$server" "$tmp/w3" "$tmp/d9"
grep -qF "$tmp/w3/File" "$tmp/d9.log" && grep -qF "$tmp/d9/file" "$tmp/d9.log" ||
  fail "$case: the start did not say where uploads are kept beside the stray folder: $(cat "$tmp/d9.log")"
sa_sign_in
store_picture
check_forms "$picture"
for a in /file%2F20200101120000lina.gif /FILE%2F20200101120000LINA.GIF /file/20200101120000lina.gif \
  /file%2Flina%2FE-12-1-contract.pdf /File/lina/E-12-1-contract.pdf /d/registry/machine.key /d/registry/registry \
  /d/registry/hosts /d/LumoraOA.db /d/LumoraOA.db-wal /r/machine.key /r/registry "/u/$picture" "/d/file/$picture"; do
  [ "$(status "$a" -b "$jar")" = 404 ] || fail "$case: $a answered the signed-in"
  [ "$(status "$a")" = 404 ] || fail "$case: $a answered a visitor"
done
[ "$(status /images/logo.gif)" = 200 ] || [ "$(status /default.htm)" = 200 ] || fail "$case: the public files went too"
echo "served folders: ok"
