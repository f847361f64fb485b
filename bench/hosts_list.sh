#!/usr/bin/env bash
# The hosts list read at a server's start and by Resetweb.sh, beside another
# build's: with a list of ENTRIES dead entries (2,000,000 by default, about
# 108 MB), how long a starting server takes until it has listed itself, and
# how long Resetweb.sh takes (cut at 120 s). Each figure with the load.
# Usage: bench/hosts_list.sh [OTHER_BIN_DIR] (this build's bin is
#        NEW_BIN_DIR, build/bin by default); ENTRIES=N for another count.
set -euo pipefail
cd "$(dirname "$0")/.."
NEW_BIN_DIR=${NEW_BIN_DIR:-build/bin}
OTHER_BIN_DIR=${1:-}
ENTRIES=${ENTRIES:-2000000}
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
load() { echo "(load $(cut -d' ' -f1-3 /proc/loadavg))"; }
ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

# Dead entries of this machine and boot, as whole as a server writes them.
python3 - "$work/list" "$ENTRIES" <<'PY'
import socket, sys
boot = open("/proc/sys/kernel/random/boot_id").read().strip()
line = f"4194305 12345 {boot} {socket.gethostname()} 1:1 1:1 /nowhere/file\n".encode()
with open(sys.argv[1], "wb") as out:
    out.write(line * int(sys.argv[2]))
PY
echo "hosts list: $ENTRIES dead entries, $(( $(stat -c %s "$work/list") / 1048576 )) MiB"

measure() {  # measure NAME BIN_DIR
  local name=$1 bin=$2 data="$work/$1"
  mkdir -p "$data/registry"
  cp "$work/list" "$data/registry/hosts"
  local began
  began=$(date +%s%N)
  LUMORA_SA_PASSWORD=Bench_1 LUMORA_REGISTRY_ROOT="$data/registry" "$bin/lumora-server" --port 0 --data "$data" \
    --web web >"$data.log" 2>&1 &
  pid=$!
  local listed=""
  while [ -z "$listed" ] && kill -0 "$pid" 2>/dev/null; do
    if [ "$(stat -c %s "$data/registry/hosts")" -lt 1048576 ] && grep -q "^$pid " "$data/registry/hosts"; then
      listed=$(ms_since "$began")
    else
      sleep 0.01
    fi
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  echo "$name: a start listed itself after ${listed:-never} ms $(load)"
  cp "$work/list" "$data/registry/hosts"
  began=$(date +%s%N)
  local status=0
  LUMORA_REGISTRY_ROOT="$data/registry" timeout 120 sh "$bin/Resetweb.sh" >/dev/null 2>&1 || status=$?
  echo "$name: Resetweb.sh ended after $(ms_since "$began") ms with status $status (124: cut at 120 s) $(load)"
}

measure "this build" "$NEW_BIN_DIR"
[ -n "$OTHER_BIN_DIR" ] && measure "other build ($OTHER_BIN_DIR)" "$OTHER_BIN_DIR"
exit 0
