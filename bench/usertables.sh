#!/usr/bin/env bash
# The search result list of a user-defined table with 100,000 rows, in one
# run on this machine: Usr_searchcust.asp page 1 against page 1,000 (same
# search, 9 rows a page). Both count in the database and read one page with
# LIMIT/OFFSET, so page 1,000 should cost at most 1.5 times page 1. Prints
# the median of each, their ratio and the SQLite plan of the page query.
#   bench/usertables.sh [--requests N] [--rounds N]
# The two pages are measured in turns, ROUNDS times, so that a machine busy
# with other work weighs on both alike.
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=100000
source bench/common.sh
USAGE=bench/usertables.sh page_args "$@"

start_server table
URL=http://127.0.0.1:$PORT
COOKIE=$(sign_in_sa "$URL")
post() { curl -s -o /dev/null -H "Cookie: $COOKIE" "$@"; }
# The table and two fields through the schema pages, as an administrator makes them.
post --data-urlencode "TableType=I" --data "action=add" --data-urlencode "tablenameDis=通讯录" "$URL/Usr_Table.asp"
for field in 姓名 城市; do
  post --data "TableType=I&CurrentUsrID=1&addoredit=add&zdlx=%E5%AD%97%E7%AC%A6%E5%9E%8B&zdcd=20&DisSize=30" \
       --data "CXZSFXS=on&CXJGXS=on&LBZSFXS=on" --data-urlencode "zdmc=$field" --data-urlencode "XSMC=$field" \
       "$URL/Usr_FieldCreateUpdate.asp"
done
DB=$(find "$WORK/table/data" -name '*.db' | head -1)
python3 - "$DB" "$ROWS" <<'PY'
import sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
c.executemany('INSERT INTO OA_Lumora_1 ("PQ姓名", "PQ城市") VALUES (?, ?)',
              (("name%06d" % i, "city%d" % (i % 50)) for i in range(int(sys.argv[2]))))
c.commit()
print("rows:", c.execute("SELECT COUNT(*) FROM OA_Lumora_1").fetchone()[0])
PY

page() {  # page START: prints time_total of one result page
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" \
    --data "TableType=I&CurrentUsrID=1&start=$1" "$URL/Usr_searchcust.asp?action=dosearch"
}
compare_pages "Usr_searchcust.asp with $ROWS rows"
echo "page query plan:"
python3 - "$DB" <<'PY'
import sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
for row in c.execute('EXPLAIN QUERY PLAN SELECT * FROM "OA_Lumora_1" WHERE (UsrID > 0) ORDER BY UsrID DESC LIMIT 9 OFFSET 8991'):
    print(" | ".join(str(x) for x in row))
PY
