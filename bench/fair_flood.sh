#!/usr/bin/env bash
# Who signs in during a flood of unknown names: 40 loopback addresses send
# 60 unknown names each at once, again as each is answered, for the
# duration. Once a second, beside it: sa with a known-browser pass, zhouxin
# without a pass at the flooded address where he signed in before, wuqiang
# at the same address, never there before (the unknown names pause neither),
# and sunhao from an address of his own (never flooded). Prints for each how
# often he got in, was told to wait or got no answer within 60 s, and his
# times; the flood's answers; and the CPU seconds the hash helpers spent.
# With --closing the flood's clients close each connection 0.3 s after
# sending, so that its hashes cost their sender nothing unless the host
# runs them anyway.
#   bench/fair_flood.sh [--engine sqlite|postgresql] [--duration S] [--addresses N] [--each N] [--closing]
# SERVER_BIN=build/bin/lumora-server uses a build at hand.
set -euo pipefail
cd "$(dirname "$0")/.."
ENGINE=sqlite
DURATION=48
ADDRESSES=40
EACH=60
CLOSING=0
while [ $# -gt 0 ]; do
  case "$1" in
    --engine) ENGINE=$2; shift 2 ;;
    --duration) DURATION=$2; shift 2 ;;
    --addresses) ADDRESSES=$2; shift 2 ;;
    --each) EACH=$2; shift 2 ;;
    --closing) CLOSING=1; shift ;;
    *) echo "usage: bench/fair_flood.sh [--engine sqlite|postgresql] [--duration S] [--addresses N] [--each N] [--closing]" >&2; exit 2 ;;
  esac
done
. bench/common.sh
. bench/flood_common.sh

flood_server fair "$ENGINE" 100
echo "server: $SERVER_BIN; $(nproc) cores; engine $ENGINE; hash helpers $(ps --no-headers --ppid "$SERVER_PID" | wc -l)"
python3 - "$PORT" "$SA_PW" "$SAMPLE_PW" "$DURATION" "$ADDRESSES" "$EACH" "$CLOSING" "$SERVER_PID" <<'PY'
import multiprocessing, os, socket, statistics, subprocess, sys, threading, time
port, sa_pw, sample_pw = int(sys.argv[1]), sys.argv[2], sys.argv[3]
duration, addresses, each, closing, server = float(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]), sys.argv[7] == "1", sys.argv[8]
FORM = {"Content-Type": "application/x-www-form-urlencoded"}
OFFICE = "127.1.0.2"  # a flooded address, where zhouxin signed in before

def load():
    return "load %.1f" % os.getloadavg()[0]

def helper_seconds():
    out = subprocess.run(["ps", "--no-headers", "-o", "pid=", "--ppid", server], capture_output=True, text=True).stdout
    ticks = 0
    for pid in out.split():
        try:
            fields = open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()
            ticks += int(fields[11]) + int(fields[12])
        except (OSError, IndexError):
            pass
    return ticks / os.sysconf("SC_CLK_TCK")

sys.path.insert(0, "bench")
import sign_ins

def sign_in(name, password, address, cookie=None, timeout=60):
    return sign_ins.sign_in(port, name, password, address, cookie, timeout)

def flood(first, count, until, answered):
    def client(address, k):
        n = 0
        while time.monotonic() < until:
            body = "UserName=nobody%d_%d_%d&password=x" % (k, n, os.getpid())
            if closing:
                s = socket.create_connection(("127.0.0.1", port), source_address=(address, 0))
                s.sendall(("POST /loginverify.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                           "Content-Length: %d\r\nConnection: close\r\n\r\n%s" % (len(body), body)).encode())
                time.sleep(0.3)
                s.close()
            else:
                sign_in("nobody%d_%d_%d" % (k, n, os.getpid()), "x", address, timeout=300)
            n += 1
        answered.put(n)
    threads = [threading.Thread(target=client, args=("127.1.%d.%d" % (a // 250, 2 + a % 250), k))
               for a in range(first, first + count) for k in range(each)]
    for t in threads: t.start()
    for t in threads: t.join()

_, what, cookies = sign_in("sa", sa_pw, "127.2.0.1")
assert what == "in", "sa could not sign in"
pass_cookie = [c for c in cookies if c.startswith("LumoraBrowser=")][-1]
_, what, _ = sign_in("zhouxin", sample_pw, OFFICE)
assert what == "in", "zhouxin could not sign in"

probes = {"sa with a pass": [], "zhouxin at his address, no pass": [], "wuqiang new at that address": [],
          "sunhao from a new address": []}
def probe(label, name, password, address, cookie, until):
    while time.monotonic() < until:
        t = time.monotonic()
        probes[label].append(sign_in(name, password, address, cookie)[:2])
        time.sleep(max(0, 1 - (time.monotonic() - t)))

answered = multiprocessing.Queue()
start_load, helpers_before = load(), helper_seconds()
until = time.monotonic() + duration
groups = [(first, min(10, addresses - first)) for first in range(0, addresses, 10)]
procs = [multiprocessing.Process(target=flood, args=(f, c, until, answered)) for f, c in groups]
for p in procs: p.start()
time.sleep(2)
threads = [threading.Thread(target=probe, args=a) for a in (
    ("sa with a pass", "sa", sa_pw, "127.2.0.1", pass_cookie, until),
    ("zhouxin at his address, no pass", "zhouxin", sample_pw, OFFICE, None, until),
    ("wuqiang new at that address", "wuqiang", sample_pw, OFFICE, None, until),
    ("sunhao from a new address", "sunhao", sample_pw, "127.3.0.1", None, until))]
for t in threads: t.start()
for t in threads: t.join()
end_load = load()
for p in procs: p.join()
total = sum(answered.get() for _ in range(sum(c * each for _, c in groups)))
print("a %.0f s flood of unknown names, %d addresses x %d at once%s (%s at the start, %s at the end):" %
      (duration, addresses, each, ", each connection closed 0.3 s after sending" if closing else "", start_load, end_load))
for label, got in probes.items():
    times = [t * 1000 for t, w in got if w == "in"]
    counts = {w: sum(1 for _, x in got if x == w) for w in ("in", "wait", "wrong", "error", "no answer")}
    print("  %-34s %d tries: in %d, told to wait %d, told wrong %d, an error page %d, no answer %d; in after median %s ms, longest %s ms" %
          (label, len(got), counts["in"], counts["wait"], counts["wrong"], counts["error"], counts["no answer"],
           "%.0f" % statistics.median(times) if times else "-", "%.0f" % max(times) if times else "-"))
print("  the flood: %d sent; hash helpers' CPU %.1f s" % (total, helper_seconds() - helpers_before))
PY
