#!/usr/bin/env bash
# What three write pages cost, this build beside another (BEFORE_BIN), each
# on a database of its own on one throw-away PostgreSQL server reached
# directly: an approval decision (/OA_CheckDo.asp, passing an application
# on), a mail sent (/MessageInforDo.asp) and a new plan saved
# (/workplan/CatlogDo.asp), as sa. Each round saves REQUESTS (50) of each
# page on one build, then on the other, ROUNDS (6) times in turns (before,
# after, ...), and prints per page the CPU a save of the database server's
# backends serving the build's database and of the host (the time their
# threads ran) and the time a save took: the medians over the rounds, and
# the after/before ratio of each round's pair (median, lowest and
# highest), with the load. With
# --keep both (the default) it runs with kept statements on
# (LUMORA_KEEP_STATEMENTS unset), then off (=0) on both builds.
#   BEFORE_BIN=DIR/lumora-server bench/pg_write_pages.sh [--requests N] [--rounds N] [--keep on|off|both]
# SERVER_BIN names this build's server (common.sh builds a Release one
# without it).
set -euo pipefail
cd "$(dirname "$0")/.."
REQUESTS=50
ROUNDS=6
KEEP=both
usage() { sed -n 14,14p "$0" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --requests) REQUESTS=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --keep) KEEP=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "${BEFORE_BIN:-}" ] || usage
case "$KEEP" in on) KEEPS=(on) ;; off) KEEPS=(off) ;; both) KEEPS=(on off) ;; *) usage ;; esac
command -v psql >/dev/null || apt-get install -y -qq postgresql-client >/dev/null
. bench/common.sh

builds_databases postgresql
declare -A PORTS PIDOF
applications=$((REQUESTS * ROUNDS * ${#KEEPS[@]} + 40))
for name in after before; do
  # sa decides at the vehicle process's first node; each decision passes
  # one application waiting there on; zhou applied and reads the mails.
  serve_build "$name" "$( [ "$name" = after ] && echo "$SERVER_BIN" || echo "$BEFORE_BIN")"
  server_sql "$name" "
    UPDATE ZQ_UserInfor SET Duty = '100*1*' WHERE UserName = 'sa';
    INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, TureName, Duty, DepartMentID)
      SELECT 'zhou', UserPassWord, '1', '周', '', 1 FROM ZQ_UserInfor WHERE UserName = 'sa';
    INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, NodeName, AgreeNode, NotAgreeNode, AuthorDuty,
                                ProcessType, AgreeFinished, DisAgreeFinished)
      VALUES (-1, 1, '部门', 2, 0, '*100*', '1', '0', '0'), (-1, 2, '办公室', 0, 0, '*100*', '1', '1', '1');
    INSERT INTO OA_Car_Apply (OAID, UserName, WorkStag) SELECT g, 'zhou', 1 FROM generate_series(1, $applications) g;"
done

FIRST_APP=1
for keep in "${KEEPS[@]}"; do
  # Each setting on servers started afresh with it, both builds alike.
  for name in after before; do
    kill "${PIDOF[$name]}" 2>/dev/null || true
    while kill -0 "${PIDOF[$name]}" 2>/dev/null; do sleep 0.1; done
    if [ "$keep" = on ]; then env=(); else env=(LUMORA_KEEP_STATEMENTS=0); fi
    serve_build "$name" "$( [ "$name" = after ] && echo "$SERVER_BIN" || echo "$BEFORE_BIN")" "${env[@]}"
  done
  echo "kept statements $keep"
  python3 - "$SA_PW" "$REQUESTS" "$ROUNDS" "${PORTS[before]}" "${PORTS[after]}" "$(pg_pids)" \
    "${PIDOF[before]}" "${PIDOF[after]}" "$FIRST_APP" <<'PY'
import http.client, os, statistics, sys, time, urllib.parse
pw, requests, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
ports = {"before": int(sys.argv[4]), "after": int(sys.argv[5])}
pg = sys.argv[6].split()
hosts = {"before": sys.argv[7], "after": sys.argv[8]}
first_app = int(sys.argv[9])

sys.path.insert(0, "bench")
from host_stats import cpu_ns

# The CPU time (ns) of the database server's backends that serve the
# build's database (each build has one of its own, named as the build), as
# they are now: the server's other processes (autovacuum, the checkpointer)
# would count in whichever turn they ran.
def pg_cpu(name):
    return sum(cpu_ns(p) for p in backends(name))

def backends(name):
    out = []
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                with open("/proc/%s/stat" % d) as f:
                    parts = f.read().rsplit(")", 1)[1].split()
                with open("/proc/%s/cmdline" % d) as f:
                    title = f.read().split()
                if parts[1] == pg[0] and len(title) > 2 and title[2] == name:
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

browsers, next_app = {}, {"before": first_app, "after": first_app}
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
hcpu = {(n, l): [] for n in ports for l, _ in PAGES}
wall = {(n, l): [] for n in ports for l, _ in PAGES}
loads = []
for r in range(rounds):
    loads.append(os.getloadavg()[0])
    for name in ("before", "after"):
        for label, page in PAGES:
            t0, c0, h0 = time.monotonic(), pg_cpu(name), cpu_ns(hosts[name])
            failed = sum(not page(name, r * requests + i) for i in range(requests))
            assert failed == 0, "%d %s failed on %s" % (failed, label, name)
            cpu[(name, label)].append((pg_cpu(name) - c0) / 1000.0 / requests)
            hcpu[(name, label)].append((cpu_ns(hosts[name]) - h0) / 1000.0 / requests)
            wall[(name, label)].append((time.monotonic() - t0) * 1000 / requests)
print("  %d rounds of %d saves a page, load %.1f-%.1f" % (rounds, requests, min(loads), max(loads)))

def pairs(m, label):
    ratios = sorted(a / b for a, b in zip(m[("after", label)], m[("before", label)]))
    return "%.2f (%.2f-%.2f)" % (statistics.median(ratios), ratios[0], ratios[-1])

for label, _ in PAGES:
    med = lambda m, n: statistics.median(m[(n, label)])
    print("  %-14s PostgreSQL CPU a save %5.0f -> %5.0f us, ratio %s; host CPU %5.0f -> %5.0f us, ratio %s;"
          " time %.2f -> %.2f ms, ratio %s" % (
              label, med(cpu, "before"), med(cpu, "after"), pairs(cpu, label),
              med(hcpu, "before"), med(hcpu, "after"), pairs(hcpu, label),
              med(wall, "before"), med(wall, "after"), pairs(wall, label)))
PY
  FIRST_APP=$((FIRST_APP + REQUESTS * ROUNDS + 20))
done
