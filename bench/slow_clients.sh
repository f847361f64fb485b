#!/usr/bin/env bash
# Slow clients beside ordinary ones: SLOW (20,000) connections from one
# client address (127.0.0.2) that each send a request head one line every
# 15 seconds, and open a new connection whenever the server drops one,
# while an ordinary client (127.0.0.1) asks for a page every 50 ms. Prints
# the ordinary requests' p50, p99 and longest answer and how many went
# unanswered, first alone and then beside the slow clients, with how many
# connections the server held and the load average.
#   bench/slow_clients.sh [--slow N] [--seconds S]
set -euo pipefail
cd "$(dirname "$0")/.."
SLOW=20000
SECONDS_=60
while [ $# -gt 0 ]; do
  case "$1" in
    --slow) SLOW=$2; shift 2 ;;
    --seconds) SECONDS_=$2; shift 2 ;;
    *) echo "usage: bench/slow_clients.sh [--slow N] [--seconds S]" >&2; exit 2 ;;
  esac
done
. bench/common.sh
load_now() { cut -d' ' -f1 /proc/loadavg; }
start_server slow

# ordinary SECONDS: one request every 50 ms on a fresh connection each
# (a new client must get in), each given 60 s; prints the figures.
ordinary() {
  python3 - "$PORT" "$1" <<'PY'
import socket, statistics, sys, time
port, seconds = int(sys.argv[1]), float(sys.argv[2])
times, lost = [], 0
end = time.monotonic() + seconds
while time.monotonic() < end:
    t = time.monotonic()
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=60)
        s.sendall(b"GET /MenuMain.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
        s.close()
        if not data.startswith(b"HTTP/1.1 200"):
            lost += 1
    except OSError:
        lost += 1
    times.append((time.monotonic() - t) * 1000)
    time.sleep(max(0, 0.05 - (time.monotonic() - t)))
q = statistics.quantiles(times, n=100)
print("%d requests, %d unanswered: p50 %.1f ms, p99 %.1f ms, longest %.1f ms"
      % (len(times), lost, statistics.median(times), q[98], max(times)))
PY
}

# slow COUNT SECONDS: COUNT trickling connections from 127.0.0.2, kept up.
slow() {
  python3 - "$PORT" "$1" "$2" <<'PY'
import resource, socket, sys, time
port, count, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
def opened():
    s = socket.socket()
    s.bind(("127.0.0.2", 0))
    s.settimeout(5)
    try:
        s.connect(("127.0.0.1", port))
        s.sendall(b"GET /MenuMain.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n")
        s.setblocking(False)
        return s
    except OSError:
        s.close()
        return None
socks = [opened() for _ in range(count)]
end = time.monotonic() + seconds
line = 0
while time.monotonic() < end:
    time.sleep(15)
    line += 1
    for i, s in enumerate(socks):
        ok = s is not None
        if ok:
            try:
                s.send(b"X-Slow-%d: x\r\n" % line)
            except OSError:
                ok = False
        if not ok:
            if s is not None:
                s.close()
            socks[i] = opened()
PY
}
held() { ls "/proc/$SERVER_PID/fd" | wc -l; }

echo "alone: $(ordinary 20) (load $(load_now))"
# The client side's descriptors: two processes share the slow connections.
half=$(( SLOW / 2 ))
slow "$half" "$SECONDS_" & s1=$!
slow "$(( SLOW - half ))" "$SECONDS_" & s2=$!
PIDS+=("$s1" "$s2")
sleep 5
echo "beside $SLOW slow connections from one address: $(ordinary "$(( SECONDS_ - 10 ))") (load $(load_now))"
echo "  descriptors the server held near the end: $(held)"
wait "$s1" "$s2" || true
echo "after them: $(ordinary 10) (load $(load_now))"
