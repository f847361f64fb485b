#!/usr/bin/env bash
# Builds everything and runs every test through CTest (the page sweep and
# a few crash rounds of the server among them); then, when a throw-away
# PostgreSQL server can be started, the database-layer and page tests and
# the crash rounds again on PostgreSQL.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh --test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j"$(nproc)" "$@")

if pg_env=$(scripts/pg-test-server.sh start build/pg); then
  trap 'scripts/pg-test-server.sh stop build/pg' EXIT
  echo "Again on PostgreSQL (${pg_env#LUMORA_TEST_PG=})"
  (cd build && LUMORA_TEST_DB=postgresql LUMORA_TEST_PG="${pg_env#LUMORA_TEST_PG=}" \
    ctest --output-on-failure -j"$(nproc)" -LE e2e "$@")
else
  echo "No PostgreSQL test server could be started: the PostgreSQL pass is left out" >&2
fi
