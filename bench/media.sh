#!/usr/bin/env bash
# The media library, in one run on this machine:
#   - the maintenance list VideoList.asp with 100,000 entries, page 1
#     against page 1,000 (9 rows a page): it counts and reads one page of
#     keys by the (OrderNumber, ZQID) index, then the rows of those keys
#     with their categories, the same statements whatever the page; page
#     1,000 should cost at most 1.5 times page 1;
#   - the media menu VideoGroupList.asp with 1,000 and with 10,000 entries
#     in 50 categories, in turns: the categories and every entry in two
#     statements whatever the size, so the time per entry at 10,000 should
#     be at most 1.5 times that at 1,000.
# The servers count each page's statements (X-Lumora-Statements). Prints
# the medians, the ratios, the statement counts, the machine's load and
# the SQLite plans of the queries.
#   bench/media.sh [--requests N] [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=100000
source bench/common.sh
USAGE=bench/media.sh page_args "$@"

# fill DB ENTRIES: 50 categories of type "5" and ENTRIES entries spread over
# them, half of each category's entries with equal order numbers.
fill() {
  python3 - "$1" "$2" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
entries = int(sys.argv[2])
c.executemany("INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('5', ?, ?)",
              (("媒体类别%02d" % k, 50 - k) for k in range(50)))
types = [r[0] for r in c.execute("SELECT OAID FROM OA_Dictionary WHERE ZDType = '5'")]
c.executemany(
    "INSERT INTO ZQ_Video (VideoName, FromURL, MediaType, BoFangType, OrderNumber) VALUES (?, ?, ?, ?, ?)",
    (("影片%06d" % i, "file/media/%06d.webm" % i, types[i % 50], "m" if i % 3 else "r", i % 7 if i % 2 else i)
     for i in range(entries)))
c.commit()
print("entries:", c.execute("SELECT COUNT(*) FROM ZQ_Video").fetchone()[0])
PY
}

statements() {  # statements ADDRESS: the statements one request ran
  curl -s -D - -o /dev/null -H "Cookie: $COOKIE" "$URL/$1" | tr -d '\r' |
    sed -n 's/^[Xx]-[Ll]umora-[Ss]tatements: //p'
}

echo "machine load before: $(uptime | sed 's/.*load average: //')"
export LUMORA_COUNT_STATEMENTS=1  # every server answers its statement count
sa_server list VideoList.asp
fill "$DB" "$ROWS"
page() {  # page START: prints time_total of one list page
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" "$URL/VideoList.asp?action=search&start=$1"
}
PAGE_MARK='name="start" value="%s"' compare_pages "VideoList.asp with $ROWS entries"
echo "statements: page 1 $(statements 'VideoList.asp?action=search&start=1')," \
  "page 1000 $(statements 'VideoList.asp?action=search&start=1000')," \
  "last page $(statements 'VideoList.asp?action=search&start=99999')"
echo "machine load: $(uptime | sed 's/.*load average: //')"
echo "list query plans:"
python3 - "$DB" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect, print_plan
c = connect(sys.argv[1])
print_plan(c, "count", "SELECT COUNT(*) FROM ZQ_Video v WHERE v.ZQID <> 0")
print_plan(c, "keys of page 1000", "SELECT v.ZQID FROM ZQ_Video v WHERE v.ZQID <> 0 ORDER BY v.OrderNumber, v.ZQID"
           " LIMIT 9 OFFSET 8991")
PY

# The menu: two servers, 1,000 and 10,000 entries, read in turns.
declare -A MENU_URL MENU_COOKIE
for n in 1000 10000; do
  sa_server "menu$n" VideoGroupList.asp
  MENU_URL[$n]=$URL MENU_COOKIE[$n]=$COOKIE
  fill "$DB" "$n"
done
menu() {  # menu N: prints time_total of the menu with N entries
  curl -s -o "$WORK/menu$1.html" -w '%{time_total}\n' -H "Cookie: ${MENU_COOKIE[$1]}" "${MENU_URL[$1]}/VideoGroupList.asp"
}
small=() large=()
menu 1000 >/dev/null
menu 10000 >/dev/null
for _ in $(seq "$ROUNDS"); do
  for _ in $(seq "$REQUESTS"); do small+=("$(menu 1000)"); done
  for _ in $(seq "$REQUESTS"); do large+=("$(menu 10000)"); done
done
for n in 1000 10000; do
  shown=$(grep -o "openWin('Video" "$WORK/menu$n.html" | wc -l)
  [ "$shown" -eq "$n" ] || { echo "the menu with $n entries showed $shown" >&2; exit 1; }
done
s=$(median "${small[@]}"); l=$(median "${large[@]}")
echo "VideoGroupList.asp, 1000 entries: ${s} ms; 10000 entries: ${l} ms"
python3 -c "print('per entry: 10000/1000 %.2f' % (($l / 10000) / ($s / 1000)))"
for n in 1000 10000; do
  URL=${MENU_URL[$n]} COOKIE=${MENU_COOKIE[$n]}
  echo "statements with $n entries: $(statements VideoGroupList.asp)"
done
echo "machine load: $(uptime | sed 's/.*load average: //')"
echo "menu query plan:"
python3 - "$DB" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect, print_plan
c = connect(sys.argv[1])
print_plan(c, "entries", "SELECT v.ZQID, v.VideoName, v.BoFangType, v.MediaType FROM ZQ_Video v"
           " JOIN OA_Dictionary d ON d.OAID = v.MediaType WHERE d.ZDType = '5'"
           " ORDER BY d.OrderNumber, d.OAID, v.OrderNumber, v.ZQID")
PY
