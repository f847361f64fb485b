#!/usr/bin/env bash
# A few crash rounds (the benchmark runs fifty): writers through the
# registration page, SIGKILL of the server at a random moment, restart,
# every acknowledged write present and whole, integrity check. On the
# engine the suite runs on (LUMORA_TEST_DB, LUMORA_TEST_PG).
# Usage: crash_rounds.sh <lumora-server> <web folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
engine=sqlite
pg=""
if [ "${LUMORA_TEST_DB:-}" = postgresql ]; then
  engine=postgresql
  pg="${LUMORA_TEST_PG:?LUMORA_TEST_PG names the test server}"
fi
exec python3 "$here/../../bench/crash_rounds.py" --server "$1" --web "$2" --rounds 3 --writers 6 \
  --max-wait 1.0 --engine "$engine" --pg "$pg"
