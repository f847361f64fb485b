#!/usr/bin/env bash
# The material bills at size, in one run on this machine:
# - the finance check queue and the unchecked bills with 500,000 checked
#   bill lines and 20,000 unchecked ones over 5,000 bills: page 1 against
#   the last page (16 bills a page), each a grouped read over the
#   (FinanceMan, OutOrIn, CSDateKey) index with LIMIT/OFFSET, so the last
#   page costs at most 1.5 times page 1;
# - the finance check of a five-line bill whose materials have 100,000
#   checked lines each against one whose materials have ten: the previous
#   balance is read by the (CS_Number, CheckSeq) index, never a scan, so
#   the two stay within 1.5 times.
# Prints the medians and their ratios.
#   bench/materials_bills.sh [--requests N] [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
USAGE=bench/materials_bills.sh page_args "$@"
BILLS=$((REQUESTS * ROUNDS + 5))

start_server bills
URL=http://127.0.0.1:$PORT
COOKIE=$(sign_in_sa "$URL")
curl -s -o /dev/null -H "Cookie: $COOKIE" "$URL/material/FinanceMaterialCheck.asp"
DB=$(find "$WORK/bills/data" -name '*.db' | head -1)
python3 - "$DB" "$BILLS" <<'PY'
import sqlite3, sys, datetime
sys.path.insert(0, "bench")
from bench_db import connect, number_checks
c = connect(sys.argv[1])
bills = int(sys.argv[2])
c.execute("INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES ('01', '压测')")
c.execute("INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES ('0101', '01', '压测')")
c.executemany("INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName) VALUES (?, '01', '0101', ?)",
              (("0101%03d" % n, "物资%d" % n) for n in range(1, 21)))
c.execute("INSERT INTO CS_MaterialRoom (StoreRoom, HandleMan) VALUES ('压测库', 'sa')")
day0 = datetime.date(2023, 1, 1)
def date(i):
    d = day0 + datetime.timedelta(days=i % 1000)
    return "%d/%d/%d" % (d.month, d.day, d.year), d.isoformat() + " 00:00:00"
def checked():
    for m in range(1, 6):  # 0101001-0101005: 100,000 checked lines each
        for i in range(100000):
            text, key = date(i)
            yield ("0101%03d" % m, "1", str(1000000 + i), text, key, "会计",
                   (datetime.datetime(2023, 1, 1) + datetime.timedelta(minutes=i)).isoformat(" "), i + 1, (i + 1) * 2.0)
    for m in range(6, 11):  # 0101006-0101010: ten each
        for i in range(10):
            text, key = date(i)
            yield ("0101%03d" % m, "1", str(2000000 + i), text, key, "会计", "2023-01-01 00:00:%02d" % i, i + 1, i + 1.0)
c.executemany("INSERT INTO CS_MaterialVar (CS_Number, OutOrIn, OrderCode, CSDate, CSDateKey, StoreRoom, Number, Price,"
              " TotalMoney, FinanceMan, HSDate, SpareNumber, SpareMoney) VALUES (?, ?, ?, ?, ?, 1, 1, 1, 1, ?, ?, ?, ?)",
              checked())
number_checks(c)
def unchecked():
    for b in range(1, 5001):  # 5,000 bills of four lines on 0101011-0101020
        text, key = date(b)
        for l in range(4):
            yield ("0101%03d" % (11 + (b + l) % 10), "1" if b % 2 else "0", str(b), text, key)
    for b in range(bills):  # five-line bills to check: on the big materials, then the small ones
        for big, base in ((True, 100000), (False, 200000)):
            for m in range(5):
                yield ("0101%03d" % (m + (1 if big else 6)), "1", str(base + b), "1/1/2025", "2025-01-01 00:00:00")
c.executemany("INSERT INTO CS_MaterialVar (CS_Number, OutOrIn, OrderCode, CSDate, CSDateKey, StoreRoom, Number, Price,"
              " TotalMoney, FinanceMan) VALUES (?, ?, ?, ?, ?, 1, 1, 1, 1, '')", unchecked())
c.commit()
print("lines:", c.execute("SELECT COUNT(*) FROM CS_MaterialVar").fetchone()[0],
      "unchecked:", c.execute("SELECT COUNT(*) FROM CS_MaterialVar WHERE FinanceMan = ''").fetchone()[0])
PY

# compare LABEL FIRST SECOND: times `run FIRST` against `run SECOND` in turns.
compare() {
  local first=() later=()
  for _ in $(seq "$ROUNDS"); do
    for _ in $(seq "$REQUESTS"); do first+=("$(run "$2")"); done
    for _ in $(seq "$REQUESTS"); do later+=("$(run "$3")"); done
  done
  local f l
  f=$(median "${first[@]}"); l=$(median "${later[@]}")
  echo "$1: ${f} ms against ${l} ms"
  python3 -c "print('ratio %.2f' % ($l / $f))"
}

LAST=$(( (5000 + BILLS * 2 + 15) / 16 ))
for list in FinanceMaterialCheck FinanceMaterialNotCheck; do
  run() { curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" "$URL/material/$list.asp?PageNo=$1"; }
  run "$LAST" >/dev/null
  grep -q "尾页" "$WORK/page.html" || { echo "$list: the last page did not show" >&2; exit 1; }
  compare "$list.asp page 1 against page $LAST" 1 "$LAST"
done

echo 0 >"$WORK/next.big"
echo 0 >"$WORK/next.small"
run() {  # run big|small: checks the next five-line bill of that set
  # (run goes in a subshell: the next bill is kept in a file)
  local order keys n
  n=$(cat "$WORK/next.$1")
  echo $((n + 1)) >"$WORK/next.$1"
  if [ "$1" = big ]; then order=$((100000 + n)); else order=$((200000 + n)); fi
  keys=$(python3 - "$DB" "$order" <<'PY'
import sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
rows = c.execute("SELECT CSID, CS_Number FROM CS_MaterialVar WHERE OrderCode = ? AND FinanceMan = '' ORDER BY CSID", (sys.argv[2],)).fetchall()
print("&".join("CSID%d=%d&CS_Number%d=%s" % (i + 1, k, i + 1, n) for i, (k, n) in enumerate(rows)))
PY
)
  curl -s -o /dev/null -w '%{time_total}\n' -H "Cookie: $COOKIE" \
    --data "OrderCode=$order&Target=in&financeman=bench&submit=%5B+%E5%AE%A1%E6%A0%B8+%5D&$keys" \
    "$URL/material/MaterialInOrOutS3.asp?action=save"
}
compare "finance check, materials of 10 checked lines against 100,000" small big
python3 - "$DB" <<'PY'
import sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
print("checked bills of the check bench:", c.execute(
    "SELECT COUNT(DISTINCT OrderCode) FROM CS_MaterialVar WHERE OrderCode >= '100000' AND FinanceMan = 'bench'").fetchone()[0])
PY
