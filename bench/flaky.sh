#!/usr/bin/env bash
# The two tests that once failed under load, run again and again while
# stress-ng loads every core: the two-host test (on a throw-away PostgreSQL
# server) and the upload-folder test. Prints the failures of each; any
# failure ends the script with status 1 and leaves the failing output.
#   bench/flaky.sh [--rounds N] [--load PERCENT]
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=20
LOAD=90
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) ROUNDS=$2; shift 2 ;;
    --load) LOAD=$2; shift 2 ;;
    *) echo "usage: bench/flaky.sh [--rounds N] [--load PERCENT]" >&2; exit 2 ;;
  esac
done
command -v stress-ng >/dev/null || { echo "flaky: stress-ng is needed (apt-get install stress-ng)" >&2; exit 2; }
# The tests run the debug build the suite uses; make it when missing.
if [ ! -x build/bin/lumora-server ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target lumora-server >/dev/null
fi
WORK=$(mktemp -d)
STRESS=""
cleanup() {
  [ -n "$STRESS" ] && kill "$STRESS" 2>/dev/null && wait "$STRESS" 2>/dev/null || true
  bash scripts/pg-test-server.sh stop "$WORK/pg" >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

PG_ENV=$(bash scripts/pg-test-server.sh start "$WORK/pg")
stress-ng --cpu 0 --cpu-load "$LOAD" --io 2 --vm 1 --vm-bytes 256M --timeout 0 --quiet &
STRESS=$!

failed=0
for t in deploy.two_hosts server.uploads; do
  bad=0
  for i in $(seq 1 "$ROUNDS"); do
    if ! (cd build && env LUMORA_TEST_DB=postgresql "$PG_ENV" \
          ctest -R "^$t\$" --output-on-failure >"$WORK/$t.$i.log" 2>&1); then
      bad=$((bad + 1))
      cp "$WORK/$t.$i.log" "build/flaky-$t-$i.log"
    fi
  done
  echo "$t: $bad of $ROUNDS rounds failed under load"
  [ "$bad" -eq 0 ] || failed=1
done
exit "$failed"
