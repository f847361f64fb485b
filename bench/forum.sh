#!/usr/bin/env bash
# The forum with 100,000 topics and 500,000 replies on one board, in one
# run on this machine: List.asp page 1 against page 1,000 (the board's
# topics by date through the (fdTypeNo, fdreplylevel, fddate) index, and
# the newest post of the page's 20 threads in one window query), and
# Search_Result.asp page 1 against page 1,000 for a keyword that half the
# topics match; then LunTan.asp with 200 boards in 20 categories (a fixed
# number of queries) and Read.asp of a thread with 1,000 replies. Prints
# the medians, the ratios and the SQLite plans of the list queries.
#   bench/forum.sh [--requests N] [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
TOPICS=100000
source bench/common.sh
USAGE=bench/forum.sh page_args "$@"

sa_server forum forum/LunTan.asp
python3 - "$DB" "$TOPICS" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
topics = int(sys.argv[2])
c.executemany("INSERT INTO OA_ForumTypeParent (class, OrderNumber) VALUES (?, ?)", (("类%02d" % i, i) for i in range(20)))
c.executemany("INSERT INTO OA_forumtype (ParentID, fdforumname, fdbanzhu, OrderNumber) VALUES (?, ?, 'sa', ?)",
              ((1 + i % 20, "版%03d" % i, i) for i in range(200)))
def day(i):
    return "2025-%02d-%02d %02d:%02d:%02d" % (1 + i % 12, 1 + i % 28, i % 24, i % 60, (i // 60) % 60)
# Topics on board 1, each its own thread; five replies to every topic.
c.executemany("INSERT INTO OA_ForumDetail (fdid, fdparent, fdthread, fdreplylevel, fdhittime, fddate, fdTypeNo,"
              " UserName, fdsubject, fdsize, fdface, fdIsEmail, fddetail, fdReplyCount)"
              " VALUES (?, 0, ?, 0, ?, ?, 1, 'sa', ?, 10, 1, 0, '内容', 5)",
              ((i, i, i % 97, day(i), ("管理话题%06d" if i % 2 else "其他%06d") % i) for i in range(1, topics + 1)))
c.executemany("INSERT INTO OA_ForumDetail (fdparent, fdthread, fdreplylevel, fdhittime, fddate, fdTypeNo, UserName,"
              " fdsubject, fdsize, fdface, fddetail) VALUES (?, ?, 1, 0, ?, 1, 'sa', 'r', 1, 0, '回复')",
              ((t, t, day(t + k)) for t in range(1, topics + 1) for k in range(5)))
# One thread of 1,000 replies on board 2, and a topic on every other board.
c.execute("INSERT INTO OA_ForumDetail (fdparent, fdthread, fdreplylevel, fdhittime, fddate, fdTypeNo, UserName,"
          " fdsubject, fdsize, fdface, fddetail) VALUES (0, 0, 0, 0, '2025-06-01 08:00:00', 2, 'sa', '长帖', 4, 0, '长帖')")
long_thread = c.execute("SELECT MAX(fdid) FROM OA_ForumDetail").fetchone()[0]
c.execute("UPDATE OA_ForumDetail SET fdthread = ? WHERE fdid = ?", (long_thread, long_thread))
c.executemany("INSERT INTO OA_ForumDetail (fdparent, fdthread, fdreplylevel, fdhittime, fddate, fdTypeNo, UserName,"
              " fdsubject, fdsize, fdface, fddetail) VALUES (?, ?, 1, 0, ?, 2, 'sa', '长帖', 4, 0, '回复 第 行')",
              ((long_thread, long_thread, day(k)) for k in range(1000)))
c.commit()
print("posts:", c.execute("SELECT COUNT(*) FROM OA_ForumDetail").fetchone()[0], "long thread:", long_thread)
open(sys.argv[1] + ".thread", "w").write(str(long_thread))
PY
LONG_THREAD=$(cat "$DB.thread")

PAGE_MARK='目前第<font color="#ff6000">%s</font>页'
page() {  # page N: prints time_total of one list page
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" \
    "$URL/forum/List.asp?typeno=1&CurrentPage=$1&WhatPage=Go"
}
compare_pages "List.asp with $TOPICS topics and $((5 * TOPICS)) replies"
page() {
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" \
    "$URL/forum/Search_Result.asp?Subject=%E7%AE%A1%E7%90%86&CurrentPage=$1&WhatPage=Go"
}
compare_pages "Search_Result.asp, keyword matching $((TOPICS / 2)) topics"

once() {  # once ADDRESS: the median of REQUESTS requests
  local times=()
  for _ in $(seq "$REQUESTS"); do
    times+=("$(curl -s -o "$WORK/once.html" -w '%{time_total}\n' -H "Cookie: $COOKIE" "$URL/$1")")
  done
  median "${times[@]}"
}
echo "LunTan.asp, 200 boards in 20 categories: $(once forum/LunTan.asp) ms"
grep -c 'class="topic"' "$WORK/once.html" | sed 's/^/  board links: /'
echo "Read.asp, a thread of 1,000 replies: $(once "forum/Read.asp?thread=$LONG_THREAD") ms"

echo "list query plans:"
python3 - "$DB" <<'PY'
import sys
sys.path.insert(0, "bench")
from bench_db import connect, print_plan
c = connect(sys.argv[1])
print_plan(c, "board page", "SELECT d.fdid FROM OA_ForumDetail d"
           " WHERE d.fdtypeno = 1 AND d.fdreplylevel = 0 ORDER BY d.fddate desc, d.fdid desc LIMIT 20 OFFSET 19980")
print_plan(c, "last posts", "SELECT t.fdthread FROM (SELECT d.fdthread, ROW_NUMBER() OVER (PARTITION BY d.fdthread"
           " ORDER BY d.fddate DESC, d.fdid DESC) AS rn FROM OA_ForumDetail d WHERE d.fdthread IN (1, 2, 3)) t WHERE t.rn = 1")
print_plan(c, "home counts", "SELECT fdTypeNo, fdreplylevel, COUNT(*) FROM OA_ForumDetail GROUP BY fdTypeNo, fdreplylevel")
print_plan(c, "home newest", "SELECT (SELECT d.fdid FROM OA_ForumDetail d WHERE d.fdTypeNo = b.fdTypeNo AND"
           " d.fdreplylevel = 0 ORDER BY d.fddate DESC, d.fdid DESC LIMIT 1) FROM OA_forumtype b")
PY
