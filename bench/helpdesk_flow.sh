#!/usr/bin/env bash
# The help desk's lists that grow with all requests, in one run on this
# machine: the waiting list (QA_AcceptList.asp) and the notifier's request
# count (CilentMonitor.asp) of one user who waits on 20 requests, over
# 1,000 and over 100,000 requests (a tenth of them running); and the query
# of all requests (QA_Document.asp) on page 1 and page 1,000 of 100,000.
# Both lists find the user's requests from the handler rows by their index,
# so the larger table should cost at most 1.5 times the smaller; the query
# reads one page by its key, so page 1,000 should cost at most 1.5 times
# page 1. Prints the medians and their ratios.
#   bench/helpdesk_flow.sh [--requests N] [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
USAGE=bench/helpdesk_flow.sh
source bench/common.sh
page_args "$@"

sa_server helpdesk "HelpDesk/QA_AcceptList.asp"

# fill N: requests up to N in all, a tenth running at a point of "clerk",
# 20 of those also of sa; prints nothing.
fill() {
  python3 - "$DB" "$1" <<'PY'
import sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
db, n = sys.argv[1], int(sys.argv[2])
c = connect(db)
have = c.execute("SELECT COUNT(*) FROM QA_Manage WHERE QANumber LIKE 'B%'").fetchone()[0]
c.execute("UPDATE QA_Sequence SET UserList = 'clerk' WHERE UserList = 'clerk*sa'")
c.execute("DELETE FROM QA_PointHandler WHERE Account = 'sa'")
for i in range(have, n):
    number = "B%08d" % i
    running = i % 10 == 0
    cur = c.execute("INSERT INTO QA_Manage (QANumber, UserName, ReqTypeID, ODSubject, ODContent, Author, ImpDegree,"
                    " CurrentStag, ODDate) VALUES (?, 'benchcust', ?, '主题', '<p>内容</p>', 'clerk', 'C', -1,"
                    " '2026-01-05 09:00:00')", (number, 1 + i % 3))
    if running:
        p = c.execute("INSERT INTO QA_Sequence (QANumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
                      " VALUES (?, 1, 'clerk', '0', '1', 1)", (number,)).lastrowid
        c.execute("INSERT INTO QA_PointHandler (PointID, Account) VALUES (?, 'clerk')", (p,))
        c.execute("UPDATE QA_Manage SET CurrentStag = ? WHERE QANumber = ?", (p, number))
# sa waits on the 20 newest running requests.
for (p,) in c.execute("SELECT m.CurrentStag FROM QA_Manage m WHERE m.CurrentStag > 0 ORDER BY m.QAID DESC LIMIT 20").fetchall():
    c.execute("UPDATE QA_Sequence SET UserList = 'clerk*sa' WHERE QAID = ?", (p,))
    c.execute("INSERT INTO QA_PointHandler (PointID, Account) VALUES (?, 'sa')", (p,))
c.commit()
c.execute("ANALYZE")
PY
}

waiting() { curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" "$URL/HelpDesk/QA_AcceptList.asp"; }
counted() {
  curl -s -o "$WORK/count.txt" -w '%{time_total}\n' --data-urlencode "UserName=sa" --data-urlencode "PassWord=$SA_PW" \
    --data "DisContent=*SERVICE*" "$URL/CilentMonitor.asp"
}

declare -A small large
for n in 1000 100000; do
  fill "$n"
  waiting >/dev/null
  [ "$(grep -o 'QA_FeedBackMain.asp' "$WORK/page.html" | wc -l)" = 20 ] || { echo "the list does not show 20" >&2; exit 1; }
  counted >/dev/null
  grep -q "20" "$WORK/count.txt" || { echo "the count is not 20" >&2; cat "$WORK/count.txt" >&2; exit 1; }
  w=() k=()
  for _ in $(seq "$ROUNDS"); do
    for _ in $(seq "$REQUESTS"); do w+=("$(waiting)"); done
    for _ in $(seq "$REQUESTS"); do k+=("$(counted)"); done
  done
  if [ "$n" = 1000 ]; then small[w]=$(median "${w[@]}"); small[k]=$(median "${k[@]}")
  else large[w]=$(median "${w[@]}"); large[k]=$(median "${k[@]}"); fi
done
echo "waiting list, 1,000 requests: ${small[w]} ms; 100,000 requests: ${large[w]} ms"
python3 -c "print('100000/1000 %.2f' % (${large[w]} / ${small[w]}))"
echo "request count, 1,000 requests: ${small[k]} ms; 100,000 requests: ${large[k]} ms"
python3 -c "print('100000/1000 %.2f' % (${large[k]} / ${small[k]}))"

page() {
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" \
    --data "action=search&start=$1" "$URL/HelpDesk/QA_Document.asp"
}
compare_pages "the query of 100,000 requests"
