#!/usr/bin/env bash
# The inbox of a user with 100,000 mails, in one run on this machine:
# messagelist.asp page 1 against page 1,000 (9 rows a page). Both count the
# inbox in the database and read one page of keys with LIMIT/OFFSET, so
# page 1,000 should cost at most 1.5 times page 1. Prints the median of
# each, their ratio and the SQLite plans of the count and the page query.
#   bench/mailboxes.sh [--requests N] [--rounds N]
# The two pages are measured in turns, ROUNDS times, so that a machine busy
# with other work weighs on both alike.
set -euo pipefail
cd "$(dirname "$0")/.."
MAILS=100000
source bench/common.sh
USAGE=bench/mailboxes.sh page_args "$@"

start_server inbox
URL=http://127.0.0.1:$PORT
COOKIE=$(sign_in_sa "$URL")
DB=$(find "$WORK/inbox/data" -name '*.db' | head -1)
# sa's mails among others' (a fifth go to other accounts, a few are drafts
# and attachments), as a busy table holds them.
python3 - "$DB" "$MAILS" <<'PY'
import sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
n = int(sys.argv[2])
def rows():
    i = 0
    mine = 0
    while mine < n:
        i += 1
        if i % 5 == 0:
            yield ("other %d" % i, "u%d" % (i % 40), "*u%d-0-0-0*sab-0-0-0*" % (i % 7), "1")
            continue
        if i % 97 == 0:
            yield ("draft %d" % i, "sa", "*sa-0-0-0*", "0")
            continue
        mine += 1
        yield ("mail %d" % i, "u%d" % (i % 40), "*u%d-1-0-0*sa-%d-0-0*" % (i % 9, i % 2), "1")
c.executemany("INSERT INTO ZQ_Email (EmailSubject, EmailFrom, EmailTo, EmailStatus, ImpDegree) VALUES (?, ?, ?, ?, 'C')", rows())
# Their recipient rows, as the mail writers keep them.
c.executemany("INSERT INTO ZQ_EmailRecipient (EmailID, Account, IsRead, IsReplied, IsDeleted, Listed)"
              " VALUES (?, ?, ?, ?, ?, ?)",
              ((k, *item.split("-"), "0" if st == "0" else "1")
               for k, to, st in c.execute("SELECT ZQID, EmailTo, EmailStatus FROM ZQ_Email").fetchall()
               for item in to.strip("*").split("*")))
c.executemany("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName) VALUES (?, 1, 'x.doc')",
              ((k,) for k in range(1, n, 13)))
c.commit()
print("mails:", c.execute("SELECT COUNT(*) FROM ZQ_Email").fetchone()[0],
      "of which in sa's inbox:", c.execute("SELECT COUNT(*) FROM ZQ_Email WHERE EmailStatus <> '0' AND EmailTo LIKE '%*sa-_-_-0*%'").fetchone()[0])
PY

page() {  # page START: prints time_total of one inbox page
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" "$URL/messagelist.asp?start=$1"
}
compare_pages "messagelist.asp, inbox of $MAILS mails"
echo "count and page query plans:"
python3 - "$DB" <<'PY'
import sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
where = "FROM ZQ_EmailRecipient r WHERE r.Account = 'sa' AND r.Listed = '1' AND r.IsDeleted = '0'"
for sql in ("SELECT COUNT(*) " + where, "SELECT r.RecipientID " + where + " ORDER BY r.EmailID DESC LIMIT 9 OFFSET 8991"):
    for row in c.execute("EXPLAIN QUERY PLAN " + sql):
        print(" | ".join(str(x) for x in row))
PY
