#!/usr/bin/env bash
# Measures, in one run on this machine, the requests per second of a
# signed-in page (one indexed query, about 2 KB written; each connection in
# a session of its own) against nginx serving a static 2 KB file, 64
# connections each, and prints "ratio <a/b>". Then the server's resident
# memory with 10,000 idle sessions.
#   bench/run.sh [--duration SECONDS] [--page ADDRESS]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DURATION=10
PAGE=/SA_SysPersonal.asp
CONNECTIONS=64
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) DURATION=$2; shift 2 ;;
    --page) PAGE=$2; shift 2 ;;
    *) echo "usage: bench/run.sh [--duration S] [--page ADDRESS]" >&2; exit 2 ;;
  esac
done

for p in wrk nginx curl; do
  command -v "$p" >/dev/null || { apt-get install -y -qq "$p" >/dev/null; }
done
bash scripts/deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target lumora-server >/dev/null

WORK=$(mktemp -d)
SERVER_PID=""
NGINX_PID=""
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
  [ -n "$NGINX_PID" ] && kill "$NGINX_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# The suite on its embedded database.
PORT=$(free_port)
SA_PW=bench-$RANDOM$RANDOM
LUMORA_SA_PASSWORD=$SA_PW LUMORA_REGISTRY_ROOT=$WORK/registry \
  build-bench/bin/lumora-server --port "$PORT" --data "$WORK/data" --web "$ROOT/web" \
  >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$PORT/" && break; sleep 0.1; done

# One signed-in session per connection.
COOKIES=()
for i in $(seq "$CONNECTIONS"); do
  c=$(curl -s -D - -o /dev/null --data-urlencode "username=sa" --data-urlencode "password=$SA_PW" \
        "http://127.0.0.1:$PORT/loginverify.asp" | tr -d '\r' |
      sed -n 's/^[Ss]et-[Cc]ookie: \([^;]*\).*/\1/p' | tail -1)
  COOKIES+=("$c")
done
{
  echo 'local cookies = {'
  for c in "${COOKIES[@]}"; do echo "  \"$c\","; done
  echo '}'
  cat <<'LUA'
local n = 0
setup = function(thread) thread:set("id", n); n = n + 1 end
init = function() counter = 0 end
request = function()
  counter = counter + 1
  local c = cookies[((id * 1000 + counter) % #cookies) + 1]
  return wrk.format("GET", nil, { ["Cookie"] = c })
end
LUA
} >"$WORK/sessions.lua"
BYTES=$(curl -s -H "Cookie: ${COOKIES[0]}" "http://127.0.0.1:$PORT$PAGE" | wc -c)

rps() { sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p'; }
A=$(wrk -t4 -c"$CONNECTIONS" -d"${DURATION}s" -s "$WORK/sessions.lua" "http://127.0.0.1:$PORT$PAGE" | rps)

# nginx with a static 2 KB file.
NPORT=$(free_port)
mkdir -p "$WORK/nginx/html" "$WORK/nginx/logs"
head -c 2048 /dev/zero | tr '\0' 'x' >"$WORK/nginx/html/static.html"
cat >"$WORK/nginx/nginx.conf" <<CONF
worker_processes auto;
pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  server { listen 127.0.0.1:$NPORT; root $WORK/nginx/html; }
}
CONF
nginx -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" -g 'daemon off;' &
NGINX_PID=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$NPORT/static.html" && break; sleep 0.1; done
B=$(wrk -t4 -c"$CONNECTIONS" -d"${DURATION}s" "http://127.0.0.1:$NPORT/static.html" | rps)

echo "page $PAGE ($BYTES bytes): $A requests/s"
echo "nginx static 2 KB: $B requests/s"
python3 -c "print('ratio %.3f' % ($A / $B))"

# Resident memory with 10,000 idle sessions (each request without a cookie
# opens a new one).
python3 - "$PORT" <<'PY'
import socket, sys
port = int(sys.argv[1])
req = b"GET /login.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
s = socket.create_connection(("127.0.0.1", port))
f = s.makefile("rb")
for _ in range(10000):
    s.sendall(req)
    length = 0
    while True:
        line = f.readline()
        if line in (b"\r\n", b""):
            break
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":")[1])
    f.read(length)
s.close()
PY
echo "resident memory with 10,000 idle sessions: $(awk '/VmRSS/ {printf "%.1f MB", $2/1024}' /proc/$SERVER_PID/status)"
