#!/usr/bin/env bash
# The customer's own request list (HomeQA_ManageList.asp) of one customer
# who entered 10,000 of 100,000 requests, page 1 against page 1,000 in one
# run: the list reads its page by the author's index and the state from one
# join, so page 1,000 should cost at most 1.5 times page 1, with as many
# statements as page 1. Prints both medians, their ratio and the
# statements of each page.
#   bench/helpdesk_customer_list.sh [--requests N] [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
USAGE=bench/helpdesk_customer_list.sh
source bench/common.sh
page_args "$@"

start_server customer LUMORA_COUNT_STATEMENTS=1
URL=http://127.0.0.1:$PORT
# The portal takes passwords of at most 8 characters.
CUSTOMER_PW=Bench_p1
curl -s -o /dev/null -F addoreditinfo=add -F UserName=benchkehu -F TureName=客户 -F "UserPassWord=$CUSTOMER_PW" \
  -F "PassWord=$CUSTOMER_PW" -F EmailAddress=bench@kehu.example.com -F myzdsm=0 "$URL/HomeNewCustomerDO.asp"
COOKIE=$(curl -s -D - -o /dev/null --data "action=login&username=benchkehu&password=$CUSTOMER_PW" \
  "$URL/customerhome/systemfile/login.asp" | tr -d '\r' | sed -n 's/^[Ss]et-[Cc]ookie: \([^;]*\).*/\1/p' | tail -1)
curl -s -o "$WORK/page.html" -H "Cookie: $COOKIE" "$URL/HelpDesk/HomeQA_ManageList.asp"
grep -q "我的服务请求列表" "$WORK/page.html" || { echo "the customer could not sign in" >&2; exit 1; }
DB=$(find "$WORK/customer/data" -name '*.db' | head -1)

python3 - "$DB" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect, start_at_a_point
c = connect(sys.argv[1])
# Every tenth request is the customer's; a tenth of his stand at a work point.
c.executemany("INSERT INTO QA_Manage (QANumber, UserName, ReqTypeID, ODSubject, ODContent, Author, ImpDegree,"
              " CurrentStag, ODDate) VALUES (?, ?, 1, '主题', '<p>内容</p>', ?, 'C', 0, '2026-01-05 09:00:00')",
              (("K%08d" % i, "benchkehu" if i % 10 == 0 else "other", "benchkehu" if i % 10 == 0 else "other%d" % (i % 97))
               for i in range(100000)))
start_at_a_point(c, [n for (n,) in c.execute("SELECT QANumber FROM QA_Manage WHERE Author = 'benchkehu'"
                      " AND CAST(SUBSTR(QANumber, 2) AS INTEGER) % 100 = 0").fetchall()])
c.commit()
c.execute("ANALYZE")
PY

# Nine rows a page without a settings row: 10,000 requests make 1,112 pages.
page() {
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" \
    --data "action=search&start=$1" "$URL/HelpDesk/HomeQA_ManageList.asp"
}
statements() {
  curl -s -D - -o /dev/null -H "Cookie: $COOKIE" --data "action=search&start=$1" \
    "$URL/HelpDesk/HomeQA_ManageList.asp" | tr -d '\r' | sed -n 's/^X-Lumora-Statements: //p'
}
compare_pages "the customer's list, 10,000 of 100,000 requests"
echo "statements, page 1: $(statements 1); page 1000: $(statements 1000)"
