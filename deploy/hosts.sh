#!/usr/bin/env bash
# Several Lumora hosts behind nginx on loopback, against one PostgreSQL
# server and one upload folder; runs as a normal user, everything in FOLDER.
#   deploy/hosts.sh start FOLDER --pg "host=H port=P user=U" [--hosts N]
#                   [--database NAME] [--port LISTEN] [--server BIN] [--web DIR]
#                   [--tls-cert PEM --tls-key PEM [--tls-port PORT]]
#   deploy/hosts.sh stop FOLDER
# FOLDER holds: registry/ (the one registry store of the installation, in
# whose hosts list each host records itself while it runs, so the set-up
# tool's restart and a restore reach every host), file/ (the shared
# upload folder), host-I/ (each host's own data), host-I.pid, host-I.port,
# host-I.log, nginx/ and "address" (the balancer's address). A password for
# the database comes from LUMORA_PG_PASSWORD. The hosts get the rest of the
# environment (LUMORA_SA_PASSWORD for the first account and so on), and
# LUMORA_SITE_URL, unless given, is the balancer's address. With a
# certificate and its key the balancer answers over TLS on the TLS port
# (a free one unless given) and sends plain requests to the LISTEN port
# there, with HSTS; the address is then the TLS one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"

usage() {
  sed -n '4,7p' "$0" | sed 's/^# *//' >&2
  exit 2
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# A start (a host preparing its database, nginx writing its pid) takes
# long on a loaded machine: each wait lasts as long as the process lives,
# within this many seconds.
patience=120

# wait_for URL LOG PID: until the address answers (any certificate will do).
wait_for() {
  local deadline=$((SECONDS + patience))
  while [ "$SECONDS" -lt "$deadline" ]; do
    curl -sk -o /dev/null "$1" && return 0
    kill -0 "$3" 2>/dev/null || { cat "$2" >&2; return 1; }
    sleep 0.05
  done
  echo "no answer from $1" >&2
  cat "$2" >&2
  return 1
}

# port_of LOG PID: the port the host took, from its first line.
port_of() {
  local deadline=$((SECONDS + patience)) port
  while [ "$SECONDS" -lt "$deadline" ]; do
    port=$(sed -n 's#^Lumora serving http://[^/]*:\([0-9]*\)/.*#\1#p' "$1")
    [ -n "$port" ] && { echo "$port"; return 0; }
    kill -0 "$2" 2>/dev/null || { cat "$1" >&2; return 1; }
    sleep 0.05
  done
  echo "the host of $1 did not start" >&2
  return 1
}

# is_ours KIND PID DIR: whether the process is this folder's host or
# balancer, not one a pid file copied with the folder names (another
# site's, or a process that took the id since).
is_ours() {
  local kind="$1" pid="$2" dir="$3"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  if [ "$kind" = host ]; then
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "LUMORA_REGISTRY_ROOT=$dir/registry"
  else
    # The master shows its command line as its title, one text.
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- " -c $dir/nginx/nginx.conf "
  fi
}

stop() {
  local dir="$1" pid kind
  if [ -f "$dir/nginx/nginx.pid" ]; then
    pid=$(cat "$dir/nginx/nginx.pid")
    ! is_ours nginx "$pid" "$dir" || kill "$pid" 2>/dev/null || true
  fi
  for f in "$dir"/host-*.pid; do
    [ -f "$f" ] || continue
    pid=$(cat "$f")
    ! is_ours host "$pid" "$dir" || kill "$pid" 2>/dev/null || true
  done
  for f in "$dir"/host-*.pid "$dir/nginx/nginx.pid"; do
    [ -f "$f" ] || continue
    kind=host
    [ "$f" = "$dir/nginx/nginx.pid" ] && kind=nginx
    for _ in $(seq 1 100); do is_ours "$kind" "$(cat "$f")" "$dir" || break; sleep 0.05; done
    rm -f "$f"
  done
}

cmd="${1:-}"
dir="${2:-}"
[ -n "$cmd" ] && [ -n "$dir" ] || usage
shift 2
case "$cmd" in
  stop) [ -d "$dir" ] && stop "$(cd "$dir" && pwd)"; exit 0 ;;
  start) ;;
  *) usage ;;
esac

hosts=2 pg="" database=LumoraOA listen="" server="" web="$root/web" tls_cert="" tls_key="" tls_port=""
while [ $# -gt 0 ]; do
  case "$1" in
    --hosts) hosts=$2; shift 2 ;;
    --tls-cert) tls_cert=$2; shift 2 ;;
    --tls-key) tls_key=$2; shift 2 ;;
    --tls-port) tls_port=$2; shift 2 ;;
    --pg) pg=$2; shift 2 ;;
    --database) database=$2; shift 2 ;;
    --port) listen=$2; shift 2 ;;
    --server) server=$2; shift 2 ;;
    --web) web=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "$pg" ] || usage
{ [ -n "$tls_cert" ] && [ -n "$tls_key" ]; } || { [ -z "$tls_cert" ] && [ -z "$tls_key" ]; } ||
  { echo "--tls-cert and --tls-key go together" >&2; exit 2; }
if [ -n "$tls_cert" ]; then
  for f in "$tls_cert" "$tls_key"; do [ -r "$f" ] || { echo "cannot read $f" >&2; exit 1; }; done
  tls_cert="$(cd "$(dirname "$tls_cert")" && pwd)/$(basename "$tls_cert")"
  tls_key="$(cd "$(dirname "$tls_key")" && pwd)/$(basename "$tls_key")"
fi
[[ "$database" =~ ^[A-Za-z0-9_]+$ ]] || { echo "a database name of letters, digits and _ only" >&2; exit 2; }
if [ -z "$server" ]; then
  for s in "$root/build/bin/lumora-server" "$(command -v lumora-server || true)"; do
    [ -x "$s" ] && { server=$s; break; }
  done
fi
[ -x "$server" ] || { echo "no lumora-server (build it, or give --server)" >&2; exit 1; }
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || { echo "nginx is missing (Debian: nginx-light)" >&2; exit 1; }
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"

mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
stop "$dir"
pg_host=$(sed -n 's/.*host=\([^ ]*\).*/\1/p' <<<"$pg")
pg_port=$(sed -n 's/.*port=\([0-9]*\).*/\1/p' <<<"$pg")
pg_user=$(sed -n 's/.*user=\([^ ]*\).*/\1/p' <<<"$pg")
[ -n "$pg_host" ] && [ -n "$pg_port" ] && [ -n "$pg_user" ] || { echo "--pg needs host=, port= and user=" >&2; exit 2; }

# The database, once for all hosts.
export PGPASSWORD="${LUMORA_PG_PASSWORD:-}"
if [ -z "$(psql -qtA "host=$pg_host port=$pg_port user=$pg_user dbname=postgres" \
      -c "SELECT 1 FROM pg_database WHERE datname = '$database'")" ]; then
  psql -q "host=$pg_host port=$pg_port user=$pg_user dbname=postgres" \
    -c "CREATE DATABASE \"$database\" TEMPLATE template0" >/dev/null
fi

# One registry store: one line per value, its path and its text, a tab
# between, backslashes doubled; the password braced so ";" and "=" survive.
# The connection text is written anew; every other value (the store's
# StoreID, the folders the hosts recorded) stays, so the installation stays
# the same one from start to start.
mkdir -p "$dir/registry" "$dir/file" "$dir/nginx/tmp"
chmod 700 "$dir/registry"
pwd_part="${LUMORA_PG_PASSWORD:+{$LUMORA_PG_PASSWORD\}}"
connect_key='HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\ConnectString'
( umask 077
  { [ -f "$dir/registry/registry" ] &&
      key="$connect_key" awk -F '\t' 'tolower($1) != tolower(ENVIRON["key"])' "$dir/registry/registry"
    printf '%s\t%s\n' "$connect_key" \
      "driver={postgresql};server=$pg_host:$pg_port;database=$database;uid=$pg_user;pwd=$pwd_part"
  } >"$dir/registry/registry.new"
  mv -f "$dir/registry/registry.new" "$dir/registry/registry" )

export LUMORA_REGISTRY_ROOT="$dir/registry"
export LUMORA_UPLOAD_DIR="$dir/file"
export LUMORA_TRUSTED_PROXIES=127.0.0.1
# Any local user can reach the hosts on 127.0.0.1 too: they believe what a
# request says of its client only with this deploy's secret, which nginx
# adds. It goes to the hosts in their environment and to nginx in its
# 0600 configuration; never on a command line.
proxy_secret=$(od -An -N32 -tx1 /dev/urandom | tr -d ' \n')
[ ${#proxy_secret} -eq 64 ] || { echo "no secret could be made for the balancer" >&2; exit 1; }
site_url_given="${LUMORA_SITE_URL:-}"
# The schema and the first account, made once before the hosts start at once.
"$server" --data "$dir/host-1" --web "$web" --prepare-only >"$dir/prepare.log" 2>&1 ||
  { cat "$dir/prepare.log" >&2; exit 1; }
cat "$dir/prepare.log"

# start_hosts: the hosts, each on a port of its own choosing (a port found
# free and then handed on could be taken by another process meanwhile),
# named in host-I.port and in the upstreams.
start_hosts() {
  upstreams=""
  for i in $(seq 1 "$hosts"); do
    : >"$dir/host-$i.log"
    LUMORA_PROXY_SECRET="$proxy_secret" "$server" --port 0 --data "$dir/host-$i" --web "$web" \
      >>"$dir/host-$i.log" 2>&1 &
    echo $! >"$dir/host-$i.pid"
  done
  for i in $(seq 1 "$hosts"); do
    port=$(port_of "$dir/host-$i.log" "$(cat "$dir/host-$i.pid")")
    echo "$port" >"$dir/host-$i.port"
    upstreams+="    server 127.0.0.1:$port max_fails=1 fail_timeout=5s;"$'\n'
    wait_for "http://127.0.0.1:$port/" "$dir/host-$i.log" "$(cat "$dir/host-$i.pid")"
  done
}

user_line=""
# As root nginx would hand its workers to nobody, who cannot reach FOLDER.
[ "$(id -u)" -eq 0 ] && user_line="user root;"
# nginx is told its ports, known before the hosts start: mailed links name
# the balancer. A port found free here may be taken before nginx binds it,
# and is then found again (the hosts learn the new address).
pick_listen="" pick_tls=""
[ -n "$listen" ] || pick_listen=yes
[ -n "$tls_cert" ] && [ -z "$tls_port" ] && pick_tls=yes
started=""
for attempt in 1 2 3 4 5; do
  [ -z "$pick_listen" ] || listen=$(free_port)
  [ -z "$pick_tls" ] || tls_port=$(free_port)
  if [ -n "$tls_cert" ]; then
    address="https://127.0.0.1:$tls_port"
    site_listen="127.0.0.1:$tls_port ssl"
    tls_lines="    ssl_certificate $tls_cert;
    ssl_certificate_key $tls_key;
    ssl_protocols TLSv1.2 TLSv1.3;"
    hsts='      add_header Strict-Transport-Security "max-age=31536000" always;'
    redirect="  server {
    listen 127.0.0.1:$listen;
    return 301 https://\$host:$tls_port\$request_uri;
  }"
    secure="; Secure"
  else
    address="http://127.0.0.1:$listen"
    site_listen="127.0.0.1:$listen" tls_lines="" hsts="" redirect="" secure=""
  fi
  if [ -z "$started" ] || [ -z "$site_url_given" ]; then
    [ -z "$started" ] || stop "$dir"
    export LUMORA_SITE_URL="${site_url_given:-$address/}"
    start_hosts
    started=yes
  fi
  UPSTREAMS="$upstreams" TLS="$tls_lines" HSTS="$hsts" REDIRECT="$redirect" SECRET="$proxy_secret" \
    python3 - "$here/nginx.conf.in" \
    "$dir/nginx/nginx.conf" "$dir/nginx" "$site_listen" "$user_line" "$secure" <<'PY'
import os, sys
src, out, prefix, listen, user, secure = sys.argv[1:]
text = open(src).read()
for k, v in (("@PREFIX@", prefix), ("@LISTEN@", listen), ("@USER@", user), ("@SECURE@", secure),
             ("@UPSTREAMS@", os.environ["UPSTREAMS"].rstrip("\n")), ("@TLS@", os.environ["TLS"]),
             ("@HSTS@", os.environ["HSTS"]), ("@REDIRECT@", os.environ["REDIRECT"]),
             ("@SECRET@", os.environ["SECRET"])):
    text = text.replace(k, v)
# It holds the hosts' secret: the owner's alone.
fd = os.open(out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
os.fchmod(fd, 0o600)
with os.fdopen(fd, "w") as f:
    f.write(text)
PY
  "$nginx_bin" -p "$dir/nginx" -c "$dir/nginx/nginx.conf" -e "$dir/nginx/error.log" \
    >"$dir/nginx/start.log" 2>&1 && break
  { [ -n "$pick_listen" ] || [ -n "$pick_tls" ]; } && [ "$attempt" -lt 5 ] &&
    grep -q 'Address already in use' "$dir/nginx/start.log" && continue
  cat "$dir/nginx/start.log" >&2
  exit 1
done
# The master writes its pid once it has left the shell.
deadline=$((SECONDS + patience))
until [ -s "$dir/nginx/nginx.pid" ]; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "nginx wrote no pid" >&2; cat "$dir/nginx/error.log" >&2; exit 1; }
  sleep 0.05
done
wait_for "$address/" "$dir/nginx/error.log" "$(cat "$dir/nginx/nginx.pid")"
echo "$address" >"$dir/address"
echo "Lumora on $hosts hosts: $address/"
