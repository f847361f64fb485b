#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests, in a folder of its own:
#   scripts/pg-test-server.sh start [FOLDER [PREPARE]]
#                                               initdb, start on a free loopback
#                                               port, print LUMORA_TEST_PG=...;
#                                               PREPARE, a program, is run with
#                                               the server's data folder before
#                                               the start (other pg_hba.conf
#                                               lines, SSL settings)
#   scripts/pg-test-server.sh stop  [FOLDER]   stop it and remove its files
# FOLDER defaults to build/pg. initdb refuses root, so as root the server
# runs as the system user lumora-pg (made when missing). Speed over safety:
# fsync is off; nothing here is meant to survive.
set -euo pipefail

cmd="${1:-}"
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${2:-$root/build/pg}"
prepare="${3:-}"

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
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    user="$(id -un)"
    if [ "$(id -u)" -eq 0 ]; then
      id lumora-pg >/dev/null 2>&1 ||
        useradd --system --no-create-home --shell /usr/sbin/nologin lumora-pg
      user=lumora-pg
    fi
    if [ -f "$dir/env" ] && [ -f "$dir/datadir" ] &&
       as_owner "$bin/pg_ctl" -D "$(cat "$dir/datadir")" status >/dev/null 2>&1; then
      cat "$dir/env"
      exit 0
    fi
    # The server's own files: in the folder, or in /tmp when the server's
    # user cannot reach the folder (a checkout under /root).
    data="$dir/server"
    if [ "$(id -u)" -eq 0 ]; then
      chown lumora-pg "$dir"
      runuser -u lumora-pg -- test -w "$dir" || data="$(mktemp -d /tmp/lumora-pg.XXXXXX)"
    fi
    rm -rf "$data/data" "$data/sock"
    mkdir -p "$data/sock"
    [ "$(id -u)" -eq 0 ] && chown -R lumora-pg "$data"
    echo "$data/data" >"$dir/datadir"
    # The C locale folds only ASCII letters, as the embedded engine does.
    as_owner "$bin/initdb" -D "$data/data" -U "$user" --auth=trust --encoding=UTF8 --locale=C \
      >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    # One role signs in only with its password, so that the tools' password
    # paths meet real authentication (the first matching line decides).
    as_owner sh -c 'printf "%s\n" "host all lumora_password 127.0.0.1/32 scram-sha-256" \
      "local all lumora_password scram-sha-256" | cat - "$1" >"$1.new" && mv "$1.new" "$1"' _ "$data/data/pg_hba.conf"
    if [ -n "$prepare" ]; then
      "$prepare" "$data/data" >>"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
      [ "$(id -u)" -eq 0 ] && chown -R lumora-pg "$data/data"
    fi
    # A port below the kernel's range for outgoing connections (from
    # 32768), so that no client's socket holds it; tried again on a clash
    # with another server started meanwhile.
    # A full -j's tests at once: about twenty a test slot, a flood test
    # alone about fifty.
    connections=$(( $(nproc) * 30 + 100 ))
    [ "$connections" -ge 300 ] || connections=300
    started=""
    for _ in $(seq 1 5); do
      port=""
      for _ in $(seq 1 20); do
        p=$(( 20000 + RANDOM % 12000 ))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then port=$p; break; fi
      done
      [ -n "$port" ] || { echo "no free port" >&2; exit 1; }
      if as_owner "$bin/pg_ctl" -D "$data/data" -l "$data/server.log" -w -t 30 start -o \
        "-p $port -k $data/sock -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=$connections -c shared_buffers=64MB" \
        >/dev/null; then
        started=1
        break
      fi
    done
    [ -n "$started" ] || { cat "$data/server.log" >&2; exit 1; }
    echo "LUMORA_TEST_PG=host=127.0.0.1 port=$port user=$user" >"$dir/env"
    cat "$dir/env"
    ;;
  stop)
    [ -d "$dir" ] || exit 0
    if [ -f "$dir/datadir" ]; then
      data="$(cat "$dir/datadir")"
      as_owner "$bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
      case "$data" in
        */data) rm -rf "${data%/data}" ;;
      esac
    fi
    rm -f "$dir/env" "$dir/datadir" "$dir/initdb.log"
    rmdir "$dir" 2>/dev/null || true
    ;;
  *)
    echo "usage: $0 start|stop [FOLDER]" >&2
    exit 2
    ;;
esac
