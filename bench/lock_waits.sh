#!/usr/bin/env bash
# The embedded engine's write lock, this build beside another (BEFORE_BIN),
# in turns (before, after, before, after, ...) in one run: each scenario runs
# DURATION (10) seconds on one build, then on the other, PAIRS (5) times,
# and prints each turn's rates, their ratio (after / before) and the
# geometric mean of the ratios; then, per build, the write-lock waits per
# page kind over its turns: write transactions a second, how many waited,
# their mean wait, the longest in the run and the mean time the lock was
# held. The
# waits are counted in the servers by bench/sqlite_waits.c (preloaded; it
# sleeps in SQLite's own steps), the page kind told by the transaction's
# first write.
#   BEFORE_BIN=DIR/lumora-server bench/lock_waits.sh [--pairs N] [--duration S] [--scenario NAME]...
# The scenarios (all unless named):
#   saves-alone              4 accounts save their own information (a new
#                            telephone number each time) in a loop
#   saves-beside-sign-ins    the same beside 4 accounts signing in with the
#                            right password in a loop, each from its own address
#   saves-beside-moving-sign-ins   the same, each sign-in from an address new to it
#   wide-list                64 clients: 56 view their inbox of 300 mails at 100
#                            rows a page, 8 send mails to them
#   saves-beside-customer-adds   the 4 saves beside sa adding customers with a
#                            password (the record form) in a loop, while 16
#                            clients sign in with unknown names, each try from
#                            a new address, so that every hash waits its turn
# SERVER_BIN names this build's server (common.sh builds a Release one
# without it).
set -euo pipefail
cd "$(dirname "$0")/.."
PAIRS=5
DURATION=10
SCENARIOS=()
usage() { sed -n 13,13p "$0" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --pairs) PAIRS=$2; shift 2 ;;
    --duration) DURATION=$2; shift 2 ;;
    --scenario) SCENARIOS+=("$2"); shift 2 ;;
    *) usage ;;
  esac
done
[ -n "${BEFORE_BIN:-}" ] || usage
[ ${#SCENARIOS[@]} -gt 0 ] || SCENARIOS=(saves-alone saves-beside-sign-ins saves-beside-moving-sign-ins wide-list
                                         saves-beside-customer-adds)
command -v cc >/dev/null || apt-get install -y -qq gcc >/dev/null
. bench/common.sh

cc -O2 -shared -fPIC -o "$WORK/sqlite_waits.so" bench/sqlite_waits.c -ldl -lpthread
declare -A PORTS PIDOF
for name in before after; do
  bin=$SERVER_BIN
  [ "$name" = before ] && bin=$BEFORE_BIN
  serve_build "$name" "$bin" LD_PRELOAD="$WORK/sqlite_waits.so" LUMORA_LOCK_WAITS_FILE="$WORK/$name.waits"
  # Accounts with sa's password: v00-v63 view, save and send, s00-s03 sign
  # in; the viewers list 100 rows a page.
  url=http://127.0.0.1:${PORTS[$name]}
  cookie=$(sign_in_sa "$url")
  server_sql "$name" "
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 63)
    INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, TureName, Duty, DepartMentID)
      SELECT printf('v%02d', i), UserPassWord, '1', '同事', '', 1 FROM ZQ_UserInfor, n WHERE UserName = 'sa';
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3)
    INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, TureName, Duty, DepartMentID)
      SELECT printf('s%02d', i), UserPassWord, '1', '来客', '', 1 FROM ZQ_UserInfor, n WHERE UserName = 'sa';
    INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) SELECT UserName, 100 FROM ZQ_UserInfor WHERE UserName LIKE 'v%';"
  # One mail to every viewer through the page, then 299 copies of it.
  to=$(python3 -c 'print(";".join("v%02d" % i for i in range(64)))')
  curl -s -o /dev/null -H "Cookie: $cookie" --form-string "EmailTo=$to" --form-string EmailSubject=通知 \
    --form-string "EmailContent=<p>内容</p>" --form-string ImpDegree=C --form-string EmailStatus=1 \
    --form-string ContentPicture= "$url/MessageInforDo.asp"
  server_sql "$name" "
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 299)
    INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailFromName, EmailTo, EmailToDis, EmailCC, ImpDegree,
                          EmailStatus, EmailDate, EmailSource, EOAID, MSGID)
      SELECT EmailSubject || i, EmailContent, EmailFrom, EmailFromName, EmailTo, EmailToDis, EmailCC, ImpDegree,
             EmailStatus, EmailDate, EmailSource, EOAID, MSGID FROM ZQ_Email, n WHERE ZQID = (SELECT MIN(ZQID) FROM ZQ_Email);
    INSERT INTO ZQ_EmailRecipient (EmailID, Account, IsRead, IsReplied, IsDeleted, Listed)
      SELECT e.ZQID, r.Account, r.IsRead, r.IsReplied, r.IsDeleted, r.Listed FROM ZQ_Email e
      JOIN ZQ_EmailRecipient r ON r.EmailID = (SELECT MIN(ZQID) FROM ZQ_Email) WHERE e.ZQID > r.EmailID;"
done

python3 - "$SA_PW" "$PAIRS" "$DURATION" "${PORTS[before]}" "${PORTS[after]}" "${PIDOF[before]}" "${PIDOF[after]}" \
  "$WORK" "${SCENARIOS[@]}" <<'PY'
import http.client, math, os, random, statistics, sys, threading, time, urllib.parse
pw, pairs, duration = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
ports = {"before": int(sys.argv[4]), "after": int(sys.argv[5])}
pids = {"before": sys.argv[6], "after": sys.argv[7]}
work, scenarios = sys.argv[8], sys.argv[9:]
FORM = {"Content-Type": "application/x-www-form-urlencoded"}

class Client:
    """One browser: a kept connection from its own address."""
    def __init__(self, port, address="127.0.0.1"):
        self.port, self.address, self.conn, self.cookie = port, address, None, ""
    def send(self, method, path, body=None, headers=None):
        h = dict(headers or {})
        if self.cookie:
            h["Cookie"] = self.cookie
        for _ in range(2):
            if self.conn is None:
                self.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120,
                                                       source_address=(self.address, 0))
            try:
                self.conn.request(method, path, body=body, headers=h)
                r = self.conn.getresponse()
                text = r.read().decode("utf-8", "replace")
                return r.status, urllib.parse.unquote(r.getheader("Location", "")), text, r.getheaders()
            except (http.client.HTTPException, OSError):
                self.conn.close()
                self.conn = None
        return 0, "", "", []
    def sign_in(self, account):
        status, location, _, headers = self.send("POST", "/loginverify.asp",
                                                  "UserName=%s&password=%s" % (account, urllib.parse.quote(pw)), FORM)
        cookies = [v.split(";")[0] for k, v in headers if k.lower() == "set-cookie" and v.startswith("LumoraSession=")]
        if cookies:
            self.cookie = cookies[-1]
        return location.endswith("main.asp")

saved = [0]
def own_save(c):
    # A new telephone each time: a save that changes nothing writes nothing
    # to the file, and holds the lock for no sync.
    saved[0] += 1
    body = urllib.parse.urlencode({"TureName": "同事", "UserPassWord": "", "UserPassWordOK": "",
                                   "Telphone": "010-%d" % saved[0], "birthday": "", "Email": ""})
    location, text = c.send("POST", "/MyInforDo.asp", body, FORM)[1:3]
    if "database is locked" in text:
        locked[0] += 1
    return "更新用户信息成功" in location
locked = [0]

def multipart(fields):
    boundary = "lumorabench"
    body = "".join('--%s\r\nContent-Disposition: form-data; name="%s"\r\n\r\n%s\r\n' % (boundary, k, v)
                   for k, v in fields.items()) + "--%s--\r\n" % boundary
    return body.encode(), {"Content-Type": "multipart/form-data; boundary=" + boundary}

customers = [0]
def customer_add(c):
    # A new customer with a password each time: its hash waits its turn.
    customers[0] += 1
    body, headers = multipart({"TableType": "C", "CurrentUsrID": "ZQ_Customer", "addoreditinfo": "add",
                               "UserName": "kb%06d" % customers[0], "TureName": "客户",
                               "EmailAddress": "kb@lumora.cn", "UserPassWord": "Pass_01", "myzdsm": "0"})
    return "成功新建客户资料" in c.send("POST", "/Usr_NewRowDo.asp", body, headers)[1]

moving = [0]
moving_lock = threading.Lock()
def move(c, prefix):
    """The client's next request comes from an address new to it (prefix.x.y); its number."""
    with moving_lock:
        moving[0] += 1
        n = moving[0]
    c.address = "%s.%d.%d" % (prefix, n // 250 % 250, 1 + n % 250)
    if c.conn: c.conn.close()
    c.conn = None
    return n

def unknown_name(port, k):
    def one(c):
        n = move(c, "127.62")
        c.send("POST", "/loginverify.asp", "UserName=nobody%d&password=x" % n, FORM)
        return True
    return Client(port, "127.0.62.%d" % (k + 1)), one

def mail_send(c):
    body, headers = multipart({"EmailTo": "v%02d" % random.randrange(56), "EmailSubject": "周报",
                               "EmailContent": "<p>内容</p>", "ImpDegree": "C", "EmailStatus": "1",
                               "ContentPicture": ""})
    return "邮件发送成功" in c.send("POST", "/MessageInforDo.asp", body, headers)[1]

def list_view(c):
    status, _, text, _ = c.send("GET", "/messagelist.asp")
    return status == 200 and "Routine :" not in text and ("通知" in text or "周报" in text)

def signer(port, k, moves):
    def one(c):
        if moves:
            move(c, "127.61")
        c.cookie = ""
        return c.sign_in("s%02d" % k)
    return Client(port, "127.0.60.%d" % (k + 1)), one

def ticks(pid):
    with open("/proc/%s/stat" % pid) as f:
        parts = f.read().rsplit(")", 1)[1].split()
    return int(parts[11]) + int(parts[12])

def waits(name):
    out = {}
    try:
        with open(os.path.join(work, name + ".waits")) as f:
            for line in f:
                n, waited, wait, longest, held, key = line.rstrip("\n").split("\t", 5)
                out[key] = [int(n), int(waited), int(wait), int(longest), int(held)]
    except FileNotFoundError:
        pass
    return out

def kind_of(key):
    k = key.lower()
    if k.startswith("pragma") or "sqlite_master" in k:
        return None
    if "oa_sharedvalue" in k or "ipaddress" in k:
        return "sign-in"
    if "set turename" in k:
        return "own information save"
    if "zq_email" in k or "zq_userinfor where username in" in k:
        return "mail send"
    if "zq_persononline" in k:
        return "presence stamp"
    if "zq_customer" in k:
        return "customer add"
    return "other: " + key[:48]

# Each scenario: the clients as (name, count, make client, one step).
def clients_of(scenario, port):
    out = []
    def signed(account):
        c = Client(port)
        assert c.sign_in(account), account + " could not sign in"
        return c
    if scenario.startswith("saves"):
        out += [("save", signed("v%02d" % k), own_save) for k in range(4)]
    if scenario in ("saves-beside-sign-ins", "saves-beside-moving-sign-ins"):
        for k in range(4):
            c, one = signer(port, k, scenario.endswith("moving-sign-ins"))
            out.append(("sign-in", c, one))
    if scenario == "saves-beside-customer-adds":
        out.append(("customer add", signed("sa"), customer_add))
        for k in range(16):
            c, one = unknown_name(port, k)
            out.append(("flood", c, one))
    if scenario == "wide-list":
        out += [("view", signed("v%02d" % k), list_view) for k in range(56)]
        out += [("send", signed("v%02d" % k), mail_send) for k in range(56, 64)]
    return out

def turn(scenario, name):
    clients = clients_of(scenario, ports[name])
    for _, c, step in clients:  # each client's first step outside the count
        step(c)
    done = {}
    times = {}
    failed = {}
    lock = threading.Lock()
    stop = time.monotonic() + duration
    def loop(kind, c, step):
        mine, bad = [], 0
        while time.monotonic() < stop:
            t = time.monotonic()
            ok = step(c)
            mine.append(time.monotonic() - t)
            bad += not ok
        with lock:
            times.setdefault(kind, []).extend(mine)
            failed[kind] = failed.get(kind, 0) + bad
    locked[0] = 0
    w0, t0, l0 = waits(name), ticks(pids[name]), os.getloadavg()[0]
    threads = [threading.Thread(target=loop, args=c) for c in clients]
    start = time.monotonic()
    for t in threads: t.start()
    for t in threads: t.join()
    took = time.monotonic() - start
    time.sleep(0.6)  # the waits' table is written every half second
    w1, t1 = waits(name), ticks(pids[name])
    delta = {}
    for key, v in w1.items():
        kind = kind_of(key)
        if kind is None:
            continue
        was = w0.get(key, [0, 0, 0, 0, 0])
        d = delta.setdefault(kind, [0, 0, 0, 0, 0])
        for i in (0, 1, 2, 4):
            d[i] += v[i] - was[i]
        d[3] = max(d[3], v[3])
    rates = {k: len(v) / took for k, v in times.items()}
    p99 = {k: sorted(v)[int(0.99 * (len(v) - 1))] * 1000 for k, v in times.items() if v}
    requests = sum(len(v) for v in times.values())
    cpu = (t1 - t0) * 1000.0 / os.sysconf("SC_CLK_TCK") / max(1, requests)
    return rates, p99, failed, delta, took, cpu, l0, locked[0]

def geomean(xs):
    return math.exp(sum(math.log(x) for x in xs) / len(xs)) if xs else float("nan")

for scenario in scenarios:
    measured = ["save"] if scenario.startswith("saves") else ["view", "send"]
    print("== %s: %d pairs of %.0f s (before, after in turns)" % (scenario, pairs, duration))
    ratios = {k: [] for k in measured}
    total = {"before": {}, "after": {}}
    seconds = {"before": 0.0, "after": 0.0}
    for p in range(pairs):
        got = {}
        for name in ("before", "after"):
            got[name] = turn(scenario, name)
            rates, p99, failed, delta, took, cpu, load, _ = got[name]
            seconds[name] += took
            for kind, d in delta.items():
                t = total[name].setdefault(kind, [0, 0, 0, 0, 0])
                for i in (0, 1, 2, 4):
                    t[i] += d[i]
                t[3] = max(t[3], d[3])
        line = []
        for k in measured:
            b, a = got["before"][0].get(k, 0), got["after"][0].get(k, 0)
            if b > 0:
                ratios[k].append(a / b)
            line.append("%s %.1f/s (p99 %.0f ms) -> %.1f/s (p99 %.0f ms), ratio %.2f" % (
                k, b, got["before"][1].get(k, 0), a, got["after"][1].get(k, 0), a / b if b else float("nan")))
        extra = ", ".join("%s %.1f/s" % (k, v) for k, v in sorted(got["after"][0].items()) if k not in measured)
        bad = sum(got["before"][2].values()) + sum(got["after"][2].values())
        if got["before"][7] or got["after"][7]:
            line.append("saves told database is locked %d -> %d" % (got["before"][7], got["after"][7]))
        print("  pair %d (load %.1f / %.1f): %s%s; CPU a request %.2f -> %.2f ms%s" % (
            p + 1, got["before"][6], got["after"][6], "; ".join(line), ("; beside: " + extra) if extra else "",
            got["before"][5], got["after"][5], ("; %d failed" % bad) if bad else ""))
    for k in measured:
        print("  %s: geomean ratio %.3f over %d pairs (lowest %.2f, highest %.2f)" % (
            k, geomean(ratios[k]), len(ratios[k]), min(ratios[k]), max(ratios[k])))
    for name in ("before", "after"):
        print("  write-lock waits, %s:" % name)
        for kind, (n, waited, wait, longest, held) in sorted(total[name].items(), key=lambda kv: -kv[1][0]):
            print("    %-24s %7.1f write transactions/s, %5.1f%% waited, mean wait %6.2f ms, longest %6.1f ms,"
                  " held %5.2f ms" % (kind, n / seconds[name], 100.0 * waited / n if n else 0,
                                      wait / 1000.0 / waited if waited else 0, longest / 1000.0,
                                      held / 1000.0 / n if n else 0))
PY
