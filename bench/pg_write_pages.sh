#!/usr/bin/env bash
# What three write pages cost PostgreSQL, this build beside another
# (BEFORE_BIN), each on a database of its own on one throw-away server: an
# approval decision (/OA_CheckDo.asp, passing an application on), a mail
# sent (/MessageInforDo.asp) and a new plan saved (/workplan/CatlogDo.asp),
# as sa. Each round saves REQUESTS (50) of each page on one build, then on
# the other, ROUNDS (6) times in turns (before, after, ...), and prints per
# page the server's CPU a save (the time its processes ran) and
# the time a save took, the medians over the rounds and their ratio, with
# the load.
#   BEFORE_BIN=DIR/lumora-server bench/pg_write_pages.sh [--requests N] [--rounds N]
# SERVER_BIN names this build's server (common.sh builds a Release one
# without it).
set -euo pipefail
cd "$(dirname "$0")/.."
REQUESTS=50
ROUNDS=6
usage() { sed -n 11,11p "$0" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --requests) REQUESTS=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "${BEFORE_BIN:-}" ] || usage
command -v psql >/dev/null || apt-get install -y -qq postgresql-client >/dev/null
. bench/common.sh

builds_databases postgresql
declare -A PORTS
serve_build after "$SERVER_BIN"
serve_build before "$BEFORE_BIN"
applications=$((REQUESTS * ROUNDS + 10))
for name in after before; do
  # sa decides at the vehicle process's first node; each decision passes
  # one application waiting there on; zhou applied and reads the mails.
  server_sql "$name" "
    UPDATE ZQ_UserInfor SET Duty = '100*1*' WHERE UserName = 'sa';
    INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, TureName, Duty, DepartMentID)
      SELECT 'zhou', UserPassWord, '1', '周', '', 1 FROM ZQ_UserInfor WHERE UserName = 'sa';
    INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, NodeName, AgreeNode, NotAgreeNode, AuthorDuty,
                                ProcessType, AgreeFinished, DisAgreeFinished)
      VALUES (-1, 1, '部门', 2, 0, '*100*', '1', '0', '0'), (-1, 2, '办公室', 0, 0, '*100*', '1', '1', '1');
    INSERT INTO OA_Car_Apply (OAID, UserName, WorkStag) SELECT g, 'zhou', 1 FROM generate_series(1, $applications) g;"
done

python3 - "$SA_PW" "$REQUESTS" "$ROUNDS" "${PORTS[before]}" "${PORTS[after]}" "$(pg_pids)" <<'PY'
import http.client, os, statistics, sys, time, urllib.parse
pw, requests, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
ports = {"before": int(sys.argv[4]), "after": int(sys.argv[5])}
pg = sys.argv[6].split()

# The CPU time of the server's processes in nanoseconds (schedstat): the
# first process and its children, backends included, as they are now.
def pg_cpu():
    total = 0
    for p in [pg[0]] + children():
        try:
            with open("/proc/%s/schedstat" % p) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total

def children():
    out = []
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                with open("/proc/%s/stat" % d) as f:
                    parts = f.read().rsplit(")", 1)[1].split()
                if parts[1] == pg[0]:
                    out.append(d)
            except (FileNotFoundError, ProcessLookupError):
                pass
    return out

class Browser:
    def __init__(self, port):
        self.conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
        self.cookie = ""
    def send(self, method, path, body=None, headers=None):
        h = dict(headers or {})
        if self.cookie:
            h["Cookie"] = self.cookie
        self.conn.request(method, path, body=body, headers=h)
        r = self.conn.getresponse()
        text = r.read().decode("utf-8", "replace")
        for k, v in r.getheaders():
            if k.lower() == "set-cookie" and v.startswith("LumoraSession="):
                self.cookie = v.split(";")[0]
        return urllib.parse.unquote(r.getheader("Location", "")), text

def form(fields):
    return urllib.parse.urlencode(fields), {"Content-Type": "application/x-www-form-urlencoded"}

def multipart(fields):
    b = "lumorabench"
    body = "".join('--%s\r\nContent-Disposition: form-data; name="%s"\r\n\r\n%s\r\n' % (b, k, v) for k, v in fields)
    return (body + "--%s--\r\n" % b).encode(), {"Content-Type": "multipart/form-data; boundary=" + b}

browsers, next_app = {}, {"before": 1, "after": 1}
for name, port in ports.items():
    b = Browser(port)
    body, h = form({"UserName": "sa", "password": pw})
    assert b.send("POST", "/loginverify.asp", body, h)[0].endswith("main.asp"), "sa could not sign in"
    b.send("GET", "/treemenu.asp")  # the menu marks sa a plan author
    browsers[name] = b

def approval(name, i):
    app = next_app[name]
    next_app[name] += 1
    body, h = form({"CurrentUsrID": "-1", "UsrID": str(app), "CurrentStag": "1", "agree": "1", "OAIdea": "同意",
                    "operate": "1"})
    return "审批成功" in browsers[name].send("POST", "/OA_CheckDo.asp", body, h)[0]

def mail(name, i):
    body, h = multipart([("EmailTo", "zhou"), ("EmailSubject", "周报%d" % i), ("EmailContent", "<p>内容</p>"),
                         ("ImpDegree", "C"), ("EmailStatus", "1"), ("ContentPicture", "")])
    return "发送成功" in browsers[name].send("POST", "/MessageInforDo.asp", body, h)[0]

def plan(name, i):
    body, h = multipart([("TypeID", "3"), ("ZQID", ""), ("ParentID", "0"), ("Name", "计划%d" % i),
                         ("Content", "<p>内容</p>"), ("SDate", "2026-2-1"), ("EDate", "2026-02-28"), ("Fdate", ""),
                         ("NumberTime", "1"), ("UserList", "zhou")])
    return "成功" in browsers[name].send("POST", "/workplan/CatlogDo.asp", body, h)[0]

PAGES = [("approval save", approval), ("mail send", mail), ("plan save", plan)]
for name in ports:  # a few of each first: statements kept, caches warm
    for label, page in PAGES:
        for i in range(3):
            assert page(name, i), "%s failed on %s" % (label, name)

cpu = {(n, l): [] for n in ports for l, _ in PAGES}
wall = {(n, l): [] for n in ports for l, _ in PAGES}
loads = []
for r in range(rounds):
    loads.append(os.getloadavg()[0])
    for name in ("before", "after"):
        for label, page in PAGES:
            t0, c0 = time.monotonic(), pg_cpu()
            failed = sum(not page(name, r * requests + i) for i in range(requests))
            assert failed == 0, "%d %s failed on %s" % (failed, label, name)
            cpu[(name, label)].append((pg_cpu() - c0) / 1000.0 / requests)
            wall[(name, label)].append((time.monotonic() - t0) * 1000 / requests)
print("%d rounds of %d saves a page, load %.1f-%.1f" % (rounds, requests, min(loads), max(loads)))
for label, _ in PAGES:
    b, a = statistics.median(cpu[("before", label)]), statistics.median(cpu[("after", label)])
    bw, aw = statistics.median(wall[("before", label)]), statistics.median(wall[("after", label)])
    print("  %-14s PostgreSQL CPU a save %5.0f -> %5.0f us (ratio %.2f; rounds %s -> %s); time a save %.2f -> %.2f ms" % (
        label, b, a, a / b, "/".join("%.0f" % x for x in cpu[("before", label)]),
        "/".join("%.0f" % x for x in cpu[("after", label)]), bw, aw))
PY
