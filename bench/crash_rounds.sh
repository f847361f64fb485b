#!/usr/bin/env bash
# Fifty crash rounds on the embedded database and fifty on a throw-away
# PostgreSQL server (see crash_rounds.py for what a round checks).
#   bench/crash_rounds.sh [--rounds N] [--writers N] [--file-writers N] [--longest-save S] [--no-postgresql]
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=50
WRITERS=8
FILE_WRITERS=4
POSTGRESQL=1
LONGEST_SAVE=()
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) ROUNDS=$2; shift 2 ;;
    --writers) WRITERS=$2; shift 2 ;;
    --file-writers) FILE_WRITERS=$2; shift 2 ;;
    --longest-save) LONGEST_SAVE=(--longest-save "$2"); shift 2 ;;
    --no-postgresql) POSTGRESQL=0; shift ;;
    *) echo "usage: bench/crash_rounds.sh [--rounds N] [--writers N] [--file-writers N] [--longest-save S] [--no-postgresql]" >&2; exit 2 ;;
  esac
done
. bench/common.sh
python3 bench/crash_rounds.py --server "$SERVER_BIN" --web "$ROOT/web" --rounds "$ROUNDS" \
  --writers "$WRITERS" --file-writers "$FILE_WRITERS" "${LONGEST_SAVE[@]}" --engine sqlite | tail -1
if [ "$POSTGRESQL" = 1 ]; then
  PG_DIR=$WORK/pg
  if ! PG_ENV=$(bash scripts/pg-test-server.sh start "$PG_DIR" 2>"$WORK/pg.err"); then
    echo "postgresql: not run ($(head -1 "$WORK/pg.err"))"
    exit 0
  fi
  python3 bench/crash_rounds.py --server "$SERVER_BIN" --web "$ROOT/web" --rounds "$ROUNDS" \
    --writers "$WRITERS" --file-writers "$FILE_WRITERS" "${LONGEST_SAVE[@]}" --engine postgresql --pg "${PG_ENV#LUMORA_TEST_PG=}" | tail -1
fi
