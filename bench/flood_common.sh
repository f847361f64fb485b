# Shared by the flood benches, after bench/common.sh: a server of the sample
# organisation on SQLite or on a PostgreSQL server of the bench's own.
SAMPLE_PW=sample$RANDOM$RANDOM

# restart_pg_with OPTIONS: the server of start_pg again, with the options
# of scripts/pg-test-server.sh and OPTIONS after them.
restart_pg_with() {
  local data port as=()
  data=$(cat "$PG_DIR/datadir")
  port=$(sed -n 's/.*port=\([0-9]*\).*/\1/p' <<<"$PG")
  [ "$(id -u)" -eq 0 ] && as=(runuser -u lumora-pg --)
  local bin
  bin=$(dirname "$(ls /usr/lib/postgresql/*/bin/pg_ctl | tail -1)")
  "${as[@]}" "$bin/pg_ctl" -D "$data" -w -t 30 restart -o \
    "-p $port -k $(dirname "$data")/sock -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c shared_buffers=64MB $1" \
    >/dev/null
}

# flood_server NAME ENGINE MAX_CONNECTIONS [env...]: a server of the sample
# organisation in $WORK/NAME, on SQLite or on PostgreSQL with at most
# MAX_CONNECTIONS connections; sets PORT and SERVER_PID (and PG).
flood_server() {
  local name=$1 engine=$2 most=$3
  shift 3
  if [ "$engine" = postgresql ]; then
    [ -n "${PG:-}" ] || start_pg
    restart_pg_with "-c max_connections=$most"
    pg_database "$name" LumoraOASample
  fi
  SERVER_ARGS=--sample start_server "$name" "$@" LUMORA_SAMPLE_PASSWORD=$SAMPLE_PW
}
