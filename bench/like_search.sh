#!/usr/bin/env bash
# A long search term on the database server: the all-meetings search
# (POST /meetingroom/OA_MeetingALLList.asp) with a title of LENGTH (40,000)
# letters, over MEETINGS (1,000) meetings open to all on a throw-away
# PostgreSQL server, against the same search with a title of one word;
# TURNS (5) of each in turns, their medians and ratio, then AT_ONCE (8)
# long searches at once, each in a session of its own, their times. The
# load average stands beside each figure. BEFORE_BIN names a second server
# (an earlier build, with BEFORE_LIBS its libraries when they do not lie
# beside it) measured the same way first, on a database of its own.
#   bench/like_search.sh [--length N] [--meetings N] [--turns N] [--at-once N]
set -euo pipefail
cd "$(dirname "$0")/.."
LENGTH=40000
MEETINGS=1000
TURNS=5
AT_ONCE=8
while [ $# -gt 0 ]; do
  case "$1" in
    --length) LENGTH=$2; shift 2 ;;
    --meetings) MEETINGS=$2; shift 2 ;;
    --turns) TURNS=$2; shift 2 ;;
    --at-once) AT_ONCE=$2; shift 2 ;;
    *) sed -n 11p "$0" >&2; exit 2 ;;
  esac
done
source bench/common.sh
load() { cut -d' ' -f1-3 /proc/loadavg; }
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 -c "import sys; sys.stdout.write('title=' + 'A' * $LENGTH)" >"$WORK/long.body"
printf 'title=%s' '会议7' >"$WORK/short.body"
search() {  # search BODY-FILE [OUT]: prints time_total
  curl -s -o "${2:-$WORK/page.html}" -w '%{time_total}\n' -H "Cookie: $COOKIE" \
    -H 'Content-Type: application/x-www-form-urlencoded' --data-binary "@$1" \
    "$URL/meetingroom/OA_MeetingALLList.asp"
}
long() { search "$WORK/long.body"; }
short() { search "$WORK/short.body"; }

# measure NAME BIN [env...]: a server BIN on the database NAME, its figures.
measure() {
  local name=$1 bin=$2
  shift 2
  pg_database "$name" "$name"
  SERVER_BIN=$bin start_server "$name" "$@"
  URL=http://127.0.0.1:$PORT
  COOKIE=$(sign_in_sa "$URL")
  site_sql "$name" "INSERT INTO oa_meetingreg (title, regman, syear, smonth, sday, shour, sminute,
      eyear, emonth, eday, ehour, eminute, zhuchiren, searchscope)
    SELECT '会议' || i, 'sa', 2020, 1, 1, 9, 0, 2020, 1, 1, 10, 0, '主持', '0'
    FROM generate_series(1, $MEETINGS) i; ANALYZE oa_meetingreg" >/dev/null
  echo "== $name: title of $LENGTH letters over $MEETINGS meetings"
  short >/dev/null
  grep -q '>会议7</a>' "$WORK/page.html" || fail "$name: the one-word search shows no meeting"
  local t
  t=$(long)
  grep -q 'Routine :' "$WORK/page.html" && fail "$name: the long search answered the error report"
  grep -q '>会议[0-9]*</a>' "$WORK/page.html" && fail "$name: the long search shows a meeting"
  echo "  first long search: $(python3 -c "print('%.0f' % ($t * 1000))") ms (load $(load))"
  in_turns short long
  echo "  one word ${FIRST_MS} ms, $LENGTH letters ${LATER_MS} ms (load $(load))"
  python3 -c "print('  ratio %.2f' % ($LATER_MS / $FIRST_MS))"
  # Each in a session of its own: one session's requests run one at a time.
  local i at_once=() cookies=()
  for i in $(seq "$AT_ONCE"); do cookies+=("$(sign_in_sa "$URL")"); done
  for i in $(seq "$AT_ONCE"); do
    COOKIE=${cookies[$((i - 1))]} search "$WORK/long.body" /dev/null >"$WORK/at_once.$i" &
    at_once+=($!)
  done
  wait "${at_once[@]}"
  echo "  $AT_ONCE at once: $(cat "$WORK"/at_once.* | python3 -c 'import sys
t = sorted(float(x) * 1000 for x in sys.stdin)
print("%.0f to %.0f ms, median %.0f ms" % (t[0], t[-1], t[len(t) // 2]))') (load $(load))"
  kill "$SERVER_PID"
  wait "$SERVER_PID" 2>/dev/null || true
}

ROUNDS=$TURNS REQUESTS=1  # one of each a turn
start_pg
if [ -n "${BEFORE_BIN:-}" ]; then
  measure before "$BEFORE_BIN" ${BEFORE_LIBS:+LD_LIBRARY_PATH=$BEFORE_LIBS}
fi
measure after "$SERVER_BIN"
