#!/usr/bin/env bash
# The deletes that take help-desk requests with them, in one run on this
# machine: a request type and a customer, each over 1,000 and over 10,000
# requests (every request with two processing records of two stored files
# each, and two own files). Both run a fixed number of set-based statements
# and remove the files after the commit, so ten times the requests should
# cost at most about ten times the time (12 allowed). Prints the median of
# each size, their ratio per delete.
#   bench/helpdesk_purge.sh [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=3
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) ROUNDS=$2; shift 2 ;;
    *) echo "usage: bench/helpdesk_purge.sh [--rounds N]" >&2; exit 2 ;;
  esac
done
source bench/common.sh

start_server helpdesk
URL=http://127.0.0.1:$PORT
COOKIE=$(sign_in_sa "$URL")
curl -s -o /dev/null -H "Cookie: $COOKIE" "$URL/HelpDesk/ReqTypeList.asp"
DB=$(find "$WORK/helpdesk/data" -name '*.db' | head -1)
FILES="$WORK/helpdesk/data/file"
mkdir -p "$FILES"

# fill N: N requests of type 9001 and customer benchcust, with their flows,
# records and files; prints nothing.
fill() {
  python3 - "$DB" "$1" "$FILES" <<'PY'
import os, sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
db, n, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
c = connect(db)
c.execute("DELETE FROM ZQ_ReqType WHERE ReqTypeID IN (9001, 9002)")
c.execute("INSERT INTO ZQ_ReqType (ReqTypeID, ReqTypeName, ParentID, OrderNumber) VALUES (9001, '压测', 0, 1)")
c.execute("INSERT INTO ZQ_ReqType (ReqTypeID, ReqTypeName, ParentID, OrderNumber) VALUES (9002, '压测子', 9001, 1)")
c.execute("DELETE FROM ZQ_Customer WHERE UserName = 'benchcust'")
c.execute("INSERT INTO ZQ_Customer (UserName, TureName) VALUES ('benchcust', '压测客户')")
base = (c.execute("SELECT COALESCE(MAX(QAID), 0) FROM QA_Manage").fetchone()[0] or 0) + 1
serial = 0
for i in range(n):
    key = base + i
    number = "B%08d" % key
    c.execute("INSERT INTO QA_Manage (QAID, QANumber, UserName, ReqTypeID, ODSubject, ODContent, Author, CurrentStag)"
              " VALUES (?, ?, 'benchcust', 9002, '主题', '<p>内容</p>', 'sa', -1)", (key, number))
    c.execute("INSERT INTO QA_Sequence (QANumber, WorkStag, UserList, OrderNumber) VALUES (?, 1, 'sa', 1)", (number,))
    names = []
    for r in range(2):
        cur = c.execute("INSERT INTO QA_Accept (QANumber, Acceptor, CurrentStag, ContinueNext) VALUES (?, 'sa', 1, '1')",
                        (number,))
        record = cur.lastrowid
        for s in range(2):
            name = "bench_%d_a%d_%d" % (key, r, s)
            c.execute("INSERT INTO OA_XingWenAttach (XingWenID, SendOrAccept, SerialNumber, FileName, FileTitle, Module)"
                      " VALUES (?, 'A', ?, ?, 'f', 'QA')", (record, s + 1, name))
            names.append(name)
    for s in range(2):
        name = "bench_%d_s%d" % (key, s)
        c.execute("INSERT INTO OA_XingWenAttach (XingWenID, SendOrAccept, SerialNumber, FileName, FileTitle, Module)"
                  " VALUES (?, 'S', ?, ?, 'f', 'QA')", (key, s + 1, name))
        names.append(name)
    for name in names:
        open(os.path.join(folder, name), "w").write("x")
c.commit()
PY
}

timed() {  # timed ADDRESS: one request's time_total; the answer must be the success box
  local t
  t=$(curl -s -o "$WORK/answer.txt" -D "$WORK/headers.txt" -w '%{time_total}' -H "Cookie: $COOKIE" "$URL$1")
  grep -qi '^Location: .*%E6%88%90%E5%8A%9F' "$WORK/headers.txt" || { echo "no success box for $1" >&2; cat "$WORK/answer.txt" >&2; exit 1; }
  echo "$t"
}

left() { python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT COUNT(*) FROM QA_Manage').fetchone()[0])" "$DB"; }

for delete in type customer; do
  small=() large=()
  for _ in $(seq "$ROUNDS"); do
    for n in 1000 10000; do
      fill "$n"
      if [ "$delete" = type ]; then t=$(timed "/HelpDesk/ReqTypeDel.asp?ReqTypeID=9001")
      else t=$(timed "/HelpDesk/MulCustomerDel.asp?dellist=benchcust"); fi
      [ "$(left)" = 0 ] || { echo "requests left after the $delete delete" >&2; exit 1; }
      [ -z "$(ls "$FILES" | grep '^bench_' | head -1)" ] || { echo "files left after the $delete delete" >&2; exit 1; }
      if [ "$n" = 1000 ]; then small+=("$t"); else large+=("$t"); fi
    done
  done
  s=$(median "${small[@]}"); l=$(median "${large[@]}")
  echo "$delete delete, 1,000 requests: ${s} ms; 10,000 requests: ${l} ms"
  python3 -c "print('10000/1000 %.2f' % ($l / $s))"
done
