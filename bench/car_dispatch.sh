#!/usr/bin/env bash
# The dispatch desk and the usage report over a large fleet, in one run on
# this machine: 100,000 vehicles and 300,000 vehicle applications as their
# use records, of which 10,000 approved and still in use.
#  - the desk car/Car_DisPatch.asp, page 1 against page 1,000 (9 rows a
#    page): the approved applications in use, walked in start order on the
#    state and start-key index from the earliest start among them (read by
#    the state and end-key index), one page read with LIMIT/OFFSET, page
#    1,000 from the end;
#  - the usage report car/Car_UseInfo.asp, page 1 against page 1,000: one
#    page of vehicles, and the use records of its vehicles in one statement
#    by the vehicle and end-key index, whatever the page.
# Page 1,000 should cost at most 1.5 times page 1 in both. Prints the
# medians, their ratios and the SQLite plans of the desk's page query and
# of the use records' query.
#   bench/car_dispatch.sh [--requests N] [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
VEHICLES=100000
USES=300000
CURRENT=10000
source bench/common.sh
USAGE=bench/car_dispatch.sh page_args "$@"

start_server fleet
URL=http://127.0.0.1:$PORT
COOKIE=$(sign_in_sa "$URL")
curl -s -o /dev/null -H "Cookie: $COOKIE" "$URL/car/Car_List.asp"
DB=$(find "$WORK/fleet/data" -name '*.db' | head -1)
python3 - "$DB" "$VEHICLES" "$USES" "$CURRENT" <<'PY'
import datetime, random, sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
vehicles, uses, current = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
c = connect(sys.argv[1])
c.executemany("INSERT INTO OA_Car (CodeNumber, CarName, AllowMen) VALUES (?, ?, 5)",
              (("京A%06d" % i, "车辆%06d" % i) for i in range(vehicles)))
c.execute("INSERT INTO ZQ_UserInfor (UserName, TureName, AccountState, DepartMentID) VALUES ('driver', '司机', '1', 0)")
today = datetime.datetime.now().replace(hour=8, minute=0, second=0, microsecond=0)
rnd = random.Random(7)
def rows():
    for i in range(uses):
        if i < current:  # approved, in use from today on
            start = today + datetime.timedelta(days=rnd.randint(0, 30))
            stag = 9998
        else:  # the fleet's history and its applications in approval
            start = today - datetime.timedelta(days=rnd.randint(1, 720))
            stag = rnd.choice((9998, 9998, 9999, 0, 1))
        end = start + datetime.timedelta(hours=10)
        yield ("driver", stag, "%d-%d-%d %d:00" % (start.year, start.month, start.day, start.hour),
               "%d-%d-%d %d:00" % (end.year, end.month, end.day, end.hour),
               start.strftime("%Y-%m-%d %H:%M:%S"), end.strftime("%Y-%m-%d %H:%M:%S"), "出差", "公司—机场",
               1 + rnd.randrange(vehicles))
c.executemany("INSERT INTO OA_Car_Apply (UserName, WorkStag, SDate, EDate, SDateKey, EDateKey, ApplyReason, RouteLine, CarID)"
              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", rows())
c.commit()
print("vehicles:", c.execute("SELECT COUNT(*) FROM OA_Car").fetchone()[0],
      "applications:", c.execute("SELECT COUNT(*) FROM OA_Car_Apply").fetchone()[0],
      "approved and in use:", c.execute("SELECT COUNT(*) FROM OA_Car_Apply WHERE WorkStag = 9998 AND EDateKey >= ?",
                                       (today.strftime("%Y-%m-%d 00:00:00"),)).fetchone()[0])
PY

page() {  # page START: one page of $PAGE
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" --data "start=$1" "$URL/$PAGE"
}
PAGE="car/Car_DisPatch.asp?action=dosearch"
compare_pages "Car_DisPatch.asp with $CURRENT approved applications in use"
PAGE="car/Car_UseInfo.asp?action=search"
compare_pages "Car_UseInfo.asp with $VEHICLES vehicles and $USES use records"

echo "desk page query plan:"
python3 - "$DB" <<'PY'
import datetime, sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
today = datetime.date.today().strftime("%Y-%m-%d 00:00:00")
for row in c.execute("EXPLAIN QUERY PLAN SELECT a.OAID FROM OA_Car_Apply a WHERE (a.WorkStag = 9998 AND a.EDateKey >= ?"
                     " AND a.SDateKey >= (SELECT MIN(b.SDateKey) FROM OA_Car_Apply b WHERE b.WorkStag = 9998"
                     " AND b.EDateKey >= ?)) ORDER BY a.SDateKey DESC, a.OAID DESC LIMIT 9 OFFSET 1000", (today, today)):
    print(" | ".join(str(x) for x in row))
print("use records query plan (one statement for the page's vehicles):")
for row in c.execute("EXPLAIN QUERY PLAN SELECT a.OAID FROM OA_Car_Apply a WHERE a.CarID IN (8992, 8993, 8994, 8995, 8996,"
                     " 8997, 8998, 8999, 9000) AND (a.WorkStag <> 9999 OR a.WorkStag IS NULL) AND a.EDateKey > ?"
                     " AND a.SDateKey < ? ORDER BY a.CarID, a.OAID", ("2020-01-01 00:00:00", "2030-01-01 00:00:00")):
    print(" | ".join(str(x) for x in row))
PY
