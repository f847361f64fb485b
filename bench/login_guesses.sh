#!/usr/bin/env bash
# Password guesses as an attacker sends them, measured from outside over
# HTTP: how many of a burst sent at once from one address are tested, and
# how many passless guesses at one account from many addresses are tested
# in a given time. A tested guess costs a password hash, a refused one
# does not: a guess counts as tested when its answer took at least 0.8 of
# the time of a lone hash, measured first. The load average stands beside
# each figure.
#   bench/login_guesses.sh [--burst N] [--addresses N] [--duration SECONDS]
# Source addresses are loopback ones (127.0.0.x), each its own client.
set -euo pipefail
cd "$(dirname "$0")/.."
BURST=500
ADDRESSES=50
DURATION=3600
while [ $# -gt 0 ]; do
  case "$1" in
    --burst) BURST=$2; shift 2 ;;
    --addresses) ADDRESSES=$2; shift 2 ;;
    --duration) DURATION=$2; shift 2 ;;
    *) echo "usage: bench/login_guesses.sh [--burst N] [--addresses N] [--duration S]" >&2; exit 2 ;;
  esac
done
. bench/common.sh

# The bursts on one server, the long run on a fresh one, so that neither
# inherits the other's counts.
start_server bursts
BURST_PORT=$PORT
BURST_PID=$SERVER_PID
start_server hours
python3 - "$BURST_PORT" "$PORT" "$SA_PW" "$BURST" "$ADDRESSES" "$DURATION" "$BURST_PID" "$SERVER_PID" <<'PY'
import http.client, os, statistics, sys, threading, time
burst_port, hour_port, pw = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
burst, addresses, duration = int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6])
burst_pid, hour_pid = int(sys.argv[7]), int(sys.argv[8])
FORM = {"Content-Type": "application/x-www-form-urlencoded"}
TICK = os.sysconf("SC_CLK_TCK")

def load():
    return open("/proc/loadavg").read().split()[0]

def hasher_cpu(server):
    """CPU seconds of the server's hash helpers (its child processes)."""
    total = 0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            fields = open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == server:
            total += int(fields[11]) + int(fields[12])
    return total / TICK

def connect(source, port):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=600, source_address=(source, 0))
    conn.connect()
    return conn

def attempt(conn, name, password):
    """One sign-in on an open connection: (seconds, signed in)."""
    t = time.monotonic()
    conn.request("POST", "/loginverify.asp", body="UserName=%s&password=%s" % (name, password), headers=FORM)
    r = conn.getresponse()
    r.read()
    return time.monotonic() - t, r.getheader("Location", "").endswith("main.asp")

# A lone hash, from an address that takes no part below; then the CPU of
# a hash when many run side by side, each guess from an address of its own.
conn = connect("127.0.0.2", burst_port)
times = [attempt(conn, "nobody%d" % i, "x")[0] for i in range(5)]
hash_time = statistics.median(times)
SIDE_BY_SIDE = 40
cpu0 = hasher_cpu(burst_pid)
calibration = [threading.Thread(target=lambda n=n: attempt(connect("127.0.1.%d" % (n + 1), burst_port), "nobody", "x"))
               for n in range(SIDE_BY_SIDE)]
for t in calibration: t.start()
for t in calibration: t.join()
hash_cpu = (hasher_cpu(burst_pid) - cpu0) / SIDE_BY_SIDE
print("a lone tested guess: %.1f ms; %d side by side: %.1f ms of a hash helper's CPU each (load %s)"
      % (hash_time * 1000, SIDE_BY_SIDE, hash_cpu * 1000, load()))
# A tested guess waits for its hash; a refused one never does (but in a
# burst it waits its turn behind the others, so there the hash helpers'
# CPU counts the tested guesses).
tested_above = hash_time * 0.8

def estimate(server, cpu_before):
    return (hasher_cpu(server) - cpu_before) / hash_cpu if hash_cpu > 0 else float("nan")

def run_burst(source, name_of, right_last):
    conns = [connect(source, burst_port) for _ in range(burst)]
    results = [None] * burst
    start = threading.Barrier(burst)
    def one(i):
        start.wait()
        if right_last and i == burst - 1:
            time.sleep(0.2)  # the others are in flight
            results[i] = attempt(conns[i], "sa", pw)
        else:
            results[i] = attempt(conns[i], name_of(i), "guess%d" % i)
    threads = [threading.Thread(target=one, args=(i,)) for i in range(burst)]
    cpu = hasher_cpu(burst_pid)
    t0 = time.monotonic()
    for t in threads: t.start()
    for t in threads: t.join()
    took = time.monotonic() - t0
    for c in conns: c.close()
    slowest = sorted((s for s, _ in results), reverse=True)[:8]
    tested = sum(1 for s, _ in results if s >= tested_above)
    return tested, estimate(burst_pid, cpu), took, results[-1][1], slowest

def show(slowest):
    return ", ".join("%.0f" % (s * 1000) for s in slowest)

load0 = load()
tested, by_cpu, took, last_in, slowest = run_burst("127.0.0.3", lambda i: "sa", True)
print("burst of %d at sa from one address, the right password last: %d tested by time, %.1f by hash CPU,"
      " in %.1f s; the last %s; slowest answers %s ms (load %s -> %s)"
      % (burst, tested, by_cpu, took, "signed in" if last_in else "refused", show(slowest), load0, load()))
load0 = load()
tested, by_cpu, took, _, slowest = run_burst("127.0.0.4", lambda i: "nobody%d" % i, False)
print("burst of %d unknown names from one address: %d tested by time, %.1f by hash CPU, in %.1f s;"
      " slowest answers %s ms (load %s -> %s)" % (burst, tested, by_cpu, took, show(slowest), load0, load()))

# One guess a second from each address, each on a connection of its own,
# for the duration.
counts = {"tested": 0, "sent": 0}
lock = threading.Lock()
stop = time.monotonic() + duration
def attacker(n):
    conn = connect("127.0.0.%d" % (10 + n), hour_port)
    time.sleep(n / addresses)  # spread over the second
    i = 0
    while time.monotonic() < stop:
        t = time.monotonic()
        seconds, _ = attempt(conn, "sa", "wrong%d_%d" % (n, i))
        i += 1
        with lock:
            counts["sent"] += 1
            counts["tested"] += seconds >= tested_above
        time.sleep(max(0.0, 1.0 - (time.monotonic() - t)))
load0 = load()
cpu = hasher_cpu(hour_pid)
threads = [threading.Thread(target=attacker, args=(n,)) for n in range(addresses)]
for t in threads: t.start()
for t in threads: t.join()
print("passless guesses at sa from %d addresses in %.0f s: %d tested by time, %.1f by hash CPU, of %d sent;"
      " %.1f an hour (load %s -> %s)" % (addresses, duration, counts["tested"], estimate(hour_pid, cpu),
                                         counts["sent"], counts["tested"] * 3600 / duration, load0, load()))
PY
