#!/usr/bin/env bash
# Right passwords sent at once, and what a signed-in user sees meanwhile:
#  - ROUNDS rounds of 12 sign-ins as sa at once, each round from a loopback
#    address of its own (a new PC): signed in, refused;
#  - 64 clients signing in as sa for DURATION seconds, each from its own
#    address: signed in, refused;
#  - a signed-in user polling /MenuMain.asp alone, then during a burst of
#    500 sign-ins as sa at once from one address: the poll's median, p99
#    and longest time, and what the burst got (signed in, told to wait, told
#    the password is wrong: by design no more than the limit test at once
#    and four times as many wait their turn, the rest are told to wait).
# It fails when any of the 12 or the 64 is refused, or any sign-in is told
# its right password is wrong. The load average stands beside each figure.
#   bench/sign_in_bursts.sh [--duration S] [--rounds N] [--postgresql]
# SERVER_BIN names a built server (common.sh builds a Release one without it).
set -euo pipefail
cd "$(dirname "$0")/.."
DURATION=10
ROUNDS=5
PG_MODE=0
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) DURATION=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --postgresql) PG_MODE=1; shift ;;
    *) sed -n 14,15p "$0" >&2; exit 2 ;;
  esac
done
. bench/common.sh

if [ "$PG_MODE" = 1 ]; then
  start_pg
  pg_database bursts
fi
start_server bursts
echo "server: $(nproc) cores, $([ "$PG_MODE" = 1 ] && echo PostgreSQL || echo the embedded database), hash helpers $(ps --no-headers --ppid "$SERVER_PID" | wc -l)"
python3 - "$PORT" "$SA_PW" "$DURATION" "$ROUNDS" <<'PY'
import http.client, os, statistics, sys, threading, time
port, pw, duration, rounds = int(sys.argv[1]), sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
FORM = {"Content-Type": "application/x-www-form-urlencoded"}
WRONG = "%E5%AF%B9%E4%B8%8D%E8%B5%B7%2C%E6%82%A8%E8%BE%93%E5%85%A5%E7%9A%84%E7%94%A8%E6%88%B7%E5%AF%86%E7%A0%81"  # 对不起,您输入的用户密码
WAIT = "%E7%99%BB%E5%BD%95%E5%B0%9D%E8%AF%95%E8%BF%87%E4%BA%8E%E9%A2%91%E7%B9%81"  # 登录尝试过于频繁
failures = []

def load():
    return "load %.1f" % os.getloadavg()[0]

def sign_in(address, conn=None):
    """One sign-in as sa: 'in', 'wait', 'wrong' or 'error'."""
    try:
        c = conn or http.client.HTTPConnection("127.0.0.1", port, timeout=120, source_address=(address, 0))
        c.request("POST", "/loginverify.asp", body="UserName=sa&password=" + pw, headers=FORM)
        r = c.getresponse()
        r.read()
        if conn is None:
            c.close()
        where = r.getheader("Location", "")
        if r.status == 302 and where.endswith("main.asp"):
            return "in"
        if WAIT in where:
            return "wait"
        if WRONG in where:
            return "wrong"
        return "error"
    except Exception:
        return "error"

def at_once(n, address_of):
    got = [None] * n
    start = threading.Barrier(n)
    def one(i):
        start.wait()
        got[i] = sign_in(address_of(i))
    threads = [threading.Thread(target=one, args=(i,)) for i in range(n)]
    for t in threads: t.start()
    for t in threads: t.join()
    return {k: got.count(k) for k in ("in", "wait", "wrong", "error")}

print("12 right passwords at once, one address a round:")
for r in range(rounds):
    before = load()
    got = at_once(12, lambda i, r=r: "127.0.3.%d" % (10 + r))
    print("  round %d: signed in %d, refused %d (told to wait %d, wrong %d, errors %d) (%s)" %
          (r + 1, got["in"], 12 - got["in"], got["wait"], got["wrong"], got["error"], before))
    if got["in"] != 12:
        failures.append("a right password among 12 at once was refused")

print("64 clients as sa, each from its own address, for %.0f s:" % duration)
done = {"in": 0, "wait": 0, "wrong": 0, "error": 0}
lock = threading.Lock()
stop = time.monotonic() + duration
def client(i):
    address = "127.0.4.%d" % (10 + i)
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120, source_address=(address, 0))
    while time.monotonic() < stop:
        got = sign_in(address, conn)
        if got == "error":
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120, source_address=(address, 0))
        with lock:
            done[got] += 1
start_load = load()
threads = [threading.Thread(target=client, args=(i,)) for i in range(64)]
for t in threads: t.start()
for t in threads: t.join()
refused = done["wait"] + done["wrong"] + done["error"]
print("  signed in %d, refused %d (told to wait %d, wrong %d, errors %d) (%s at the start, %s at the end)" %
      (done["in"], refused, done["wait"], done["wrong"], done["error"], start_load, load()))
if refused:
    failures.append("a right password among the 64 clients was refused")

# The poller: a signed-in session asking for the menu host every 10 ms.
def poll(cookie, until, out):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    while time.monotonic() < until:
        t = time.monotonic()
        conn.request("GET", "/MenuMain.asp", headers={"Cookie": cookie})
        r = conn.getresponse()
        body = r.read()
        out.append((time.monotonic() - t) * 1000)
        if r.status != 200 or len(body) < 200:
            failures.append("the signed-in poll was not answered")
        time.sleep(0.01)

conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30, source_address=("127.0.5.1", 0))
conn.request("POST", "/loginverify.asp", body="UserName=sa&password=" + pw, headers=FORM)
r = conn.getresponse()
r.read()
cookie = [v.split(";")[0] for k, v in r.getheaders() if k.lower() == "set-cookie" and v.startswith("LumoraSession=")][-1]

def report(label, times, when):
    q = statistics.quantiles(times, n=100)
    print("  %-26s polls %4d: median %6.1f ms, p99 %6.1f ms, max %6.1f ms (%s)" %
          (label, len(times), statistics.median(times), q[98], max(times), when))

alone = []
when = load()
poll(cookie, time.monotonic() + 3, alone)
print("a signed-in user's /MenuMain.asp every 10 ms:")
report("alone", alone, when)
during = []
done500 = {}
def burst():
    time.sleep(0.5)
    done500.update(at_once(500, lambda i: "127.0.6.1"))
when = load()
b = threading.Thread(target=burst)
b.start()
poll(cookie, time.monotonic() + 4, during)
b.join()
report("during 500 sign-ins at once", during, when + " at the start, " + load() + " at the end")
print("  the 500, one address: signed in %d, told to wait %d, wrong %d, errors %d" %
      (done500["in"], done500["wait"], done500["wrong"], done500["error"]))
if done500["wrong"]:
    failures.append("a right password in the burst was told it is wrong")
print("machine: %d cores; the server and these clients share them" % os.cpu_count())
if failures:
    print("FAIL: " + "; ".join(sorted(set(failures))))
    sys.exit(1)
PY
