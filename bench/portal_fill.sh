#!/usr/bin/env bash
# A portal visitor filling the upload folder from one address, this build
# beside another one (BEFORE_BIN), on the embedded engine or PostgreSQL:
# registering accounts and sending each pictures of 1,000,000 bytes until a
# receiver refuses, with 1 and 6 client threads; then one customer saving a
# help-desk request each second listing all the pictures he may send. Each
# line prints the registrations and the stored pictures of the run and how
# much the upload folder grew, as a rate per minute, and the load.
#   BEFORE_BIN=DIR/lumora-server bench/portal_fill.sh [--engine sqlite|postgresql]
#       [--seconds 30] [--threads "1 6"]
# SERVER_BIN names this build's server (common.sh builds a Release one
# without it).
set -euo pipefail
cd "$(dirname "$0")/.."
ENGINE=sqlite
SECONDS_RUN=30
THREADS="1 6"
usage() { sed -n 8,9p "$0" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --engine) ENGINE=$2; shift 2 ;;
    --seconds) SECONDS_RUN=$2; shift 2 ;;
    --threads) THREADS=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "${BEFORE_BIN:-}" ] && { [ "$ENGINE" = sqlite ] || [ "$ENGINE" = postgresql ]; } || usage
command -v curl >/dev/null || apt-get install -y -qq curl >/dev/null
command -v psql >/dev/null || apt-get install -y -qq postgresql-client >/dev/null
. bench/common.sh

folder_bytes() { du -sb "$WORK/$1/data/file" | cut -f1; }
# run NAME PORT THREADS MODE: one run against the server; prints its line.
run() {
  local name=$1 port=$2 threads=$3 mode=$4 before after out
  before=$(folder_bytes "$name")
  out=$(python3 bench/portal_fill.py "http://127.0.0.1:$port" "$SECONDS_RUN" "$threads" "$mode" 1000000 "$TYPE")
  after=$(folder_bytes "$name")
  python3 - "$name" "$mode" "$threads" "$SECONDS_RUN" "$before" "$after" "$out" "$(cut -d' ' -f1 /proc/loadavg)" <<'PY'
import sys
name, mode, threads, seconds, before, after, out, load = sys.argv[1:]
per = 60 / float(seconds)
r, p = out.split()[1], out.split()[3]
print(f"{name:6} {mode:8} threads {threads}: registrations {int(r) * per:6.0f}/min, pictures {int(p) * per:6.0f}/min,"
      f" folder +{(int(after) - int(before)) * per / 2**30:6.3f} GiB/min (load {load})")
PY
}

builds_databases "$ENGINE"
declare -A PORTS
for name in after before; do
  [ "$name" = after ] && bin=$SERVER_BIN || bin=$BEFORE_BIN
  serve_build "$name" "$bin"
  server_sql "$name" "INSERT INTO ZQ_ReqType (ReqTypeName, ParentID, OrderNumber) VALUES ('bench', 0, 1)"
done
TYPE=1
for name in before after; do
  for t in $THREADS; do run "$name" "${PORTS[$name]}" "$t" register; done
  run "$name" "${PORTS[$name]}" 1 requests
done
