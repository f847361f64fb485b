#!/usr/bin/env bash
# Password guesses as an attacker sends them, measured from outside over
# HTTP: how many of a burst sent at once from one address are tested, and
# how many passless guesses at one account from many addresses are tested
# in a given time. A tested guess costs a password hash, a refused one
# does not: a guess counts as tested when its answer took at least half the
# time of a lone hash, measured first. The load average stands beside each
# figure.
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
start_server hours
python3 - "$BURST_PORT" "$PORT" "$SA_PW" "$BURST" "$ADDRESSES" "$DURATION" <<'PY'
import http.client, statistics, sys, threading, time
burst_port, hour_port, pw = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
burst, addresses, duration = int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6])
port = burst_port
FORM = {"Content-Type": "application/x-www-form-urlencoded"}

def load():
    return open("/proc/loadavg").read().split()[0]

def attempt(source, name, password):
    """One sign-in from a source address: (seconds, signed in)."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=600, source_address=(source, 0))
    t = time.monotonic()
    conn.request("POST", "/loginverify.asp", body="UserName=%s&password=%s" % (name, password), headers=FORM)
    r = conn.getresponse()
    r.read()
    conn.close()
    return time.monotonic() - t, r.getheader("Location", "").endswith("main.asp")

# A lone hash, from an address that takes no part below.
hash_time = statistics.median(attempt("127.0.0.2", "nobody%d" % i, "x")[0] for i in range(5))
print("a lone tested guess: %.1f ms (load %s)" % (hash_time * 1000, load()))
tested_above = hash_time / 2

def run_burst(source, name_of, right_last):
    results = [None] * burst
    def one(i):
        if right_last and i == burst - 1:
            time.sleep(0.2)  # the others are in flight
            results[i] = attempt(source, "sa", pw)
        else:
            results[i] = attempt(source, name_of(i), "guess%d" % i)
    threads = [threading.Thread(target=one, args=(i,)) for i in range(burst)]
    t0 = time.monotonic()
    for t in threads: t.start()
    for t in threads: t.join()
    took = time.monotonic() - t0
    tested = sum(1 for s, _ in results if s >= tested_above)
    return tested, took, results[-1][1]

load0 = load()
tested, took, last_in = run_burst("127.0.0.3", lambda i: "sa", True)
print("burst of %d at sa from one address, the right password last: %d tested in %.1f s, the last %s"
      " (load %s -> %s)" % (burst, tested, took, "signed in" if last_in else "refused", load0, load()))
load0 = load()
tested, took, _ = run_burst("127.0.0.4", lambda i: "nobody%d" % i, False)
print("burst of %d unknown names from one address: %d tested in %.1f s (load %s -> %s)"
      % (burst, tested, took, load0, load()))

# One guess a second from each address, for the duration.
port = hour_port
counts = {"tested": 0, "sent": 0}
lock = threading.Lock()
stop = time.monotonic() + duration
def attacker(n):
    source = "127.0.0.%d" % (10 + n)
    time.sleep(n / addresses)  # spread over the second
    i = 0
    while time.monotonic() < stop:
        t = time.monotonic()
        seconds, _ = attempt(source, "sa", "wrong%d_%d" % (n, i))
        i += 1
        with lock:
            counts["sent"] += 1
            counts["tested"] += seconds >= tested_above
        time.sleep(max(0.0, 1.0 - (time.monotonic() - t)))
load0 = load()
threads = [threading.Thread(target=attacker, args=(n,)) for n in range(addresses)]
for t in threads: t.start()
for t in threads: t.join()
print("passless guesses at sa from %d addresses in %.0f s: %d tested of %d sent, %.1f an hour (load %s -> %s)"
      % (addresses, duration, counts["tested"], counts["sent"], counts["tested"] * 3600 / duration, load0, load()))
PY
