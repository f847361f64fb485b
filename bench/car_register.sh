#!/usr/bin/env bash
# The vehicle register with 100,000 vehicles, a photo on one in ten, in one
# run on this machine:
#  - the list car/Car_List.asp, page 1 against page 1,000 (9 rows a page),
#    unfiltered and with a plate keyword: both count in the database and read
#    one page of keys with LIMIT/OFFSET, never a photo, so page 1,000 should
#    cost at most 1.5 times page 1;
#  - the add of one vehicle into the full register against the add into an
#    empty one: the plate test finds its plate by the plate index, so the
#    full register should cost at most 1.5 times the empty one.
# Prints the medians, their ratios and the SQLite plans of the page query
# and of the plate test.
#   bench/car_register.sh [--requests N] [--rounds N]
# Each pair is measured in turns, ROUNDS times, so that a machine busy with
# other work weighs on both alike.
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=100000
source bench/common.sh
USAGE=bench/car_register.sh page_args "$@"

start_server full
FULL=http://127.0.0.1:$PORT
FULL_COOKIE=$(sign_in_sa "$FULL")
curl -s -o /dev/null -H "Cookie: $FULL_COOKIE" "$FULL/car/Car_List.asp"
DB=$(find "$WORK/full/data" -name '*.db' | head -1)
python3 - "$DB" "$ROWS" <<'PY'
import sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
photo = b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 20
c.executemany(
    "INSERT INTO OA_Car (CodeNumber, CarName, TRCode, AllowMen, FZDate, Remark, CarPicture) VALUES (?, ?, ?, 5, ?, ?, ?)",
    (("京A%06d" % i, "车辆%06d" % i, "型号%d" % (i % 40), "2024-%02d-%02d 00:00:00" % (1 + i % 12, 1 + i % 28),
      "备注", photo if i % 10 == 0 else None) for i in range(int(sys.argv[2]))))
c.commit()
print("vehicles:", c.execute("SELECT COUNT(*) FROM OA_Car").fetchone()[0],
      "with a photo:", c.execute("SELECT COUNT(*) FROM OA_Car WHERE CarPicture IS NOT NULL").fetchone()[0])
PY

page() {  # page START: one list page, unfiltered or with $KEYWORD
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $FULL_COOKIE" \
    --data "action=search&ReSearch=new&kind=CodeNumber&start=$1" --data-urlencode "keyword=$KEYWORD" \
    "$FULL/car/Car_List.asp?action=search"
}
KEYWORD=""
compare_pages "Car_List.asp with $ROWS vehicles"
KEYWORD="京A"
compare_pages "Car_List.asp with $ROWS vehicles, plate keyword 京A"

start_server empty
EMPTY=http://127.0.0.1:$PORT
EMPTY_COOKIE=$(sign_in_sa "$EMPTY")
N=0
add() {  # add URL COOKIE: one new vehicle; prints time_total
  N=$((N + 1))
  curl -s -o /dev/null -w '%{time_total}\n' -H "Cookie: $2" -F "AddOrEdit=add" -F "OAID=" \
    -F "CodeNumber=沪B$RANDOM$N" -F "CarName=新车" -F "CarType=" -F "CarStatus=" -F "Remark=" "$1/car/Car_InforDo.asp"
}
empty=() full=()
for _ in $(seq "$ROUNDS"); do
  for _ in $(seq "$REQUESTS"); do empty+=("$(add "$EMPTY" "$EMPTY_COOKIE")"); done
  for _ in $(seq "$REQUESTS"); do full+=("$(add "$FULL" "$FULL_COOKIE")"); done
done
e=$(median "${empty[@]}"); f=$(median "${full[@]}")
echo "Car_InforDo.asp add, empty register: ${e} ms; $ROWS vehicles: ${f} ms"
python3 -c "print('full/empty %.2f' % ($f / $e))"

echo "page query plan:"
python3 - "$DB" <<'PY'
import sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
for row in c.execute("EXPLAIN QUERY PLAN SELECT c.OAID FROM OA_Car c WHERE (c.OAID <> 0) AND (c.CodeNumber LIKE ? ESCAPE '\\')"
                     " ORDER BY c.OAID LIMIT 9 OFFSET 8991", ("%京A%",)):
    print(" | ".join(str(x) for x in row))
print("plate test plan:")
for row in c.execute("EXPLAIN QUERY PLAN SELECT OAID FROM OA_Car WHERE CodeNumber = ?", ("京A000001",)):
    print(" | ".join(str(x) for x in row))
PY
