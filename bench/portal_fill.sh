#!/usr/bin/env bash
# A portal visitor filling the upload folder from one address, this build
# beside another one (BEFORE_BIN), on the embedded engine or PostgreSQL:
# registering accounts and sending each pictures of 1,000,000 bytes until a
# receiver refuses, with 1 and 6 client threads; then one customer saving a
# help-desk request each second listing all the pictures he may send; then
# what text alone stores: a customer saving requests of 1,000,000 bytes of
# content, and a visitor applying for staff accounts with 1,000,000 bytes of
# remark, from one address and from the /64s of one /48 (claimed through a
# trusted balancer's header). Each line prints the registrations and the
# stores of the run and how much the upload folder and the database grew, as
# a rate per minute, and the load.
#   BEFORE_BIN=DIR/lumora-server bench/portal_fill.sh [--engine sqlite|postgresql]
#       [--seconds 30] [--threads "1 6"] [--only text]
# SERVER_BIN names this build's server (common.sh builds a Release one
# without it).
set -euo pipefail
cd "$(dirname "$0")/.."
ENGINE=sqlite
SECONDS_RUN=30
THREADS="1 6"
ONLY=""
usage() { sed -n 14,15p "$0" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --engine) ENGINE=$2; shift 2 ;;
    --seconds) SECONDS_RUN=$2; shift 2 ;;
    --threads) THREADS=$2; shift 2 ;;
    --only) ONLY=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "${BEFORE_BIN:-}" ] && { [ "$ENGINE" = sqlite ] || [ "$ENGINE" = postgresql ]; } || usage
command -v curl >/dev/null || apt-get install -y -qq curl >/dev/null
command -v psql >/dev/null || apt-get install -y -qq postgresql-client >/dev/null
. bench/common.sh

folder_bytes() { du -sb "$WORK/$1/data/file" | cut -f1; }
# What the database holds: the embedded files, or the server's database.
database_bytes() {
  if [ -n "${PG:-}" ]; then
    psql -At "$PG dbname=$1" -c "SELECT pg_database_size(current_database())"
  else
    find "$WORK/$1/data" -path "$WORK/$1/data/file" -prune -o -name '*.db*' -printf '%s\n' | awk '{s += $1} END {print s + 0}'
  fi
}
# run NAME PORT THREADS MODE [SPREAD]: one run against the server; prints its line.
run() {
  local name=$1 port=$2 threads=$3 mode=$4 spread=${5:-} before after dbBefore dbAfter out
  before=$(folder_bytes "$name")
  dbBefore=$(database_bytes "$name")
  out=$(python3 bench/portal_fill.py "http://127.0.0.1:$port" "$SECONDS_RUN" "$threads" "$mode" 1000000 "$TYPE" "$spread")
  after=$(folder_bytes "$name")
  dbAfter=$(database_bytes "$name")
  python3 - "$name" "$mode${spread:+ /$spread}" "$threads" "$SECONDS_RUN" "$before" "$after" "$out" "$(cut -d' ' -f1 /proc/loadavg)" \
    "$dbBefore" "$dbAfter" <<'PY'
import sys
name, mode, threads, seconds, before, after, out, load, db_before, db_after = sys.argv[1:]
per = 60 / float(seconds)
r, p = out.split()[1], out.split()[3]
print(f"{name:6} {mode:11} threads {threads}: registrations {int(r) * per:6.0f}/min, stores {int(p) * per:6.0f}/min,"
      f" folder +{(int(after) - int(before)) * per / 2**30:6.3f} GiB/min,"
      f" database +{(int(db_after) - int(db_before)) * per / 2**30:6.3f} GiB/min (load {load})")
PY
}

builds_databases "$ENGINE"
declare -A PORTS
for name in after before; do
  [ "$name" = after ] && bin=$SERVER_BIN || bin=$BEFORE_BIN
  # This client is the servers' balancer, so that it may claim the /64s of a /48.
  serve_build "$name" "$bin" LUMORA_TRUSTED_PROXIES=127.0.0.1
  server_sql "$name" "INSERT INTO ZQ_ReqType (ReqTypeName, ParentID, OrderNumber) VALUES ('bench', 0, 1)"
  server_sql "$name" "INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber) VALUES ('bench', 0, 1)"
done
TYPE=1
for name in before after; do
  if [ "$ONLY" != text ]; then
    for t in $THREADS; do run "$name" "${PORTS[$name]}" "$t" register; done
    run "$name" "${PORTS[$name]}" 1 requests
  fi
  for spread in "" 48; do
    run "$name" "${PORTS[$name]}" 1 text "$spread"
    run "$name" "${PORTS[$name]}" 1 apply "$spread"
  done
done
