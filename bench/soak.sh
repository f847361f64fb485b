#!/usr/bin/env bash
# Soak: 200 signed-in sessions over a mix of pages for ten minutes on the
# embedded database; prints the error count and the resident memory every
# ten seconds (see soak.py).
#   bench/soak.sh [--duration SECONDS] [--sessions N]
set -euo pipefail
cd "$(dirname "$0")/.."
DURATION=600
SESSIONS=200
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) DURATION=$2; shift 2 ;;
    --sessions) SESSIONS=$2; shift 2 ;;
    *) echo "usage: bench/soak.sh [--duration S] [--sessions N]" >&2; exit 2 ;;
  esac
done
. bench/common.sh
start_server soak
python3 bench/soak.py --port "$PORT" --pid "$SERVER_PID" --password "$SA_PW" \
  --sessions "$SESSIONS" --duration "$DURATION"
