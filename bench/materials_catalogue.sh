#!/usr/bin/env bash
# The material catalogue at size, in one run on this machine:
# - Material.asp with 100,000 materials, page 1 against page 1,000 (9 rows
#   a page): the count and one page read with LIMIT/OFFSET over the code
#   index, so page 1,000 costs at most 1.5 times page 1;
# - the picker's material list for a second class of 999 materials with
#   500,000 checked bill lines: page 1 against page 250 (4 a page); the
#   page's four cost prices come from one query over the (CS_Number,
#   CheckSeq) index, so the two pages stay within 1.5 times.
# Prints the medians, their ratios and the SQLite plan of the cost query.
#   bench/materials_catalogue.sh [--requests N] [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
USAGE=bench/materials_catalogue.sh page_args "$@"

start_server materials
URL=http://127.0.0.1:$PORT
COOKIE=$(sign_in_sa "$URL")
curl -s -o /dev/null -H "Cookie: $COOKIE" "$URL/material/Material.asp"
DB=$(find "$WORK/materials/data" -name '*.db' | head -1)
python3 - "$DB" <<'PY'
import sqlite3, sys, random
sys.path.insert(0, "bench")
from bench_db import connect, number_checks
c = connect(sys.argv[1])
c.execute("INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES ('01', '压测')")
seconds = ["01%02d" % s for s in range(1, 99)] + ["02%02d" % s for s in range(1, 4)]
c.executemany("INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES (?, ?, ?)",
              ((s, s[:2], "小类" + s) for s in seconds))
codes = [s + "%03d" % n for s in seconds for n in range(1, 1000)][:100000]
c.executemany("INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, Unit, MoneyUnit)"
              " VALUES (?, ?, ?, ?, '个', '元')", ((k, k[:2], k[:4], "物资" + k) for k in codes))
picked = [k for k in codes if k.startswith("0101")]
rnd = random.Random(7)
def lines():
    for i in range(500000):
        k = picked[i % len(picked)]
        yield (k, str(i // 5 + 1), "1" if i % 3 else "0", "会计", "2025-%02d-%02d %02d:%02d:%02d" %
               (1 + i % 12, 1 + i % 28, i % 24, i % 60, rnd.randrange(60)), i % 50 + 1, (i % 50 + 1) * 2.5)
c.executemany("INSERT INTO CS_MaterialVar (CS_Number, OrderCode, OutOrIn, FinanceMan, HSDate, SpareNumber, SpareMoney)"
              " VALUES (?, ?, ?, ?, ?, ?, ?)", lines())
number_checks(c)
c.commit()
print("materials:", c.execute("SELECT COUNT(*) FROM CS_Material").fetchone()[0],
      "lines of class 0101:", c.execute("SELECT COUNT(*) FROM CS_MaterialVar").fetchone()[0])
PY

page() {  # page START: prints time_total of one material list page
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" \
    --data "action=search&start=$1" "$URL/material/Material.asp"
}
compare_pages "Material.asp with 100000 materials"

picker() {  # picker PAGENO: prints time_total of one picker page of class 0101
  curl -s -o "$WORK/picker.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" \
    "$URL/material/MaterialInOrOutS2.asp?reqlevel1=01&reqlevel2=0101&PageNo=$1"
}
picker 250 >/dev/null
grep -q "0101999" "$WORK/picker.html" || { echo "page 250 did not show" >&2; exit 1; }
first=() later=()
for _ in $(seq "$ROUNDS"); do
  for _ in $(seq "$REQUESTS"); do first+=("$(picker 1)"); done
  for _ in $(seq "$REQUESTS"); do later+=("$(picker 250)"); done
done
f=$(median "${first[@]}"); l=$(median "${later[@]}")
echo "MaterialInOrOutS2.asp, 999 materials, 500000 checked lines, page 1: ${f} ms; page 250: ${l} ms"
python3 -c "print('page250/page1 %.2f' % ($l / $f))"

echo "cost query plan:"
python3 - "$DB" <<'PY'
import sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
for row in c.execute(
    "EXPLAIN QUERY PLAN SELECT k.Code, v.SpareNumber, v.SpareMoney FROM (SELECT CAST('0101001' AS VARCHAR(7)) AS Code"
    " UNION ALL SELECT CAST('0101002' AS VARCHAR(7))) k JOIN CS_MaterialVar v ON v.CSID = (SELECT nw.CSID"
    " FROM CS_MaterialVar nw WHERE nw.CS_Number = k.Code AND nw.CheckSeq IS NOT NULL"
    " ORDER BY nw.CheckSeq DESC LIMIT 1)"):
    print(" | ".join(str(x) for x in row))
PY
