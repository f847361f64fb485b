#!/usr/bin/env bash
# The library catalogue with 100,000 materials over 20 types, in one run on
# this machine: Book_List.asp page 1 against page 1,000 (9 rows a page),
# unfiltered and with a name keyword that most materials match. Each
# request counts in the database and reads one page of keys with
# LIMIT/OFFSET over the (TypeID, BOID) index, then joins the type names of
# those rows alone: two statements whatever the page, so page 1,000 should
# cost at most 1.5 times page 1. Prints the medians, their ratios and the
# SQLite plans of the page queries.
#   bench/book_catalogue.sh [--requests N] [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=100000
source bench/common.sh
USAGE=bench/book_catalogue.sh page_args "$@"

sa_server catalogue book/Book_List.asp
python3 - "$DB" "$ROWS" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
c.executemany("INSERT INTO Book_Dictionary (TypeName, OrderNumber) VALUES (?, ?)",
              (("类别%02d" % t, t) for t in range(20)))
types = [r[0] for r in c.execute("SELECT BOID FROM Book_Dictionary")]
# Nine materials in ten carry the keyword in their name.
c.executemany(
    "INSERT INTO Book_List (TypeID, BookName, BookCode, Author, PubName, Status, Number, LendNumber, RegDate)"
    " VALUES (?, ?, ?, '作者', '出版社', '1', 5, 0, '2025-01-01 00:00:00')",
    ((types[i % 20], ("管理资料%06d" if i % 10 else "其他%06d") % i, "C%06d" % i) for i in range(int(sys.argv[2]))))
c.commit()
print("materials:", c.execute("SELECT COUNT(*) FROM Book_List").fetchone()[0])
PY

QUERY=""
page() {  # page START: prints time_total of one list page
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" \
    "$URL/book/Book_List.asp?start=$1$QUERY"
}
compare_pages "Book_List.asp with $ROWS materials"
QUERY="&kind=bookname&keyword=%E8%B5%84%E6%96%99"
compare_pages "Book_List.asp, keyword search over $ROWS materials"
echo "page query plans:"
python3 - "$DB" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect, print_plan
c = connect(sys.argv[1])
for where in ("l.BOID <> 0", "(l.BOID <> 0) AND (l.BookName LIKE '%资料%' ESCAPE '\\')"):
    print_plan(c, where, "SELECT l.BOID FROM Book_List l WHERE " + where + " ORDER BY l.TypeID, l.BOID LIMIT 9 OFFSET 8991")
PY
