#!/usr/bin/env bash
# The meeting lists on large data, in one run on this machine, each pair
# measured in turns so that a busy machine weighs on both alike:
#   - the organiser list of 100,000 notices of one organiser with 20
#     participants and their answers each: page 1 against page 1,000;
#   - the minutes list of the same registrant: page 1 against page 1,000;
#   - the all-meetings list of a user who sees half of 100,000 meetings:
#     page 1 against page 1,000;
#   - the invited list of a user in 100,000 ended meetings and 10 open ones
#     against a user in the 10 open ones alone;
#   - the usage report over a page of rooms with 20,000 past bookings each
#     against a page of rooms without bookings.
# Each later or heavier one should cost at most 1.5 times the other.
#   bench/meetings.sh [--requests N] [--rounds N]
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS=100000
source bench/common.sh
USAGE=bench/meetings.sh page_args "$@"

start_server meetings
URL=http://127.0.0.1:$PORT
sign_in() { sign_in_as "$URL" "$1" "$SA_PW"; }  # every account here has sa's password
SA=$(sign_in sa)
curl -s -o /dev/null -H "Cookie: $SA" "$URL/meetingroom/OA_MeetingRegList.asp"
DB=$(find "$WORK/meetings/data" -name '*.db' | head -1)
python3 - "$DB" "$ROWS" <<'PY'
import sqlite3, sys
sys.path.insert(0, "bench")
from bench_db import connect
c = connect(sys.argv[1])
rows = int(sys.argv[2])
# Two staff accounts with sa's password hash (the salt travels in it), the
# first holding the search right of the all-meetings list.
c.execute("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (901, '压测部', 0, 1)")
c.execute("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName, FunList) VALUES (901, 901, '压测', 'CHKHYS06*')")
for user, duty in (("zhangwei", "901*901"), ("wangfang", "")):
    c.execute("INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty)"
              " SELECT ?, UserPassWord, '1', 901, ?, ? FROM ZQ_UserInfor WHERE UserName = 'sa'", (user, user, duty))
base = c.execute("SELECT COALESCE(MAX(OAID), 0) FROM OA_MeetingReg").fetchone()[0] + 1
people = ["p%02d" % i for i in range(20)]
status = "*" + "*".join(p + "-1-1-0" for p in people) + "*"
# sa's notices, each with 20 participants and their answers; ended long ago.
c.executemany(
    "INSERT INTO OA_MeetingReg (OAID, Title, RegMan, ImpDegree, SYear, SMonth, SDay, SHour, SMinute, EYear, EMonth,"
    " EDay, EHour, EMinute, ZhuChiRen, ShuJiYuan, CanYuRen, InOrOut, Address)"
    " VALUES (?, ?, 'sa', 'C', 2020, 1, 1, 9, 0, 2020, 1, 1, 10, 0, '主持', 'rec', ?, '1', '外')",
    ((base + i, "会议%06d" % i, status) for i in range(rows)))
c.executemany("INSERT INTO OA_MeetingParticipant (MeetingID, Account, EndDay) VALUES (?, ?, 20200101)",
              ((base + i, p) for i in range(rows) for p in people))
c.executemany("INSERT INTO OA_MeetingFeedback (MeetingID, Username, IsAgree, FeedDis) VALUES (?, ?, '1', '来')",
              ((base + i, p) for i in range(rows) for p in people))
# zhangwei takes part in half of them and in 10 open ones; wangfang in the 10 open ones.
c.executemany("INSERT INTO OA_MeetingParticipant (MeetingID, Account, EndDay) VALUES (?, 'zhangwei', 20200101)",
              ((base + i,) for i in range(0, rows, 2)))
c.execute("UPDATE OA_MeetingReg SET CanYuRen = CanYuRen || 'zhangwei-0-0-0*' WHERE OAID >= ? AND (OAID - ?) % 2 = 0",
          (base, base))
open_base = base + rows
c.executemany(
    "INSERT INTO OA_MeetingReg (OAID, Title, RegMan, ImpDegree, SYear, SMonth, SDay, SHour, SMinute, EYear, EMonth,"
    " EDay, EHour, EMinute, ZhuChiRen, CanYuRen, InOrOut, Address)"
    " VALUES (?, ?, 'lina', 'A', 2099, 1, 1, 9, 0, 2099, 1, 1, 10, 0, '主持', '*zhangwei-0-0-0*wangfang-0-0-0*', '1', '外')",
    ((open_base + i, "将来%02d" % i) for i in range(10)))
c.executemany("INSERT INTO OA_MeetingParticipant (MeetingID, Account, EndDay) VALUES (?, ?, 20990101)",
              ((open_base + i, u) for i in range(10) for u in ("zhangwei", "wangfang")))
# Rooms 101 to 109 with 20,000 past bookings each, rooms 110 to 118 without.
c.executemany("INSERT INTO OA_MeetingRoom_Infor (OAID, Name, Address, Contain) VALUES (?, ?, '楼', 10)",
              ((r, "压测室%d" % r) for r in range(101, 119)))
c.executemany(
    "INSERT INTO OA_MeetingRoom_Apply (UserName, WorkStag, Sdate, Edate, SDateKey, EDateKey, MeetingRoomID, ApplyReason)"
    " VALUES ('zhangwei', 9998, ?, ?, ?, ?, ?, '例会')",
    (("2020-1-1 9:00", "2020-1-1 10:00", "2020-01-01 09:00:00", "2020-01-01 10:00:00", r)
     for r in range(101, 110) for _ in range(20000)))
c.execute("DELETE FROM OA_MeetingRoom_Infor WHERE OAID < 101")
c.commit()
print("notices:", c.execute("SELECT COUNT(*) FROM OA_MeetingReg").fetchone()[0],
      "answers:", c.execute("SELECT COUNT(*) FROM OA_MeetingFeedback").fetchone()[0],
      "bookings:", c.execute("SELECT COUNT(*) FROM OA_MeetingRoom_Apply").fetchone()[0])
PY
HEAVY=$(sign_in zhangwei)
LIGHT=$(sign_in wangfang)

get() {  # get COOKIE ADDRESS: prints time_total
  curl -s -o "$WORK/page.html" -w '%{time_total}\n' -H "Cookie: $1" "$URL$2"
}
# compare LABEL A-COOKIE A-ADDRESS B-COOKIE B-ADDRESS CHECK: medians of both and B/A.
compare() {
  local label=$1 ca=$2 a=$3 cb=$4 b=$5 want=$6
  get "$cb" "$b" >/dev/null
  grep -q -- "$want" "$WORK/page.html" || { echo "$label: the second page does not show $want" >&2; exit 1; }
  local first=() later=()
  for _ in $(seq "$ROUNDS"); do
    for _ in $(seq "$REQUESTS"); do first+=("$(get "$ca" "$a")"); done
    for _ in $(seq "$REQUESTS"); do later+=("$(get "$cb" "$b")"); done
  done
  local f l
  f=$(median "${first[@]}"); l=$(median "${later[@]}")
  echo "$label: ${f} ms against ${l} ms"
  python3 -c "print('  ratio %.2f' % ($l / $f))"
}

compare "organiser list, page 1 against page 1000" \
  "$SA" "/meetingroom/OA_MeetingRegList.asp?start=1" "$SA" "/meetingroom/OA_MeetingRegList.asp?start=1000" 'name="start" value="1000"'
compare "minutes list, page 1 against page 1000" \
  "$SA" "/meetingroom/OA_MeetingHeaderList.asp?start=1" "$SA" "/meetingroom/OA_MeetingHeaderList.asp?start=1000" 'name="start" value="1000"'
compare "all-meetings list, page 1 against page 1000" \
  "$HEAVY" "/meetingroom/OA_MeetingALLList.asp?start=1" "$HEAVY" "/meetingroom/OA_MeetingALLList.asp?start=1000" 'name="start" value="1000"'
compare "invited list, 10 open meetings against 100,000 ended and 10 open" \
  "$LIGHT" "/meetingroom/OA_MeetingEnterList.asp" "$HEAVY" "/meetingroom/OA_MeetingEnterList.asp" "将来09"
compare "usage report, rooms without bookings against rooms with 20,000 each" \
  "$SA" "/meetingroom/MeetingRoom_UseInfo.asp?start=2" "$SA" "/meetingroom/MeetingRoom_UseInfo.asp?start=1" "压测室101"
