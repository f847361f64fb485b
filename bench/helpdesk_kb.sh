#!/usr/bin/env bash
# The knowledge-base list QA_Knowledge.asp with 100,000 entries over 20
# request types, in one run on this machine: page 1 against page 1,000 (9
# rows a page), unfiltered and with a subject keyword that most entries
# match. Each request counts in the database, reads one page of keys by the
# (ReqTypeID, QAID) index and joins the type names of those rows alone:
# the same statements whatever the page, so page 1,000 should cost at most
# 1.5 times page 1. The server counts each page's statements
# (X-Lumora-Statements). Prints the medians, their ratios, the statement
# counts, the machine's load and the SQLite plans of the page queries.
#   bench/helpdesk_kb.sh [--requests N] [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=100000
source bench/common.sh
USAGE=bench/helpdesk_kb.sh page_args "$@"

echo "machine load before: $(uptime | sed 's/.*load average: //')"
start_server kb LUMORA_COUNT_STATEMENTS=1
URL=http://127.0.0.1:$PORT
COOKIE=$(sign_in_sa "$URL")
curl -s -o /dev/null -H "Cookie: $COOKIE" "$URL/HelpDesk/QA_Knowledge.asp"
DB=$(find "$WORK/kb/data" -name '*.db' | head -1)
python3 - "$DB" "$ROWS" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
c.executemany("INSERT INTO ZQ_ReqType (ReqTypeName, ParentID, OrderNumber) VALUES (?, 0, ?)",
              (("类型%02d" % t, t) for t in range(20)))
types = [r[0] for r in c.execute("SELECT ReqTypeID FROM ZQ_ReqType")]
# Nine entries in ten carry the keyword in their subject.
c.executemany(
    "INSERT INTO QA_Knowledge (QANumber, ReqTypeID, ODSubject, ODContent, UserName, ODDate)"
    " VALUES (?, ?, ?, '<p>解决方案</p>', 'sa', '2026-01-05 00:00:00')",
    (("KB%07d" % i, types[i % 20], ("打印机%06d" if i % 10 else "其他%06d") % i) for i in range(int(sys.argv[2]))))
c.commit()
c.execute("ANALYZE")
print("entries:", c.execute("SELECT COUNT(*) FROM QA_Knowledge").fetchone()[0])
PY

FORM=""
page() {  # page START: prints time_total of one list page
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" \
    --data "action=search&start=$1$FORM" "$URL/HelpDesk/QA_Knowledge.asp"
}
statements() {  # statements START: the statements one request ran
  curl -s -D - -o /dev/null -H "Cookie: $COOKIE" --data "action=search&start=$1$FORM" \
    "$URL/HelpDesk/QA_Knowledge.asp" | tr -d '\r' | sed -n 's/^[Xx]-[Ll]umora-[Ss]tatements: //p'
}
compare_pages "QA_Knowledge.asp with $ROWS entries"
echo "statements: page 1 $(statements 1), page 1000 $(statements 1000), last page $(statements 99999)"
echo "machine load: $(uptime | sed 's/.*load average: //')"
FORM="&kind=ODSubject&keyword=%E6%89%93%E5%8D%B0%E6%9C%BA"
compare_pages "QA_Knowledge.asp, subject keyword over $ROWS entries"
echo "statements: page 1 $(statements 1), page 1000 $(statements 1000), last page $(statements 99999)"
echo "machine load: $(uptime | sed 's/.*load average: //')"
echo "page query plans:"
python3 - "$DB" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect, print_plan
c = connect(sys.argv[1])
for where in ("k.QAID <> 0", "(k.QAID <> 0) AND (k.ODSubject LIKE '%打印机%' ESCAPE '\\')"):
    print_plan(c, where, "SELECT k.QAID FROM QA_Knowledge k WHERE " + where +
               " ORDER BY k.ReqTypeID, k.QAID LIMIT 9 OFFSET 8991")
PY
