#!/usr/bin/env bash
# The staff member's own request list (QA_ManageList.asp) with 100,000
# requests of the author among 200,000, page 1 against page 1,000 in one
# run: the list reads its page by the author's index and the state from one
# join, so page 1,000 should cost at most 1.5 times page 1. Prints both
# medians and their ratio.
#   bench/helpdesk_own_list.sh [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
USAGE=bench/helpdesk_own_list.sh
source bench/common.sh
page_args "$@"

sa_server helpdesk "HelpDesk/QA_ManageList.asp"

python3 - "$DB" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect, start_at_a_point
c = connect(sys.argv[1])
# Every other request is sa's; a tenth of them stand at a work point.
c.executemany("INSERT INTO QA_Manage (QANumber, UserName, ReqTypeID, ODSubject, ODContent, Author, ImpDegree,"
              " CurrentStag, ODDate) VALUES (?, 'benchcust', ?, '主题', '<p>内容</p>', ?, 'C', 0,"
              " '2026-01-05 09:00:00')",
              (("O%08d" % i, 1 + i % 3, "sa" if i % 2 == 0 else "clerk") for i in range(200000)))
start_at_a_point(c, [n for (n,) in c.execute("SELECT QANumber FROM QA_Manage WHERE Author = 'sa' AND QANumber LIKE 'O%'"
                      " AND CAST(SUBSTR(QANumber, 2) AS INTEGER) % 20 = 0").fetchall()])
c.commit()
c.execute("ANALYZE")
PY

page() {
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" \
    --data "action=search&start=$1" "$URL/HelpDesk/QA_ManageList.asp"
}
compare_pages "the own list, 100,000 of 200,000 requests"
