#!/usr/bin/env bash
# The information module with 100,000 articles in 50 classes of 10
# subclasses (half of them in the first class), in one run on this machine:
#   - the maintenance list OA_InforList.asp, page 1 against page 1,000: it
#     counts and reads one page of keys by the (SubClassID, ArticleID,
#     ClassID) index;
#   - the reader's class list index.asp and search results ru_query.asp,
#     page 1 against page 1,000, both counting and reading one page of keys
#     newest first;
#   - the reader's home page default.asp, four statements whatever the size,
#     read alone and while four clients read articles in list.asp (each
#     reading one counter write): its p99 both ways;
#   - the class list ZQ_ClassList.asp with 200 classes of 20 subclasses,
#     read in two statements.
# Later pages should cost at most 1.5 times page 1. Prints the medians, the
# ratios, the p99s and the SQLite plans of the page queries.
#   bench/information.sh [--requests N] [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=100000
source bench/common.sh
USAGE=bench/information.sh page_args "$@"

start_server information
URL=http://127.0.0.1:$PORT
COOKIE=$(sign_in_sa "$URL")
curl -s -o /dev/null "$URL/InforForWeb/default.asp"
DB=$(find "$WORK/information/data" -name '*.db' | head -1)
python3 - "$DB" "$ROWS" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
rows = int(sys.argv[2])
c.executemany("INSERT INTO OA_Infor_Class (ClassID, Class, OrderNumber) VALUES (?, ?, ?)",
              ((k, "类别%02d" % k, k) for k in range(1, 51)))
c.executemany("INSERT INTO OA_Infor_SubClass (SubClassID, ClassID, SubClass, OrderNumber) VALUES (?, ?, ?, ?)",
              ((k * 100 + s, k, "子类%02d-%d" % (k, s), s) for k in range(1, 51) for s in range(10)))
def article(i):
    k = 1 if i % 2 == 0 else 1 + i % 50
    return (k, k * 100 + i % 10, "资讯标题%06d" % i, "<p>正文%06d 内容</p>" % i, "sa",
            "2025-%02d-%02d 00:00:00" % (1 + i % 12, 1 + i % 28), i % 997)
c.executemany("INSERT INTO OA_Infor_Article (ClassID, SubClassID, title, content, UserName, UpdateTime, IsAllways,"
              " IsImg, hits) VALUES (?, ?, ?, ?, ?, ?, '0', '0', ?)", (article(i) for i in range(rows)))
c.commit()
print("articles:", c.execute("SELECT COUNT(*) FROM OA_Infor_Article").fetchone()[0],
      "of class 1:", c.execute("SELECT COUNT(*) FROM OA_Infor_Article WHERE ClassID = 1").fetchone()[0])
PY

page() {  # page START: the maintenance list
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" "$URL/information/OA_InforList.asp?start=$1"
}
PAGE_MARK="第1000/" compare_pages "OA_InforList.asp with $ROWS articles"
page() {  # page N: the reader's class list of class 1
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' "$URL/InforForWeb/index.asp?classid=1&page=$1"
}
PAGE_MARK='页次：<b><font color="red">1000</font>' compare_pages "index.asp of a class with $((ROWS / 2)) articles"
page() {  # page N: the search results over every article
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' "$URL/InforForWeb/ru_query.asp?page=$1"
}
PAGE_MARK='页次：<b><font color="red">1000</font>' compare_pages "ru_query.asp over $ROWS articles"
page() {
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' "$URL/InforForWeb/ru_query.asp?action=title&keyword=%E8%B5%84%E8%AE%AF&page=$1"
}
PAGE_MARK='页次：<b><font color="red">1000</font>' compare_pages "ru_query.asp, a title keyword every article holds"

python3 - "$URL" "$ROWS" <<'PY'
import random, statistics, sys, threading, time, urllib.request
url, rows = sys.argv[1], int(sys.argv[2])
def get(path):
    t = time.perf_counter()
    with urllib.request.urlopen(url + path) as r:
        r.read()
    return time.perf_counter() - t
def p99(samples):
    s = sorted(samples)
    return s[int(len(s) * 0.99) - 1] * 1000
for _ in range(20): get("/InforForWeb/default.asp")
alone = [get("/InforForWeb/default.asp") for _ in range(300)]
stop = threading.Event()
readings = [0]
def reader():
    while not stop.is_set():
        get("/InforForWeb/list.asp?id=%d" % random.randint(1, rows))
        readings[0] += 1
writers = [threading.Thread(target=reader) for _ in range(4)]
for w in writers: w.start()
time.sleep(1)
busy = [get("/InforForWeb/default.asp") for _ in range(300)]
stop.set()
for w in writers: w.join()
print("default.asp alone: median %.2f ms, p99 %.2f ms" % (statistics.median(alone) * 1000, p99(alone)))
print("default.asp beside 4 readers of list.asp (%d readings): median %.2f ms, p99 %.2f ms"
      % (readings[0], statistics.median(busy) * 1000, p99(busy)))
PY

echo "page query plans:"
python3 - "$DB" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect, print_plan
c = connect(sys.argv[1])
for q in ("SELECT a.ArticleID FROM OA_Infor_Article a JOIN OA_Infor_Class c ON c.ClassID = a.ClassID"
          " JOIN OA_Infor_SubClass s ON s.SubClassID = a.SubClassID WHERE a.ArticleID <> 0"
          " ORDER BY a.SubClassID, a.ArticleID LIMIT 9 OFFSET 8991",
          "SELECT ArticleID FROM OA_Infor_Article WHERE ClassID = 1 ORDER BY ArticleID DESC LIMIT 9 OFFSET 8991",
          "SELECT ArticleID, title, hits, IsImg FROM OA_Infor_Article ORDER BY hits DESC, ArticleID DESC LIMIT 10"):
    print_plan(c, q, q)
PY

start_server classes
URL=http://127.0.0.1:$PORT
COOKIE=$(sign_in_sa "$URL")
curl -s -o /dev/null -H "Cookie: $COOKIE" "$URL/information/ZQ_ClassList.asp"
DB=$(find "$WORK/classes/data" -name '*.db' | head -1)
python3 - "$DB" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
c.executemany("INSERT INTO OA_Infor_Class (ClassID, Class, OrderNumber) VALUES (?, ?, ?)",
              ((k, "类别%03d" % k, k) for k in range(1, 201)))
c.executemany("INSERT INTO OA_Infor_SubClass (ClassID, SubClass, OrderNumber) VALUES (?, ?, ?)",
              ((k, "子类%03d-%02d" % (k, s), s) for k in range(1, 201) for s in range(20)))
c.commit()
PY
times=()
for _ in $(seq 20); do
  times+=("$(curl -s -o "$WORK/classes.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" "$URL/information/ZQ_ClassList.asp")")
done
grep -c '【删除子类别】' "$WORK/classes.html" | sed 's/^/subclass rows: /'
echo "ZQ_ClassList.asp with 200 classes of 20 subclasses: median $(median "${times[@]}") ms"
