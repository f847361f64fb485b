#!/usr/bin/env bash
# A pass holder's sign-in during a flood of unknown names: a browser that
# signed in as sa before (it holds a known-browser pass) signs in again
# every half second while clients from many loopback addresses
# (127.0.0.2 on) post sign-ins of names no account has. Beside it, sa signs
# in from 127.0.0.1 without a pass. Prints both sign-ins' times alone and
# during the flood (median, max), the flood's answers a second, the hash
# helpers alive and the load average at the flood's start and end.
#   bench/pass_holder_flood.sh [--duration S] [--addresses N] [--clients-per-address N]
# SERVER_BIN=build/bin/lumora-server uses a build at hand.
set -euo pipefail
cd "$(dirname "$0")/.."
DURATION=60
ADDRESSES=50
PER_ADDRESS=4
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) DURATION=$2; shift 2 ;;
    --addresses) ADDRESSES=$2; shift 2 ;;
    --clients-per-address) PER_ADDRESS=$2; shift 2 ;;
    *) echo "usage: bench/pass_holder_flood.sh [--duration S] [--addresses N] [--clients-per-address N]" >&2; exit 2 ;;
  esac
done
. bench/common.sh

start_server flood
echo "server: $(nproc) cores, hash helpers $(ps --no-headers --ppid "$SERVER_PID" | wc -l)"
python3 - "$PORT" "$SA_PW" "$DURATION" "$ADDRESSES" "$PER_ADDRESS" "$SERVER_PID" <<'PY'
import http.client, multiprocessing, os, random, statistics, subprocess, sys, threading, time
port, pw, duration, addresses, per = int(sys.argv[1]), sys.argv[2], float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
server = sys.argv[6]
FORM = {"Content-Type": "application/x-www-form-urlencoded"}

def load():
    return "load %.2f %.2f %.2f" % os.getloadavg()

def helpers():
    out = subprocess.run(["ps", "--no-headers", "-o", "stat=", "--ppid", server], capture_output=True, text=True).stdout
    return sum(1 for s in out.split() if not s.startswith("Z"))

def sign_in(cookie=None):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=300)
    headers = dict(FORM)
    if cookie:
        headers["Cookie"] = cookie
    t = time.monotonic()
    conn.request("POST", "/loginverify.asp", body="UserName=sa&password=" + pw, headers=headers)
    r = conn.getresponse()
    r.read()
    elapsed = time.monotonic() - t
    cookies = [v.split(";")[0] for k, v in r.getheaders() if k.lower() == "set-cookie"]
    conn.close()
    return elapsed, r.status == 302 and r.getheader("Location", "").endswith("main.asp"), cookies

def series(cookie, until, out):
    while time.monotonic() < until:
        elapsed, ok, _ = sign_in(cookie)
        out.append((elapsed, ok))
        time.sleep(0.5)

def report(label, got):
    times = [e * 1000 for e, _ in got]
    failed = sum(1 for _, ok in got if not ok)
    if not times:
        print("  %-28s none answered" % label)
        return
    print("  %-28s %3d sign-ins (failed %d): median %7.1f ms, max %7.1f ms" %
          (label, len(times), failed, statistics.median(times), max(times)))

def flood(first, count, until, answered):
    def client(address):
        n = 0
        conn = None
        while time.monotonic() < until:
            try:
                if conn is None:
                    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=300, source_address=(address, 0))
                name = "nobody%d_%d" % (random.randrange(1 << 30), n)
                conn.request("POST", "/loginverify.asp", body="UserName=%s&password=guess%d" % (name, n), headers=FORM)
                conn.getresponse().read()
                n += 1
            except Exception:
                conn = None
        answered.put(n)
    threads = [threading.Thread(target=client, args=("127.0.0.%d" % (2 + a),))
               for a in range(first, first + count) for _ in range(per)]
    for t in threads: t.start()
    for t in threads: t.join()

_, ok, cookies = sign_in()
assert ok, "sa could not sign in"
passes = [c for c in cookies if c.startswith("LumoraBrowser=")]
assert passes, "no known-browser pass was set"
pass_cookie = passes[-1]

print("alone (%s):" % load())
for label, cookie in (("with a pass", pass_cookie), ("without a pass", None)):
    got = []
    series(cookie, time.monotonic() + 5, got)
    report(label, got)

answered = multiprocessing.Queue()
start_load = load()
until = time.monotonic() + duration
groups = [(first, min(10, addresses - first)) for first in range(0, addresses, 10)]
procs = [multiprocessing.Process(target=flood, args=(f, c, until, answered)) for f, c in groups]
for p in procs: p.start()
time.sleep(1)
with_pass, without = [], []
measures = [threading.Thread(target=series, args=(pass_cookie, until, with_pass)),
            threading.Thread(target=series, args=(None, until, without))]
for t in measures: t.start()
for t in measures: t.join()
end_load = load()
for p in procs: p.join()
total = sum(answered.get() for _ in range(sum(c * per for _, c in groups)))
print("during a %.0f s flood of unknown names from %d addresses, %d clients each (start %s; end %s):" %
      (duration, addresses, per, start_load, end_load))
report("with a pass", with_pass)
report("without a pass", without)
print("  flood: %d answers, %.0f a second; hash helpers alive after: %d" % (total, total / duration, helpers()))
PY
