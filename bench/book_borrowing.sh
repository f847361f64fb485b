#!/usr/bin/env bash
# The applicant's own borrow list with 100,000 records of the applicant
# among 100,000 of others, in one run on this machine: Book_BorrowList.asp
# page 1 against page 1,000 (9 rows a page). Each request counts in the
# database and reads one page of keys over the (SUser, BOID) index, then
# joins the material and the names of those rows alone: two statements
# whatever the page, so page 1,000 should cost at most 1.5 times page 1.
# Prints the medians, their ratio and the SQLite plan of the page query.
#   bench/book_borrowing.sh [--requests N] [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=100000
source bench/common.sh
USAGE=bench/book_borrowing.sh page_args "$@"

sa_server borrowing book/Book_BorrowList.asp
python3 - "$DB" "$ROWS" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
c.execute("INSERT INTO Book_Dictionary (TypeName, OrderNumber) VALUES ('类别', 1)")
c.executemany("INSERT INTO Book_List (TypeID, BookName, Number, LendNumber) VALUES (1, ?, 5, 0)",
              (("资料%04d" % i,) for i in range(1000)))
rows = int(sys.argv[2])
# The applicant's records and the others' interleaved, in every state.
c.executemany(
    "INSERT INTO Book_BorrowInfor (BookID, Stag, SUser, SDate, SNumber, HUser, HDate)"
    " VALUES (?, ?, ?, '2025-01-01 00:00:00', 1, 'sa', '2025-01-02 00:00:00')",
    ((1 + i % 1000, str(1 + i % 5), "sa" if i % 2 else "other%03d" % (i % 100)) for i in range(2 * rows)))
c.commit()
print("own records:", c.execute("SELECT COUNT(*) FROM Book_BorrowInfor WHERE SUser = 'sa'").fetchone()[0])
PY

page() {  # page START: prints time_total of one list page
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" \
    "$URL/book/Book_BorrowList.asp?start=$1"
}
compare_pages "Book_BorrowList.asp with $ROWS own records among $((2 * ROWS))"
echo "page query plan:"
python3 - "$DB" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect, print_plan
c = connect(sys.argv[1])
print_plan(c, "own list", "SELECT b.BOID FROM Book_BorrowInfor b INNER JOIN Book_List l ON l.BOID = b.BookID"
           " WHERE (b.SUser = 'sa') ORDER BY b.BOID DESC LIMIT 9 OFFSET 8991")
PY
