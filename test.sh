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

sqlite_status=0
(cd build && ctest --output-on-failure -j"$(nproc)" "$@") || sqlite_status=$?

pg_status=0
if pg_env=$(scripts/pg-test-server.sh start build/pg); then
  trap 'scripts/pg-test-server.sh stop build/pg' EXIT
  echo "Again on PostgreSQL (${pg_env#LUMORA_TEST_PG=})"
  (cd build && LUMORA_TEST_DB=postgresql LUMORA_TEST_PG="${pg_env#LUMORA_TEST_PG=}" \
    ctest --output-on-failure -j"$(nproc)" -LE e2e "$@") || pg_status=$?
else
  echo "No PostgreSQL test server could be started: the PostgreSQL pass is left out" >&2
fi

[ "$sqlite_status" -eq 0 ] || echo "The SQLite pass failed (status $sqlite_status)" >&2
[ "$pg_status" -eq 0 ] || echo "The PostgreSQL pass failed (status $pg_status)" >&2
[ "$sqlite_status" -eq 0 ] && [ "$pg_status" -eq 0 ]
