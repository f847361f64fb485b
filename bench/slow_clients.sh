#!/usr/bin/env bash
# Slow clients beside ordinary ones. Slow clients each send a request head
# one line every 15 seconds and open a new connection whenever the server
# drops one: first SLOW (20,000) of them from one client address
# (127.0.0.2), then PER (1,000) from each of ADDRESSES (20) addresses
# (127.0.0.2 on; loopback answers all of 127.0.0.0/8), together past the
# server's open-file limit. Meanwhile an ordinary client from an address
# of its own (127.0.0.1) asks for a page every 50 ms on a fresh connection,
# each given 5 s. Prints the ordinary requests' p50, p99 and longest answer
# and how many went unanswered, alone and beside each crowd, with the
# descriptors the server held, its failed accepts and the load average;
# and when a body that declares 100,000 bytes and sends one every 45 s is
# answered.
#   bench/slow_clients.sh [--slow N] [--addresses N] [--per N] [--seconds S]
set -euo pipefail
cd "$(dirname "$0")/.."
SLOW=20000
ADDRESSES=20
PER=1000
SECONDS_=60
while [ $# -gt 0 ]; do
  case "$1" in
    --slow) SLOW=$2; shift 2 ;;
    --addresses) ADDRESSES=$2; shift 2 ;;
    --per) PER=$2; shift 2 ;;
    --seconds) SECONDS_=$2; shift 2 ;;
    *) echo "usage: bench/slow_clients.sh [--slow N] [--addresses N] [--per N] [--seconds S]" >&2; exit 2 ;;
  esac
done
. bench/common.sh
load_now() { cut -d' ' -f1 /proc/loadavg; }
start_server slow
LOG=$WORK/slow.log

# ordinary SECONDS: one request every 50 ms on a fresh connection each
# (a new client must get in), each given 5 s; prints the figures.
ordinary() {
  python3 - "$PORT" "$1" <<'PY'
import socket, statistics, sys, time
port, seconds = int(sys.argv[1]), float(sys.argv[2])
times, lost = [], 0
end = time.monotonic() + seconds
while time.monotonic() < end:
    t = time.monotonic()
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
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

# slow COUNT SECONDS ADDRESS...: COUNT trickling connections, spread over
# the addresses in turn, kept up.
slow() {
  python3 - "$PORT" "$@" <<'PY'
import resource, socket, sys, time
port, count, seconds, addresses = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), sys.argv[4:]
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
def opened(i):
    s = socket.socket()
    s.bind((addresses[i % len(addresses)], 0))
    s.settimeout(5)
    try:
        s.connect(("127.0.0.1", port))
        s.sendall(b"GET /MenuMain.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n")
        s.setblocking(False)
        return s
    except OSError:
        s.close()
        return None
socks = [opened(i) for i in range(count)]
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
            socks[i] = opened(i)
PY
}
held() { ls "/proc/$SERVER_PID/fd" | wc -l; }
failed_accepts() { grep -c '^lumora http: accept:' "$LOG" || true; }

# crowd LABEL PROCESSES COUNT ADDRESS...: COUNT slow connections from the
# addresses, shared by PROCESSES client processes (each has the open-file
# limit), beside the ordinary client; the most descriptors the server held.
crowd() {
  local label=$1 procs=$2 count=$3 pids=() most=0 before
  shift 3
  local all=("$@") per=$(( count / procs ))
  before=$(failed_accepts)
  for p in $(seq 0 $(( procs - 1 ))); do
    local mine=()
    for i in "${!all[@]}"; do [ $(( i % procs )) -eq "$p" ] && mine+=("${all[$i]}"); done
    [ ${#mine[@]} -gt 0 ] || mine=("${all[@]}")
    local n=$per
    [ "$p" -eq $(( procs - 1 )) ] && n=$(( count - per * (procs - 1) ))
    slow "$n" "$SECONDS_" "${mine[@]}" &
    pids+=($!)
    PIDS+=($!)
  done
  ( while sleep 2; do held; done ) >"$WORK/held" &
  local watcher=$!
  sleep 5
  echo "beside $label: $(ordinary "$(( SECONDS_ - 10 ))") (load $(load_now))"
  kill "$watcher" 2>/dev/null || true
  most=$(sort -n "$WORK/held" | tail -1)
  echo "  the most descriptors the server held: $most; failed accepts: $(( $(failed_accepts) - before ))"
  wait "${pids[@]}" || true
}

echo "alone: $(ordinary 20) (load $(load_now))"
crowd "$SLOW slow connections from one address" 2 "$SLOW" 127.0.0.2
addresses=()
for i in $(seq 1 "$ADDRESSES"); do addresses+=("127.0.0.$(( i + 1 ))"); done
crowd "$PER slow connections from each of $ADDRESSES addresses" 4 $(( PER * ADDRESSES )) "${addresses[@]}"
echo "after them: $(ordinary 10) (load $(load_now))"

# A body that declares 100,000 bytes and sends one every 45 s: the idle
# limit alone would never end it.
python3 - "$PORT" <<'PY'
import socket, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.sendall(b"POST /MenuMain.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\nx")
s.settimeout(45)
start = time.monotonic()
answer = b""
while time.monotonic() - start < 200:
    try:
        got = s.recv(4096)
    except socket.timeout:
        try:
            s.send(b"x")
        except OSError:
            break
        continue
    except OSError:
        break
    if not got:
        break
    answer += got
first = answer.split(b"\r\n", 1)[0].decode() or "no answer"
print("a body of a byte every 45 s: \"%s\" and closed after %.0f s (load %s)"
      % (first, time.monotonic() - start, open("/proc/loadavg").read().split()[0]))
PY
