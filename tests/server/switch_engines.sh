#!/usr/bin/env bash
# The set-up tool moves a running installation from its embedded database
# to a PostgreSQL server and back: its restart makes the server prepare and
# serve the database it names, a password it stored is never shown again,
# and a relative embedded location is the data folder's, whatever folder
# the server and the tool run in.
# Usage: switch_engines.sh <lumora-server> <web folder> <DbLinkSetup>; needs
# PostgreSQL's server programs (a throw-away server of its own), else skipped.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
. "$here/lib.sh"
server="$1"
web="$2"
dblink="$3"
command -v psql >/dev/null || { echo "skipped: no psql"; exit 77; }
tmp="$(mktemp -d)"
pg_folder="$tmp/pg"
cleanup() {
  stop_server
  bash "$root/scripts/pg-test-server.sh" stop "$pg_folder" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
started="$(bash "$root/scripts/pg-test-server.sh" start "$pg_folder" 2>&1)" ||
  { echo "skipped: no PostgreSQL test server ($started)"; exit 77; }
pg="$(printf '%s\n' "$started" | sed -n 's/^LUMORA_TEST_PG=//p')"
pg_port="$(printf '%s\n' "$pg" | sed -n 's/.*port=\([0-9]*\).*/\1/p')"

# A role that signs in only with its password, owning the database.
pg_password='Pg;pw=1'
psql -q "$pg dbname=postgres" -c "CREATE ROLE lumora_password LOGIN PASSWORD '$pg_password'" >/dev/null
psql -q "$pg dbname=postgres" -c 'CREATE DATABASE "LumoraOA" OWNER lumora_password TEMPLATE template0' >/dev/null

data="$tmp/data"
registry="$data/registry"
export LUMORA_REGISTRY_ROOT="$registry" LUMORA_LOGIN_FAILURES=1000
mkdir -p "$tmp/elsewhere" "$tmp/tool"

signs_in() {  # signs_in <password>: whether sa signs in
  case "$(curl -s -o /dev/null -w '%{redirect_url}' --data "UserName=sa&password=$1" "$base/loginverify.asp")" in
    *main.asp) return 0 ;;
    *) return 1 ;;
  esac
}
setup() {  # setup <flags...>: the tool from a folder of its own, with the restart
  (cd "$tmp/tool" && "$dblink" "$@" --restart yes) >"$tmp/tool.out" 2>&1 || fail "the tool failed: $(cat "$tmp/tool.out")"
}
serves() {  # serves <password>: sa signs in with it, within a few seconds of the restart
  for _ in $(seq 1 100); do
    signs_in "$1" && return 0
    sleep 0.1
  done
  return 1
}

# The embedded database, made with one sa password; the server runs in
# another folder than the data's.
(cd "$tmp/elsewhere" && LUMORA_SA_PASSWORD=Embedded_1 "$server" --data "$data" --prepare-only) \
  >"$tmp/prepare.out" 2>&1 || fail "prepare: $(cat "$tmp/prepare.out")"
cd "$tmp/elsewhere"
LUMORA_SA_PASSWORD=Server_1 start_server "$server" "$web" "$data"
cd "$tmp"
# The server lists itself in its store's hosts: the restart reaches it there.
grep -q "^$pid " "$registry/hosts" || fail "the server is not in its hosts list: $(cat "$registry/hosts")"
signs_in Embedded_1 || fail "sa does not sign in to the embedded database"

# To the PostgreSQL server: prepared at the restart, with the server's own sa.
setup --postgresql --server 127.0.0.1 --port "$pg_port" --uid lumora_password --pwd "$pg_password" --production
serves Server_1 || fail "the PostgreSQL database is not served: $(tail -3 "$data.log")"
signs_in Embedded_1 && fail "the embedded database is still served"
[ "$(psql -qtA "$pg dbname=LumoraOA options=-csearch_path=lumora" -c \
  "SELECT COUNT(*) FROM zq_userinfor WHERE username = 'sa'")" = 1 ] || fail "no sa in the PostgreSQL database"
grep -q "$pg_password" "$tmp/tool.out" && fail "the tool showed the password"

# A change that leaves the password out keeps it: the port named anew.
setup --postgresql --server 127.0.0.1 --port "$pg_port" --uid lumora_password
grep -q 'pwd' "$tmp/tool.out" && fail "the tool showed the connection text"
[ -s "$registry/hosts" ] || fail "the hosts file went"
serves Server_1 || fail "the kept password does not open the server"

# Back to the embedded database, named by a relative location.
setup --embedded --folder . --production
serves Embedded_1 || fail "the embedded database is not served again"
signs_in Server_1 && fail "the PostgreSQL database is still served"
for folder in "$tmp/elsewhere" "$tmp/tool"; do
  [ -z "$(find "$folder" -name '*.db')" ] || fail "a database was made in $folder"
done
echo "switch engines: ok"
