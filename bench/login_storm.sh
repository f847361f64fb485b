#!/usr/bin/env bash
# A storm of sign-ins beside one signed-in user: 200 clients sign in over
# and over (each sign-in a new session, so each hashes a password) while one
# user polls an ordinary page. The staff clients take the sample
# organisation's eleven accounts in turn, the customers as many accounts of
# their own, each client from a loopback address of its own: a burst of 200
# at one account from one address would be refused by design, past the
# four times its limit that wait their turn. Prints the poll's p50/p99 and
# the sign-ins per second: first with the page alone, then with a storm of
# staff sign-ins, then with one of customers signing in to the portal (the
# same hash limit serves both). Then the server's resident memory when idle
# before the storms, at their end and a minute later, with its ratio to
# idle and the load average beside each. It fails when a right password is
# refused.
#   bench/login_storm.sh [--duration SECONDS] [--clients N] [--page ADDRESS]
set -euo pipefail
cd "$(dirname "$0")/.."
DURATION=10
CLIENTS=200
PAGE=/MenuMain.asp
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) DURATION=$2; shift 2 ;;
    --clients) CLIENTS=$2; shift 2 ;;
    --page) PAGE=$2; shift 2 ;;
    *) echo "usage: bench/login_storm.sh [--duration S] [--clients N] [--page ADDRESS]" >&2; exit 2 ;;
  esac
done
. bench/common.sh

storm() {
  python3 - "$PORT" "$SA_PW" "$SAMPLE_PW" "$PAGE" "$DURATION" "$1" "${2:-staff}" <<'PY'
import http.client, multiprocessing, statistics, sys, threading, time
port, pw, sample_pw, page = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
duration, clients, kind = float(sys.argv[5]), int(sys.argv[6]), sys.argv[7]
FORM = {"Content-Type": "application/x-www-form-urlencoded"}
STAFF = [("sa", pw)] + [(a, sample_pw) for a in ("zhangwei", "lina", "wangfang", "liuyang", "chenjing", "zhaolei",
                                                  "sunhao", "zhouxin", "wuqiang", "xuli")]
CUSTOMER_PW = "Storm_p1"  # the portal takes at most 8 characters

def customer(i):
    return "storm%d" % i

def address(i):
    return "127.0.%d.%d" % (8 + i // 200, 10 + i % 200)

def sign_in(conn, who=STAFF[0]):
    conn.request("POST", "/loginverify.asp", body="UserName=%s&password=%s" % who, headers=FORM)
    r = conn.getresponse()
    r.read()
    cookie = [v.split(";")[0] for k, v in r.getheaders() if k.lower() == "set-cookie"]
    return r.status == 302 and r.getheader("Location", "").endswith("main.asp"), cookie

def customer_sign_in(conn, i):
    conn.request("POST", "/customerhome/systemfile/login.asp",
                 body="action=login&username=%s&password=%s" % (customer(i), CUSTOMER_PW), headers=FORM)
    r = conn.getresponse()
    r.read()
    return r.status == 302 and "first.htm" in r.getheader("Location", ""), None

def register(i):
    fields = {"addoreditinfo": "add", "UserName": customer(i), "TureName": "压力", "UserPassWord": CUSTOMER_PW,
              "PassWord": CUSTOMER_PW, "EmailAddress": "storm%d@lumora.cn" % i, "myzdsm": "0"}
    body = "".join('--B\r\nContent-Disposition: form-data; name="%s"\r\n\r\n%s\r\n' % kv for kv in fields.items())
    body = (body + "--B--\r\n").encode()
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    conn.request("POST", "/HomeNewCustomerDO.asp", body=body, headers={"Content-Type": "multipart/form-data; boundary=B"})
    conn.getresponse().read()

def poller(out, start):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    ok, cookie = sign_in(conn)
    assert ok, "the polling user could not sign in"
    start.wait()
    times, errors = [], 0
    end = time.monotonic() + duration
    while time.monotonic() < end:
        t = time.monotonic()
        conn.request("GET", page, headers={"Cookie": cookie[-1]})
        r = conn.getresponse()
        body = r.read()
        times.append((time.monotonic() - t) * 1000)
        if r.status != 200 or len(body) < 200:
            errors += 1
        time.sleep(0.01)
    out.put((times, errors))

def stormer(out, start):
    done, failed = [0], [0]
    lock = threading.Lock()
    stop = time.monotonic() + duration + 0.5
    def client(i):
        connect = lambda: http.client.HTTPConnection("127.0.0.1", port, timeout=60, source_address=(address(i), 0))
        conn = connect()
        while time.monotonic() < stop:
            try:
                ok, _ = customer_sign_in(conn, i) if kind == "customer" else sign_in(conn, STAFF[i % len(STAFF)])
            except Exception:
                ok = False
                conn = connect()
            with lock:
                done[0] += ok
                failed[0] += not ok
    start.wait()
    t0 = time.monotonic()
    threads = [threading.Thread(target=client, args=(i,)) for i in range(clients)]
    for t in threads: t.start()
    for t in threads: t.join()
    out.put((done[0], failed[0], time.monotonic() - t0))

if kind == "customer":
    # A second run finds the names taken and signs in all the same.
    regs = [threading.Thread(target=register, args=(i,)) for i in range(clients)]
    for t in regs: t.start()
    for t in regs: t.join()
    for i in range(clients):
        assert customer_sign_in(http.client.HTTPConnection("127.0.0.1", port, timeout=30), i)[0], \
            "the bench's customer %s could not sign in" % customer(i)
out_p, out_s = multiprocessing.Queue(), multiprocessing.Queue()
start = multiprocessing.Event()
p = multiprocessing.Process(target=poller, args=(out_p, start))
s = multiprocessing.Process(target=stormer, args=(out_s, start)) if clients else None
p.start()
if s: s.start()
time.sleep(1)
start.set()
times, errors = out_p.get()
signed, failed, secs = out_s.get() if s else (0, 0, duration)
p.join()
if s: s.join()
q = statistics.quantiles(times, n=100)
print("  polls %d (errors %d): p50 %.1f ms, p99 %.1f ms, max %.1f ms" % (len(times), errors, statistics.median(times), q[98], max(times)))
if clients:
    print("  sign-ins %d (refused %d) in %.1f s: %.1f per second" % (signed, failed, secs, signed / secs))
if errors or failed:
    print("FAIL: %d polls failed, %d right passwords refused" % (errors, failed))
    sys.exit(1)
PY
}

load_now() { cut -d' ' -f1 /proc/loadavg; }
SAMPLE_PW=sample$RANDOM$RANDOM
LUMORA_SA_PASSWORD=$SA_PW LUMORA_SAMPLE_PASSWORD=$SAMPLE_PW LUMORA_REGISTRY_ROOT=$WORK/storm/registry \
  "$SERVER_BIN" --data "$WORK/storm/data" --web "$ROOT/web" --sample --prepare-only >/dev/null
start_server storm
echo "page $PAGE alone:"
storm 0
IDLE=$(rss_mb "$SERVER_PID")
IDLE_PARTS=$(rss_parts "$SERVER_PID")
IDLE_LOAD=$(load_now)
echo "with $CLIENTS clients signing in (password hashes capped, in helper processes):"
storm "$CLIENTS"
echo "with $CLIENTS customers signing in to the portal:"
storm "$CLIENTS" customer
ratio() { python3 -c "import sys; print('%.2f' % (float(sys.argv[2]) / float(sys.argv[1])))" "$@"; }
END=$(rss_mb "$SERVER_PID")
echo "resident memory: idle $IDLE MB ($IDLE_PARTS; load $IDLE_LOAD); at the storms' end $END MB, $(ratio "$IDLE" "$END") x idle (load $(load_now))"
sleep 60
LATER=$(rss_mb "$SERVER_PID")
echo "  a minute after: $LATER MB, $(ratio "$IDLE" "$LATER") x idle ($(rss_parts "$SERVER_PID"); load $(load_now))"
