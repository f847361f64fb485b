#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests, in a folder of its own:
#   scripts/pg-test-server.sh start [FOLDER]   initdb, start on a free loopback
#                                               port, print LUMORA_TEST_PG=...
#   scripts/pg-test-server.sh stop  [FOLDER]   stop it and remove the folder
# FOLDER defaults to build/pg. initdb refuses root, so as root the server
# runs as the system user lumora-pg (made when missing). Speed over safety:
# fsync is off; nothing here is meant to survive.
set -euo pipefail

cmd="${1:-}"
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${2:-$root/build/pg}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

bin=""
for v in 17 16 15 14 13; do
  if [ -x "/usr/lib/postgresql/$v/bin/initdb" ]; then bin="/usr/lib/postgresql/$v/bin"; break; fi
done
if [ -z "$bin" ] && command -v initdb >/dev/null; then bin="$(dirname "$(command -v initdb)")"; fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u lumora-pg -- "$@"; else "$@"; fi
}

case "$cmd" in
  start)
    [ -n "$bin" ] || { echo "no PostgreSQL server binaries found" >&2; exit 1; }
    user="$(id -un)"
    if [ "$(id -u)" -eq 0 ]; then
      id lumora-pg >/dev/null 2>&1 ||
        useradd --system --no-create-home --shell /usr/sbin/nologin lumora-pg
      user=lumora-pg
    fi
    if [ -f "$dir/env" ] && as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
      cat "$dir/env"
      exit 0
    fi
    rm -rf "$dir/data" "$dir/sock"
    mkdir -p "$dir/sock"
    [ "$(id -u)" -eq 0 ] && chown lumora-pg "$dir" "$dir/sock"
    # The C locale folds only ASCII letters, as the embedded engine does.
    as_owner "$bin/initdb" -D "$dir/data" -U "$user" --auth=trust --encoding=UTF8 --locale=C \
      >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    port=""
    for _ in $(seq 1 20); do
      p=$(( 20000 + RANDOM % 40000 ))
      if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then port=$p; break; fi
    done
    [ -n "$port" ] || { echo "no free port" >&2; exit 1; }
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 start -o \
      "-p $port -k $dir/sock -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300 -c shared_buffers=64MB" \
      >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "LUMORA_TEST_PG=host=127.0.0.1 port=$port user=$user" >"$dir/env"
    cat "$dir/env"
    ;;
  stop)
    if [ -d "$dir/data" ]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|stop [FOLDER]" >&2
    exit 2
    ;;
esac
