#!/usr/bin/env bash
# The folder view of the document library with 100,000 documents in one
# folder, in one run on this machine: OA_DocumentList.asp page 1 against
# page 1,000 (9 rows a page). Both count in the database and read one page
# with LIMIT/OFFSET over the folder's date index, so page 1,000 should cost
# at most 1.5 times page 1. Prints the median of each, their ratio and the
# SQLite plan of the page query.
#   bench/library.sh [--requests N] [--rounds N]
# The two pages are measured in turns, ROUNDS times, so that a machine busy
# with other work weighs on both alike.
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=100000
source bench/common.sh
USAGE=bench/library.sh page_args "$@"

start_server library
URL=http://127.0.0.1:$PORT
COOKIE=$(sign_in_sa "$URL")
curl -s -o /dev/null -H "Cookie: $COOKIE" "$URL/OA_DocumentList.asp?CatNumber=0"
DB=$(find "$WORK/library/data" -name '*.db' | head -1)
python3 - "$DB" "$ROWS" <<'PY'
import sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
c.execute("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID, OrderNumber) VALUES (9001, '压测', 0, 1)")
c.executemany(
    "INSERT INTO OA_Document (CatNumber, DocNumber, DocSubject, DocContent, UserName, DocSource, LookedUser,"
    " DocDate, UpdateDate) VALUES (9001, ?, ?, '<p>正文</p>', 'sa', '0', '', ?, ?)",
    (("N%06d" % i, "文档%06d" % i, "2025-%02d-%02d 00:00:00" % (1 + i % 12, 1 + i % 28),
      "2025-%02d-%02d 00:00:00" % (1 + i % 12, 1 + i % 28)) for i in range(int(sys.argv[2]))))
c.commit()
print("documents:", c.execute("SELECT COUNT(*) FROM OA_Document WHERE CatNumber = 9001").fetchone()[0])
PY

page() {  # page START: prints time_total of one folder page
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" \
    "$URL/OA_DocumentList.asp?CatNumber=9001&start=$1"
}
compare_pages "OA_DocumentList.asp with $ROWS documents"
echo "page query plan:"
python3 - "$DB" <<'PY'
import sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
for row in c.execute("EXPLAIN QUERY PLAN SELECT OAID FROM OA_Document WHERE (CatNumber = 9001)"
                     " ORDER BY UpdateDate DESC, OAID DESC LIMIT 9 OFFSET 8991"):
    print(" | ".join(str(x) for x in row))
PY
