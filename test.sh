#!/usr/bin/env bash
# Builds everything and runs every test through CTest (the page sweep and
# a few crash rounds of the server among them); then, when a throw-away
# PostgreSQL server can be started, the database-layer and page tests and
# the crash rounds again on PostgreSQL. The second pass runs whatever the
# first gave, so one red test does not hide the other engine's state; the
# script fails when either pass failed.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh --test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
# Said once, where the tests run as root place what their unprivileged
# account runs outside the checkout, and why.
python3 -B tests/support/hosts_account.py tell . build || true

failed_list=build/Testing/Temporary/LastTestsFailed.log
sqlite_status=0
rm -f "$failed_list"
(cd build && ctest --output-on-failure -j"$(nproc)" "$@") || sqlite_status=$?
# The second pass writes over CTest's list, and its output pushes the first
# pass's failures far up a long log: keep the list to repeat at the end.
if [ "$sqlite_status" -ne 0 ]; then
  cp -f "$failed_list" build/sqlite-failed.log 2>/dev/null || : >build/sqlite-failed.log
  cp -f build/Testing/Temporary/LastTest.log build/sqlite-tests.log 2>/dev/null || true
fi
rm -f "$failed_list"

pg_status=0
if pg_env=$(scripts/pg-test-server.sh start build/pg); then
  trap 'scripts/pg-test-server.sh stop build/pg' EXIT
  echo "Again on PostgreSQL (${pg_env#LUMORA_TEST_PG=})"
  (cd build && LUMORA_TEST_DB=postgresql LUMORA_TEST_PG="${pg_env#LUMORA_TEST_PG=}" \
    ctest --output-on-failure -j"$(nproc)" -LE e2e "$@") || pg_status=$?
else
  echo "No PostgreSQL test server could be started: the PostgreSQL pass is left out" >&2
fi

if [ "$sqlite_status" -ne 0 ]; then
  echo "The SQLite pass failed (status $sqlite_status):" >&2
  scripts/failed-tails.sh build/sqlite-tests.log build/sqlite-failed.log >&2
fi
if [ "$pg_status" -ne 0 ]; then
  echo "The PostgreSQL pass failed (status $pg_status):" >&2
  scripts/failed-tails.sh build/Testing/Temporary/LastTest.log "$failed_list" >&2
fi
[ "$sqlite_status" -eq 0 ] && [ "$pg_status" -eq 0 ]
