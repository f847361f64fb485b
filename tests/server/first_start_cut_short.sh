#!/usr/bin/env bash
# A first --sample start cut short, after its schema, after sa or after the
# sample (the server's test hook ends it there as a kill would), or by a
# SIGTERM while it runs, leaves nothing half made: the next start sets the
# sample organisation up whole, as an uncut first start does, and prints
# the passwords, which sign in. The same on a throw-away PostgreSQL server
# of its own (in the PostgreSQL pass), where two hosts' first starts on one
# new sample database take turns: both serve, and the organisation is made
# once.
# Usage: first_start_cut_short.sh <lumora-server> <web folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
. "$here/lib.sh"
server="$1"
web="$2"
tmp="$(mktemp -d)"
pg=""
cleanup() {
  stop_server
  for p in ${others:-}; do kill "$p" 2>/dev/null || true; done
  [ -n "$pg" ] && bash "$root/scripts/pg-test-server.sh" stop "$tmp/pg" >/dev/null 2>&1
  rm -rf "$tmp"
}
trap cleanup EXIT
unset LUMORA_SA_PASSWORD LUMORA_SAMPLE_PASSWORD LUMORA_TEST_STOP_AFTER

# The engine's counts of the organisation: departments and accounts.
counts() {  # counts <data>
  local q="SELECT (SELECT COUNT(*) FROM ZQ_Department) || ' ' || (SELECT COUNT(*) FROM ZQ_UserInfor)"
  if [ -n "$pg" ]; then
    psql -qtA "$pg dbname=LumoraOASample options=-csearch_path=lumora" -c "$q"
  else
    sqlite3 "$1/LumoraOASample.db" "$q"
  fi
}
signs_in() {  # signs_in <user> <password>
  case "$(curl -s -o /dev/null -w '%{redirect_url}' --data "UserName=$1&password=$2" "$base/loginverify.asp")" in
    *main.asp) return 0 ;;
    *) return 1 ;;
  esac
}
# A data folder for a first start: on PostgreSQL its store names a new
# sample database of the throw-away server.
fresh() {  # fresh <data>
  rm -rf "$1"
  mkdir -p "$1/registry"
  [ -n "$pg" ] || return 0
  PGOPTIONS='-c client_min_messages=warning' psql -q "$pg dbname=postgres" \
    -c 'DROP DATABASE IF EXISTS "LumoraOASample" WITH (FORCE)' >/dev/null
  psql -q "$pg dbname=postgres" -c 'CREATE DATABASE "LumoraOASample" TEMPLATE template0' >/dev/null
  local host port user
  host=$(sed -n 's/.*host=\([^ ]*\).*/\1/p' <<<"$pg")
  port=$(sed -n 's/.*port=\([0-9]*\).*/\1/p' <<<"$pg")
  user=$(sed -n 's/.*user=\([^ ]*\).*/\1/p' <<<"$pg")
  ( umask 077
    printf '%s\t%s\n' 'HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\ConnectString' \
      "driver={postgresql};server=$host:$port;database=LumoraOASample;uid=$user;pwd=" >"$1/registry/registry" )
}
# The start after a cut one: the whole organisation, the passwords printed.
whole_after() {  # whole_after <data> <what cut it>
  LUMORA_REGISTRY_ROOT="$1/registry" start_server "$server" "$web" "$1" --sample || fail "$2: no start after it"
  local sample_pw sa_pw
  sample_pw=$(sed -n 's/^The sample accounts .* password: \(.*\)$/\1/p' "$1.log")
  sa_pw=$(sed -n 's/^The account sa was created with the password: \(.*\)$/\1/p' "$1.log")
  [ -n "$sample_pw" ] || fail "$2: the next start printed no sample password: $(cat "$1.log")"
  [ -n "$sa_pw" ] || fail "$2: the next start printed no sa password"
  signs_in zhangwei "$sample_pw" || fail "$2: the printed sample password does not sign zhangwei in"
  signs_in sa "$sa_pw" || fail "$2: the printed sa password does not sign sa in"
  [ "$(counts "$1")" = "$reference" ] || fail "$2: the organisation is $(counts "$1"), a whole one $reference"
  stop_server
}

run_cells() {  # run_cells <engine>
  local engine=$1 data
  # An uncut first start: what a whole organisation counts.
  data="$tmp/$engine-reference"
  fresh "$data"
  LUMORA_REGISTRY_ROOT="$data/registry" start_server "$server" "$web" "$data" --sample || fail "$engine: no first start"
  stop_server
  reference=$(counts "$data")
  case "$reference" in "0 "* | *" 0" | *" 1") fail "$engine: the sample made no organisation: $reference" ;; esac

  for step in schema sa sample; do
    data="$tmp/$engine-$step"
    fresh "$data"
    status=0
    # In a shell of its own, which keeps the kill's report to itself.
    ( LUMORA_TEST_STOP_AFTER=$step LUMORA_REGISTRY_ROOT="$data/registry" \
        "$server" --port 0 --data "$data" --web "$web" --sample >"$data.cut" 2>&1
      ended=$?
      exit "$ended" ) 2>/dev/null || status=$?
    [ "$status" = 137 ] || fail "$engine: the start was not ended after $step (status $status): $(cat "$data.cut")"
    grep -q 'password:' "$data.cut" && fail "$engine: a start cut after $step printed a password"
    whole_after "$data" "$engine, cut after $step"
  done

  # A real SIGTERM while the first start sets up the database.
  data="$tmp/$engine-sigterm"
  fresh "$data"
  : >"$data.cut"
  LUMORA_REGISTRY_ROOT="$data/registry" "$server" --port 0 --data "$data" --web "$web" --sample >"$data.cut" 2>&1 &
  local cut=$!
  for _ in $(seq 1 2000); do [ -s "$data/registry/hosts" ] && break; sleep 0.01; done
  sleep 0.3
  kill -TERM "$cut"
  wait "$cut" || true
  if grep -q '^Lumora serving' "$data.cut"; then
    echo "note: $engine: the first start ended before the SIGTERM; it stands for nothing"
  else
    whole_after "$data" "$engine, SIGTERM"
  fi
}

# The embedded engine in the suite's first pass, PostgreSQL in its second.
if [ "${LUMORA_TEST_DB:-}" != postgresql ]; then
  run_cells sqlite
  echo "first start cut short: ok"
  exit 0
fi
started="$(bash "$root/scripts/pg-test-server.sh" start "$tmp/pg" 2>&1)" ||
  { echo "skipped: no PostgreSQL test server ($started)"; exit 77; }
pg="$(printf '%s\n' "$started" | sed -n 's/^LUMORA_TEST_PG=//p')"
run_cells postgresql

# Two hosts of one store, first starting at once on one new sample
# database: they take turns, both serve, and the organisation is made once.
data="$tmp/two-hosts"
fresh "$data"
mkdir -p "$tmp/uploads"
others=""
for h in 1 2; do
  LUMORA_REGISTRY_ROOT="$data/registry" LUMORA_UPLOAD_DIR="$tmp/uploads" \
    "$server" --port 0 --data "$data-host$h" --web "$web" --sample >"$data-host$h.log" 2>&1 &
  others="$others $!"
done
for h in 1 2; do
  for _ in $(seq 1 6000); do grep -q '^Lumora serving' "$data-host$h.log" && break; sleep 0.02; done
  grep -q '^Lumora serving' "$data-host$h.log" || fail "host $h of two did not serve: $(cat "$data-host$h.log")"
done
[ "$(cat "$data"-host*.log | grep -c '^The sample accounts')" = 1 ] ||
  fail "the sample organisation was not made once: $(cat "$data"-host*.log)"
[ "$(counts "$data")" = "$reference" ] || fail "two hosts made $(counts "$data"), a whole one $reference"
echo "first start cut short: ok"
