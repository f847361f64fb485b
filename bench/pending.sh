#!/usr/bin/env bash
# One user's monitor poll (sysmonitor.asp) and notifier count
# (CilentMonitor.asp, every topic) against 100,000 mails, 10,000 schedule
# rows and 50 application tables of 10,000 rows each, in one run on this
# machine, and the start page (OA_MyToday.asp) on the same data. Prints the
# median of each; the goal is under 5 ms a poll and 10 ms a start page.
# --modules gives the installation's module list ("CHKSSS01*CHKSSS08*", or
# "none"), so that a run can show what one module's counts cost.
#   bench/pending.sh [--requests N] [--modules LIST]
set -euo pipefail
cd "$(dirname "$0")/.."
REQUESTS=50
MODULES=""
while [ $# -gt 0 ]; do
  case "$1" in
    --requests) REQUESTS=$2; shift 2 ;;
    --modules) MODULES=$2; shift 2 ;;
    *) echo "usage: bench/pending.sh [--requests N] [--modules LIST]" >&2; exit 2 ;;
  esac
done
source bench/common.sh

start_server pending
URL=http://127.0.0.1:$PORT
curl -s -o /dev/null "$URL/login.asp"
DB=$(find "$WORK/pending/data" -name '*.db' | head -1)
python3 - "$DB" "$MODULES" <<'PY'
import sys, random
sys.path.insert(0, "bench")
from bench_db import connect
random.seed(7)
c = connect(sys.argv[1])
if sys.argv[2]:
    # An empty list falls back to every module: "none" names none.
    c.execute("INSERT INTO Usr_Init (SysName, SystemModels) VALUES ('bench', ?)",
              ("NONE*" if sys.argv[2] == "none" else sys.argv[2],))
c.execute("INSERT INTO ZQ_DutyPower (DutyName, Department, FunList) VALUES ('bench', 1, 'CHKAPP02*')")
pos = c.execute("SELECT MAX(ZQID) FROM ZQ_DutyPower").fetchone()[0]
c.execute("UPDATE ZQ_UserInfor SET Duty = ? WHERE UserName = 'sa'", ("%d*1" % pos,))
users = ["user%03d" % i for i in range(200)] + ["sa"]
# 100,000 mails, each to three recipients; a few hundred unread for sa.
rows = []
for i in range(100000):
    to = random.sample(users, 3)
    rows.append(("s%d" % i, "*" + "*".join("%s-%d-0-0" % (u, random.random() < 0.5) for u in to) + "*", "1"))
c.executemany("INSERT INTO ZQ_Email (EmailSubject, EmailTo, EmailStatus) VALUES (?, ?, ?)", rows)
# Their recipient rows, as the mail writers keep them.
c.executemany("INSERT INTO ZQ_EmailRecipient (EmailID, Account, IsRead, IsReplied, IsDeleted, Listed)"
              " VALUES (?, ?, ?, ?, ?, '1')",
              ((k, *item.split("-")) for k, to in c.execute("SELECT ZQID, EmailTo FROM ZQ_Email").fetchall()
               for item in to.strip("*").split("*")))
# 10,000 schedule rows, 500 of them sa's own and 500 shared with sa.
rows = []
for i in range(10000):
    owner = "sa" if i < 500 else random.choice(users)
    shared = ";sa;" if 500 <= i < 1000 else ";%s;" % random.choice(users)
    d = random.randint(1, 28)
    rows.append((owner, shared, 2026, random.randint(1, 12), d, 9, 0, 2026, 12, d, 10, 0, 1, "d", "1"))
c.executemany("INSERT INTO ZQ_Calendar (UserName, UserLists, Year, Month, Day, Hour, Minute, EYear, EMonth, EDay,"
              " EHour, EMinute, AwareTime, AwareUnit, AwareAgain) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", rows)
# Their share rows, as the schedule writers keep them.
c.executemany("INSERT INTO ZQ_CalendarShare (ZQID, UserName) VALUES (?, ?)",
              ((k, u) for k, lists in c.execute("SELECT ZQID, UserLists FROM ZQ_Calendar").fetchall()
               for u in lists.strip(";").split(";") if u))
# 50 application forms of 10,000 rows, each waiting at one of five nodes.
c.execute("INSERT INTO OA_ApplyType (TypeName) VALUES ('bench')")
for n in range(1, 51):
    c.execute('CREATE TABLE "OA_Lumora_%d" (UsrID INTEGER PRIMARY KEY, UserName TEXT, WorkStag INT DEFAULT 0)' % n)
    c.execute('CREATE INDEX "IX_OA_Lumora_%d_WorkStag" ON "OA_Lumora_%d" (WorkStag)' % (n, n))
    c.execute('CREATE INDEX "IX_OA_Lumora_%d_UserName" ON "OA_Lumora_%d" (UserName)' % (n, n))
    c.executemany('INSERT INTO "OA_Lumora_%d" (UserName, WorkStag) VALUES (?, ?)' % n,
                  ((random.choice(users), random.choice([0, 1, 2, 3, 4, 5, 9998, 9999])) for _ in range(10000)))
    c.execute("INSERT INTO OA_CheckProSet (ApplyType, ProcessName, CurrentUsrID) VALUES (1, 'p', ?)", (n,))
    set_id = c.execute("SELECT MAX(OAID) FROM OA_CheckProSet").fetchone()[0]
    for node in range(1, 6):
        c.execute("INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, AuthorDuty) VALUES (?, ?, ?)",
                  (set_id, node, "*%d*" % pos if node == 2 else "*999*"))
    # Its waiting counts, as the writers of WorkStag keep them.
    if c.execute("SELECT 1 FROM sqlite_master WHERE name = 'OA_FormWaiting'").fetchone():
        c.execute('INSERT INTO OA_FormWaiting (CurrentUsrID, WorkStag, Waiting)'
                  ' SELECT ?, WorkStag, COUNT(*) FROM "OA_Lumora_%d" GROUP BY WorkStag' % n, (n,))
c.commit()
c.execute("ANALYZE")
print("mails:", c.execute("SELECT COUNT(*) FROM ZQ_Email").fetchone()[0],
      "events:", c.execute("SELECT COUNT(*) FROM ZQ_Calendar").fetchone()[0])
PY

COOKIE=$(sign_in_sa "$URL")
poll() { curl -s -o "$WORK/poll.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" "$URL/sysmonitor.asp"; }
count() {
  curl -s -o "$WORK/count.txt" -w '%{time_total}\n' --data-urlencode "UserName=sa" --data-urlencode "PassWord=$SA_PW" \
    --data "DisContent=*SHORTMSG*EMAIL*CHECK*GONGWEN*DATE*NEWUSER*PASSWORD*CAR*SERVICE*BOOK*" "$URL/CilentMonitor.asp"
}
poll >/dev/null
[ -n "$MODULES" ] || grep -q "审批申请" "$WORK/poll.html" || { echo "the poll showed no applications" >&2; head -c 2000 "$WORK/poll.html" >&2; exit 1; }
count >/dev/null
top() { curl -s -o /dev/null -w '%{time_total}\n' -H "Cookie: $COOKIE" "$URL/top.asp"; }
hello() {
  curl -s -o /dev/null -w '%{time_total}\n' --data-urlencode "UserName=sa" --data-urlencode "PassWord=$SA_PW" \
    "$URL/CilentConnection.asp"
}
# The top bar (start-ups only) and the handshake (the password check only)
# are the floors the two measured pages stand on.
POLL_T=(); COUNT_T=(); TOP_T=(); HELLO_T=()
for _ in $(seq "$REQUESTS"); do
  POLL_T+=("$(poll)"); COUNT_T+=("$(count)"); TOP_T+=("$(top)"); HELLO_T+=("$(hello)")
done
echo "top bar (floor of the poll): median $(median "${TOP_T[@]}") ms"
echo "handshake (floor of the count): median $(median "${HELLO_T[@]}") ms"
echo "monitor poll: median $(median "${POLL_T[@]}") ms over $REQUESTS"
echo "notifier count: median $(median "${COUNT_T[@]}") ms over $REQUESTS"
cat "$WORK/count.txt"

# The start page: presence, news, every pending-work item and the right
# column for the same user and data.
today() { curl -s -o "$WORK/today.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" "$URL/OA_MyToday.asp"; }
today >/dev/null
grep -q "审批申请：" "$WORK/today.html" || { echo "the start page showed no applications" >&2; exit 1; }
TODAY_T=()
for _ in $(seq "$REQUESTS"); do TODAY_T+=("$(today)"); done
echo "start page: median $(median "${TODAY_T[@]}") ms over $REQUESTS"
