#!/usr/bin/env bash
# The librarians' desks, in one run on this machine: 100,000 borrow records
# spread over the five states for the reply, lend and return lists, and
# 100,000 returned records of 1,000 users in 50 departments for the
# employee borrowing query. Each page 1 against page 1,000 (9 rows a page);
# each request counts in the database and reads one page: two statements
# whatever the page, so page 1,000 should cost at most 1.5 times page 1.
# Prints the medians, their ratios and the SQLite plans of the page queries.
#   bench/book_desks.sh [--requests N] [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=100000
source bench/common.sh
USAGE=bench/book_desks.sh page_args "$@"

sa_server desks book/Book_ReplyList.asp
python3 - "$DB" "$ROWS" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
rows = int(sys.argv[2])
c.execute("INSERT INTO Book_Dictionary (TypeName, OrderNumber) VALUES ('类别', 1)")
c.executemany("INSERT INTO Book_List (TypeID, BookName, BookCode, Number, LendNumber) VALUES (1, ?, ?, 5, 0)",
              (("资料%04d" % i, "C%04d" % i) for i in range(1000)))
c.executemany("INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber) VALUES (?, 0, ?)",
              (("部门%02d" % d, d) for d in range(50)))
first = c.execute("SELECT MIN(DepartMentID) FROM ZQ_Department WHERE DepartName LIKE '部门%'").fetchone()[0]
c.executemany("INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName)"
              " VALUES (?, 'x', '1', ?, ?)",
              (("user%04d" % u, first + u % 50, "员工%04d" % u) for u in range(1000)))
# The desks' records belong to accounts without a user row: the query does not list them.
c.executemany(
    "INSERT INTO Book_BorrowInfor (BookID, Stag, SUser, SDate, SNumber, HUser, HDate)"
    " VALUES (?, ?, ?, '2025-01-01 00:00:00', 1, 'sa', '2025-01-02 00:00:00')",
    ((1 + i % 1000, str(1 + i % 5), "other%03d" % (i % 100)) for i in range(rows)))
c.executemany(
    "INSERT INTO Book_BorrowInfor (BookID, Stag, SUser, SDate, SNumber, JDate, JNumber)"
    " VALUES (?, '5', ?, '2025-01-01 00:00:00', 1, '2025-01-03 00:00:00', 1)",
    ((1 + i % 1000, "user%04d" % (i % 1000)) for i in range(rows)))
c.commit()
print("records:", c.execute("SELECT COUNT(*) FROM Book_BorrowInfor").fetchone()[0])
PY

ADDRESS=""
page() {  # page START: prints time_total of one list page
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" "$URL/book/$ADDRESS?start=$1"
}
for ADDRESS in ${ADDRESSES:-Book_ReplyList.asp Book_LendList.asp BOOK_ReturnList.asp BOOK_UserSearch.asp}; do
  compare_pages "$ADDRESS"
done
echo "page query plans:"
python3 - "$DB" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect, print_plan
c = connect(sys.argv[1])
plans = {
    "reply": "SELECT b.BOID FROM Book_BorrowInfor b INNER JOIN Book_List l ON l.BOID = b.BookID"
             " WHERE (b.Stag IN ('1', '2', '3')) ORDER BY b.BOID DESC LIMIT 9 OFFSET 8991",
    "lend": "SELECT b.BOID FROM Book_BorrowInfor b INNER JOIN Book_List l ON l.BOID = b.BookID"
            " WHERE (b.Stag IN ('3')) ORDER BY b.BOID DESC LIMIT 9 OFFSET 8991",
    "query": "SELECT b.BOID FROM Book_BorrowInfor b INNER JOIN ZQ_UserInfor u ON u.UserName = b.SUser"
             " INNER JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID INNER JOIN Book_List l ON l.BOID = b.BookID"
             " WHERE (b.Stag IN ('4', '5')) ORDER BY d.OrderNumber, d.DepartMentID, u.UserName, b.BOID LIMIT 9 OFFSET 8991",
}
for name, sql in plans.items():
    print_plan(c, name, sql)
PY
