#!/usr/bin/env bash
# Floods of sign-ins at once and what they cost the host: 200 unknown names
# or 200 wrong passwords of one account, sent at once from 1, 4 and 20
# loopback addresses (127.0.x.y), while sa views /MenuMain.asp and
# /messagelist.asp and saves his own information without a pause. For each:
# the answers (told to wait, told the name or password is wrong, an error
# page, a database server refusing connections), their median and longest
# time, sa's views and their errors, his saves' median and longest time,
# and the host's database connections before, at most during, and 1 s and
# 15 s after (on PostgreSQL the server's connections to the database, on
# SQLite the server's open descriptors of the database's files), with the
# load average.
#   bench/sign_in_flood.sh [--engine sqlite|postgresql] [--max-connections N] [--burst N]
# On PostgreSQL the bench's own server runs with max_connections N (40).
# SERVER_BIN=build/bin/lumora-server uses a build at hand; run it once per
# build to compare them.
set -euo pipefail
cd "$(dirname "$0")/.."
ENGINE=sqlite
MAX_CONNECTIONS=40
BURST=200
while [ $# -gt 0 ]; do
  case "$1" in
    --engine) ENGINE=$2; shift 2 ;;
    --max-connections) MAX_CONNECTIONS=$2; shift 2 ;;
    --burst) BURST=$2; shift 2 ;;
    *) echo "usage: bench/sign_in_flood.sh [--engine sqlite|postgresql] [--max-connections N] [--burst N]" >&2; exit 2 ;;
  esac
done
. bench/common.sh
. bench/flood_common.sh

flood_server flood "$ENGINE" "$MAX_CONNECTIONS"
echo "server: $SERVER_BIN; $(nproc) cores; engine $ENGINE$([ "$ENGINE" = postgresql ] && echo ", max_connections $MAX_CONNECTIONS")"
python3 - "$PORT" "$SA_PW" "$SAMPLE_PW" "$BURST" "$SERVER_PID" "$ENGINE" "${PG:-}" <<'PY'
import http.client, os, statistics, subprocess, sys, threading, time, urllib.parse
port, sa_pw, sample_pw, burst, server, engine, pg = (int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4]),
                                                      sys.argv[5], sys.argv[6], sys.argv[7])
FORM = {"Content-Type": "application/x-www-form-urlencoded"}

def load():
    return "load %.1f" % os.getloadavg()[0]

def connections():
    if engine == "postgresql":
        out = subprocess.run(["psql", "-qtA", pg + " dbname=postgres", "-c",
                              "SELECT count(*) FROM pg_stat_activity WHERE datname = 'LumoraOASample'"],
                             capture_output=True, text=True).stdout.strip()
        return int(out or -1)
    n = 0
    for fd in os.listdir("/proc/%s/fd" % server):
        try:
            if "LumoraOASample.db" in os.readlink("/proc/%s/fd/%s" % (server, fd)):
                n += 1
        except OSError:
            pass
    return n

def post(path, body, address="127.0.0.1", cookie=None):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=300, source_address=(address, 0))
    headers = dict(FORM)
    if cookie:
        headers["Cookie"] = cookie
    t = time.monotonic()
    try:
        conn.request("POST", path, body=body, headers=headers)
        r = conn.getresponse()
        text = r.read().decode("utf-8", "replace")
        return time.monotonic() - t, r.status, urllib.parse.unquote(r.getheader("Location", "")), text, r.getheaders()
    except Exception as e:
        return time.monotonic() - t, 0, "", str(e), []
    finally:
        conn.close()

def sign_in_sa():
    _, _, location, _, headers = post("/loginverify.asp", "UserName=sa&password=" + urllib.parse.quote(sa_pw))
    assert location.endswith("main.asp"), "sa could not sign in"
    return "; ".join(v.split(";")[0] for k, v in headers if k.lower() == "set-cookie" and v.startswith("LumoraSession="))

def kind_of(status, location, text):
    if "too many clients" in text or "too many clients" in location:
        return "refused by the database"
    if "过于频繁" in location:
        return "told to wait"
    if "不正确" in location:
        return "told wrong"
    if status == 0:
        return "no answer"
    if "Error" in text:
        return "error page"
    return "other %d %s" % (status, location[:40])

def views(cookie, until, out):
    while time.monotonic() < until:
        for page in ("/MenuMain.asp", "/messagelist.asp"):
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=300)
            try:
                conn.request("GET", page, headers={"Cookie": cookie})
                r = conn.getresponse()
                text = r.read().decode("utf-8", "replace")
                out.append(r.status == 200 and "Error" not in text and "too many clients" not in text)
            except Exception:
                out.append(False)
            finally:
                conn.close()

def saves(cookie, out):
    body = urllib.parse.urlencode({"TureName": "系统管理员", "UserPassWord": "", "UserPassWordOK": "",
                                   "Telphone": "010-1", "birthday": "", "Email": ""})
    took, _, location, _, _ = post("/MyInforDo.asp", body, cookie=cookie)
    out.append((took * 1000, "更新用户信息成功" in location))

def case(label, name_of, password, addresses, net):
    before = connections()
    answers, peak = [], [before]
    done = threading.Event()
    def sample():
        while not done.is_set():
            peak.append(connections())
            time.sleep(0.1)
    cookie = sign_in_sa()
    watcher = threading.Thread(target=sample)
    watcher.start()
    start_load = load()
    lock = threading.Lock()
    def one(i):
        address = "127.%d.%d.%d" % (net, i % addresses // 250, 1 + i % addresses % 250)
        got = post("/loginverify.asp", "UserName=%s&password=%s" % (name_of(i), password), address)
        with lock:
            answers.append(got)
    threads = [threading.Thread(target=one, args=(i,)) for i in range(burst)]
    viewing, saving = [], []
    stop_views = threading.Event()
    def view_loop():
        while not stop_views.is_set():
            views(cookie, time.monotonic() + 0.5, viewing)
    def save_loop():
        while not stop_views.is_set():
            saves(cookie, saving)
    v = threading.Thread(target=view_loop)
    v.start()
    w = threading.Thread(target=save_loop)
    w.start()
    t0 = time.monotonic()
    for t in threads: t.start()
    for t in threads: t.join()
    took = time.monotonic() - t0
    stop_views.set()
    v.join()
    w.join()
    done.set()
    watcher.join()
    time.sleep(1)
    after1 = connections()
    time.sleep(14)
    after15 = connections()
    kinds = {}
    for _, status, location, text, _ in answers:
        k = kind_of(status, location, text)
        kinds[k] = kinds.get(k, 0) + 1
    times = [a[0] * 1000 for a in answers]
    print("%s from %d address%s (%s at the start, %s at the end):" % (label, addresses, "" if addresses == 1 else "es",
                                                                     start_load, load()))
    print("  answers in %.1f s: %s; median %.0f ms, longest %.0f ms" %
          (took, ", ".join("%s %d" % kv for kv in sorted(kinds.items())), statistics.median(times), max(times)))
    print("  sa's views beside them: %d, %d with an error" % (len(viewing), viewing.count(False)))
    save_times = [t for t, _ in saving]
    print("  sa's saves beside them: %d, %d with an error; median %.0f ms, longest %.0f ms" %
          (len(saving), [ok for _, ok in saving].count(False), statistics.median(save_times), max(save_times)))
    print("  connections: before %d, at most %d during, %d 1 s after, %d 15 s after" %
          (before, max(peak), after1, after15))

net = 10
for kind, accounts in (("unknown names", None), ("wrong passwords", ["sunhao", "zhouxin", "wuqiang"])):
    for n, addresses in enumerate((1, 4, 20)):
        net += 1
        if accounts:
            account = accounts[n]
            case("%d wrong passwords of %s at once" % (burst, account), lambda i, a=account: a, "guess", addresses, net)
        else:
            case("%d unknown names at once" % burst, lambda i, n=net: "nobody%d_%d" % (n, i), "x", addresses, net)
PY
