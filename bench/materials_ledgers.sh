#!/usr/bin/env bash
# The material ledgers, statistics and the finance check at size, in one
# run on this machine, with 2,000 materials in 20 second classes, 10 store
# rooms and 500,000 checked lines over 2022 to 2024:
# - recorded: the stock-goods ledger of one material over 2024, the
#   store-room flow of one room over June 2024, the stock-out statistics of
#   2024 and the stock per room on 30 June 2024;
# - the ledger of a material with 100 lines against the same ledger on a
#   database that holds only those lines: the lines are read in check order
#   by the (CS_Number, CheckSeq) index with the room names joined, never a
#   scan, so the two stay within 1.5 times;
# - the stock alert over 100,000 materials of which few lie outside their
#   bounds: page 1 against the last page (9 a page) with compare_pages;
#   the page's first material is found by the code index and each scanned
#   material's newest line by the (CS_Number, CheckSeq) index, so the last
#   page costs at most 1.5 times page 1;
# - the finance check of ten five-line bills on a database of 100,000
#   checked lines over 50 materials, against the same on a server built
#   from the tree before the check order came in (the parent of the commit
#   that added CheckSeq to the schema, or --before REV; --before-server BIN
#   takes a server already built): stamping the order costs the check one
#   more column of the update it makes anyway, so the two stay within 1.2
#   times. The chains the checks leave are tested afterwards.
# Prints the medians, their ratios and the SQLite plan of the ledger query.
#   bench/materials_ledgers.sh [--requests N] [--rounds N] [--before REV] [--before-server BIN]
set -euo pipefail
cd "$(dirname "$0")/.."
BEFORE_REV="" BEFORE_BIN=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --before) BEFORE_REV=$2; shift 2 ;;
    --before-server) BEFORE_BIN=$(realpath "$2"); shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
source bench/common.sh
USAGE="bench/materials_ledgers.sh [--before REV] [--before-server BIN]" page_args "${args[@]}"

# The server before the check order, built once per revision (in the
# checkout's build-bench-before, so the compiler cache serves it).
BEFORE_WEB=$ROOT/web
if [ -z "$BEFORE_BIN" ]; then
  if [ -z "$BEFORE_REV" ]; then
    added=$(git log -1 --format=%H -S'CheckSeq BIGINT' -- schema/materials.sql)
    [ -n "$added" ] || { echo "no commit adds CheckSeq; give --before REV" >&2; exit 1; }
    BEFORE_REV=$added^
  fi
  rev=$(git rev-parse "$BEFORE_REV")
  tree=$ROOT/build-bench-before/src
  if [ ! -x "$tree/build-bench/bin/lumora-server" ] || [ "$(cat "$ROOT/build-bench-before/rev" 2>/dev/null)" != "$rev" ]; then
    rm -rf "$tree"
    mkdir -p "$tree"
    git archive "$rev" | tar -x -C "$tree"
    cmake -S "$tree" -B "$tree/build-bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$tree/build-bench" -j6 --target lumora-server >/dev/null 2>&1
    echo "$rev" >"$ROOT/build-bench-before/rev"
  fi
  BEFORE_BIN=$tree/build-bench/bin/lumora-server
  BEFORE_WEB=$tree/web
fi
CHECK_BILLS=$(( (REQUESTS * ROUNDS + 1) * 10 ))

# fill DB KIND [BILLS]: the data of the kind (big, small, alert or checks)
# written directly.
fill() {
  python3 - "$@" <<'PY'
import sys, datetime, random
sys.path.insert(0, "bench")
from bench_db import connect, number_checks
c = connect(sys.argv[1])
kind = sys.argv[2]
rnd = random.Random(11)
numbered = any(r[1] == "CheckSeq" for r in c.execute("PRAGMA table_info(CS_MaterialVar)"))
if kind == "checks":
    # 50 materials with 2,000 checked receipts each, and the five-line bills
    # to check, each on five of them.
    bills = int(sys.argv[3])
    c.execute("INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES ('01', '压测')")
    c.execute("INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES ('0101', '01', '压测')")
    codes = ["0101%03d" % n for n in range(1, 51)]
    c.executemany("INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName) VALUES (?, '01', '0101', ?)",
                  ((k, "物资" + k) for k in codes))
    c.execute("INSERT INTO CS_MaterialRoom (StoreRoom, HandleMan) VALUES ('压测库', 'sa')")
    t0 = datetime.datetime(2023, 1, 1, 8)
    c.executemany("INSERT INTO CS_MaterialVar (CS_Number, OutOrIn, OrderCode, CSDate, CSDateKey, StoreRoom, Number,"
                  " Price, TotalMoney, FinanceMan, HSDate, SpareNumber, SpareMoney)"
                  " VALUES (?, '1', ?, '1/1/2023', '2023-01-01 00:00:00', 1, 1, 2, 2, '会计', ?, ?, ?)",
                  ((codes[i % 50], str(i + 1), (t0 + datetime.timedelta(seconds=i)).isoformat(" "),
                    i // 50 + 1, (i // 50 + 1) * 2) for i in range(100000)))
    if numbered:
        number_checks(c)
    c.executemany("INSERT INTO CS_MaterialVar (CS_Number, OutOrIn, OrderCode, CSDate, CSDateKey, StoreRoom, Number,"
                  " Price, TotalMoney, FinanceMan) VALUES (?, '1', ?, '1/1/2025', '2025-01-01 00:00:00', 1, 1, 2, 2, '')",
                  ((codes[(b * 7 + l * 11) % 50], str(200000 + b)) for b in range(bills) for l in range(5)))
    c.commit()
    print("checks: lines", c.execute("SELECT COUNT(*) FROM CS_MaterialVar").fetchone()[0],
          "bills to check", bills)
    sys.exit(0)
if kind == "alert":
    c.execute("INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES ('01', '压测')")
    seconds = ["01%02d" % s for s in range(1, 99)] + ["02%02d" % s for s in range(1, 4)]
    c.executemany("INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES (?, ?, ?)",
                  ((s, s[:2], "小类" + s) for s in seconds))
    codes = [s + "%03d" % n for s in seconds for n in range(1, 1000)][:100000]
    # One in 5,000 is short of stock; the rest lie within 0 to 1,000.
    c.executemany("INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, Unit, MoneyUnit,"
                  " MaxNumber, MiniNumber) VALUES (?, ?, ?, ?, '个', '元', 1000, ?)",
                  ((k, k[:2], k[:4], "物资" + k, 50 if i % 5000 == 4999 else 0) for i, k in enumerate(codes)))
    c.execute("INSERT INTO CS_MaterialRoom (StoreRoom, HandleMan) VALUES ('压测库', '')")
    c.executemany("INSERT INTO CS_MaterialVar (CS_Number, OutOrIn, OrderCode, CSDate, CSDateKey, StoreRoom, Number,"
                  " Price, TotalMoney, FinanceMan, HSDate, SpareNumber, SpareMoney)"
                  " VALUES (?, '1', ?, '1/1/2024', '2024-01-01 00:00:00', 1, 10, 1, 10, '会计', ?, 10, 10)",
                  ((k, str(i + 1), "2024-01-01 %02d:%02d:%02d" % (i // 3600 % 24, i // 60 % 60, i % 60))
                   for i, k in enumerate(codes)))
    number_checks(c)
    c.commit()
    print("alert: materials", c.execute("SELECT COUNT(*) FROM CS_Material").fetchone()[0])
    sys.exit(0)

c.executemany("INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES (?, ?)",
              (("%02d" % f, "大类%d" % f) for f in (1, 2)))
seconds = ["%02d%02d" % (f, s) for f in (1, 2) for s in range(1, 11)]
c.executemany("INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES (?, ?, ?)",
              ((s, s[:2], "小类" + s) for s in seconds))
codes = [s + "%03d" % n for s in seconds for n in range(1, 101)]
target = "0210100"  # the material of exactly 100 lines, all in 2024
if kind == "small":
    codes = [target]
c.executemany("INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, CSStandard, Unit, MoneyUnit,"
              " MaxNumber, MiniNumber) VALUES (?, ?, ?, ?, 'A4', '个', '元', 1000, 10)",
              ((k, k[:2], k[:4], "物资" + k) for k in codes))
c.executemany("INSERT INTO CS_MaterialRoom (StoreRoom, HandleMan) VALUES (?, '')", (("库房%d" % r,) for r in range(1, 11)))
day0 = datetime.date(2022, 1, 1)
others = [k for k in codes if k != target]
def line(i, code, day, stamp, spare, k=None):
    d = day0 + datetime.timedelta(days=day)
    k = k or ("1" if i % 10 < 5 else "0" if i % 10 < 9 else "3")
    room = 1 + i % 10
    n = 1 + i % 7
    price = 2.5 + i % 5
    return (code, k, str(i + 1), "%d/%d/%d" % (d.month, d.day, d.year), d.isoformat() + " 00:00:00", room,
            (room % 10) + 1 if k == "3" else None, n, price, price - 0.5 if k == "0" else None, n * price,
            "会计", stamp.isoformat(" "), spare, spare * 2.5)
def lines():
    t0 = datetime.datetime(2022, 1, 1, 8)
    if kind == "big":
        for i in range(499900):
            day = i * 1096 // 499900
            yield line(i, others[rnd.randrange(len(others))], day, t0 + datetime.timedelta(seconds=i * 189), i % 500)
    for j in range(100):  # the target's receipts and issues, spread over 2024
        day = 730 + j * 3
        yield line(500000 + j, target, day, datetime.datetime(2024, 1, 1, 9) + datetime.timedelta(days=j * 3), j,
                   "1" if j % 2 == 0 else "0")
c.executemany("INSERT INTO CS_MaterialVar (CS_Number, OutOrIn, OrderCode, CSDate, CSDateKey, StoreRoom, DestRoom,"
              " Number, Price, CostPrice, TotalMoney, FinanceMan, HSDate, SpareNumber, SpareMoney)"
              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", lines())
number_checks(c)
c.commit()
print(kind + ": materials", c.execute("SELECT COUNT(*) FROM CS_Material").fetchone()[0],
      "lines", c.execute("SELECT COUNT(*) FROM CS_MaterialVar").fetchone()[0])
PY
}

# serve NAME KIND [BILLS]: a server with its data; sets the URL_NAME,
# COOKIE_NAME and DB_NAME values.
serve() {
  sa_server "$1" material/MaterialAlert.asp
  fill "$DB" "${@:2}"
  printf -v "URL_$1" '%s' "$URL"
  printf -v "COOKIE_$1" '%s' "$COOKIE"
  printf -v "DB_$1" '%s' "$DB"
}
serve big big
serve small small
serve alert alert
serve checks checks "$CHECK_BILLS"
SERVER_BIN=$BEFORE_BIN WEB=$BEFORE_WEB serve before checks "$CHECK_BILLS"

YEAR="year1=2024&month1=1&day1=1&year2=2024&month2=12&day2=31"
# get NAME ADDRESS: prints time_total of one request to that server.
get() {
  local url="URL_$1" cookie="COOKIE_$1"
  curl -s -o "$WORK/$1.html" -w '%{time_total}\n' -H "Cookie: ${!cookie}" "${!url}$2"
}
# record LABEL NAME ADDRESS MARK: the median of a few requests, after the
# page was seen to hold MARK.
record() {
  get "$2" "$3" >/dev/null
  grep -q "$4" "$WORK/$2.html" || { echo "$1: no $4 in the page" >&2; exit 1; }
  local times=()
  for _ in $(seq 5); do times+=("$(get "$2" "$3")"); done
  echo "$1: $(median "${times[@]}") ms ($(wc -c <"$WORK/$2.html") bytes)"
}
record "ledger of 0101001 over 2024" big "/material/FinanceMaterialAccount3.asp?$YEAR&CS_Number1=0101001" "合计"
record "store-room flow of room 1 over June 2024" big \
  "/material/KuFangTJ.asp?year1=2024&month1=6&day1=1&year2=2024&month2=6&day2=30&room=1&cs_number1=" "总计"
record "stock-out statistics of 2024" big "/material/MaterialCostTJ.asp?$YEAR&StockType=out" "总计"
record "stock per room on 2024-6-30" big "/material/MaterialStockTJ.asp?year=2024&month=6&day=30" "库房10"

LEDGER="/material/FinanceMaterialAccount3.asp?$YEAR&CS_Number1=0210100"
get big "$LEDGER" >/dev/null
get small "$LEDGER" >/dev/null
cmp -s <(sed 's/CSID=[0-9]*//g' "$WORK/big.html") <(sed 's/CSID=[0-9]*//g' "$WORK/small.html") ||
  { echo "the two ledgers differ" >&2; exit 1; }
alone=() among=()
for _ in $(seq "$ROUNDS"); do
  for _ in $(seq "$REQUESTS"); do alone+=("$(get small "$LEDGER")"); done
  for _ in $(seq "$REQUESTS"); do among+=("$(get big "$LEDGER")"); done
done
a=$(median "${alone[@]}"); b=$(median "${among[@]}")
echo "ledger of a material with 100 lines, alone: ${a} ms; among 500000 lines: ${b} ms"
python3 -c "print('among/alone %.2f' % ($b / $a))"

LAST=$(( (100000 + 8) / 9 ))
page() {  # page START: prints time_total of one alert page
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE_alert" \
    --data "action=search&start=$1" "$URL_alert/material/MaterialAlert.asp"
}
compare_pages "MaterialAlert.asp with 100000 materials, 20 short" "$LAST"

python3 - "$DB_big" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect, print_plan
c = connect(sys.argv[1])
print_plan(c, "ledger query plan:", "SELECT v.CSID, r.StoreRoom FROM CS_MaterialVar v"
           " LEFT JOIN CS_MaterialRoom r ON r.CSID = v.StoreRoom"
           " WHERE v.CS_Number = '0210100' AND v.CheckSeq IS NOT NULL"
           " AND v.CSDateKey >= '2024-01-01 00:00:00' AND v.CSDateKey <= '2024-12-31 00:00:00' ORDER BY v.CheckSeq")
PY

# The check of ten five-line bills, in turns on the server before the check
# order and on this one: each turn checks the next ten bills of its server.
for name in before checks; do
  python3 - "$(eval echo "\$DB_$name")" >"$WORK/$name.bills" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
bills = {}
for key, order, code in c.execute("SELECT CSID, OrderCode, CS_Number FROM CS_MaterialVar WHERE FinanceMan = ''"
                                  " ORDER BY CAST(OrderCode AS INTEGER), CSID"):
    bills.setdefault(order, []).append((key, code))
for order, lines in bills.items():
    print("OrderCode=%s&Target=in&financeman=bench&submit=%%5B+%%E5%%AE%%A1%%E6%%A0%%B8+%%5D&" % order +
          "&".join("CSID%d=%d&CS_Number%d=%s" % (i + 1, k, i + 1, n) for i, (k, n) in enumerate(lines)))
PY
  echo 0 >"$WORK/$name.next"
done
ten() {  # ten NAME: checks the next ten bills on that server, prints the seconds they took
  local url="URL_$1" cookie="COOKIE_$1" n
  n=$(cat "$WORK/$1.next")
  echo $((n + 10)) >"$WORK/$1.next"
  for i in $(seq $((n + 1)) $((n + 10))); do
    curl -s -o /dev/null -w '%{time_total}\n' -H "Cookie: ${!cookie}" --data "$(sed -n "${i}p" "$WORK/$1.bills")" \
      "${!url}/material/MaterialInOrOutS3.asp?action=save"
  done | awk '{ s += $1 } END { printf "%.6f\n", s }'
}
ten before >/dev/null
ten checks >/dev/null
in_turns "ten before" "ten checks"
echo "finance check of ten five-line bills, 100000 checked lines: before the check order ${FIRST_MS} ms; with it ${LATER_MS} ms"
python3 -c "print('with/before %.2f' % ($LATER_MS / $FIRST_MS))"
python3 - "$DB_checks" "$CHECK_BILLS" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
checked = c.execute("SELECT COUNT(*) FROM CS_MaterialVar WHERE FinanceMan = 'bench'").fetchone()[0]
# Every receipt adds 1 and 2 to a chain that starts at 1 and 2: a line's
# balance is its place in the chain.
broken = c.execute("SELECT COUNT(*) FROM CS_MaterialVar WHERE CheckSeq IS NULL AND FinanceMan <> ''"
                   " OR SpareNumber <> CheckSeq OR SpareMoney <> 2 * CheckSeq").fetchone()[0]
print("lines checked by the bench:", checked, "of", int(sys.argv[2]) * 5, "; lines off their chain:", broken)
if checked != int(sys.argv[2]) * 5 or broken:
    sys.exit(1)
PY
