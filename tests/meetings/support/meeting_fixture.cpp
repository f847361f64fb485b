// The meeting rows of the tests.
#include "tests/meetings/support/meeting_fixture.h"

#include "platform/value/vb.h"
#include "runtime/calendar/apply_times.h"
#include "runtime/calendar/participants.h"

namespace lumora::testkit {

// Writes rows straight into the meeting tables, so that a test can set up bookings and meetings
// without going through a page. A booking is one insert that stores the typed times beside the
// keys applyTimeKey makes of them. A meeting cuts its times into parts, inserts its row and then
// hands the new key to setParticipants.
void MeetingTest::booking(long long room, const std::string& user, const std::string& start, const std::string& end,
                          const Value& stag, const std::string& reason) {
  exec("INSERT INTO OA_MeetingRoom_Apply (MeetingRoomID, UserName, ApplyReason, Sdate, Edate, SDateKey, EDateKey,"
       " WorkStag) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
       {room, user, reason, start, end, runtime::applyTimeKey(start), runtime::applyTimeKey(end), stag});
}

long long MeetingTest::meeting(const Meeting& m) {
  // Turns "2026-1-10 9:0" into the five texts 2026, 1, 10, 9 and 0, with no zero padding. Date and
  // time must both be there, since the insert below indexes up to element 4 unchecked.
  const auto parts = [](const std::string& text) {
    std::vector<Value> out;
    const std::size_t blank = text.find(' ');
    for (const std::string& p : vb::split(text.substr(0, blank), "-")) out.emplace_back(p);
    for (const std::string& p : vb::split(text.substr(blank + 1), ":")) out.emplace_back(p);
    return out;
  };
  const std::vector<Value> s = parts(m.start), e = parts(m.end);
  exec("INSERT INTO OA_MeetingReg (Title, MeetingDis, RegMan, ImpDegree, RegTime, SYear, SMonth, SDay, SHour, SMinute,"
       " EYear, EMonth, EDay, EHour, EMinute, ZhuChiRen, ShuJiYuan, CanYuRen, InOrOut, Address, SearchScope)"
       " VALUES (?, '<p>内容</p>', ?, ?, '2026-01-02 00:00:00', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
       {m.title, m.regMan, m.degree, s[0], s[1], s[2], s[3], s[4], e[0], e[1], e[2], e[3], e[4], m.host, m.recorder,
        m.list, m.inOrOut, m.address, m.scope});
  const long long key = db().lastInsertId("OA_MeetingReg").toInt64();
  // The participants hang on the key just made, so this follows the insert; their day and minute
  // keys come from the end of the meeting, not its start.
  runtime::setParticipants(db(), key, m.list, runtime::dayKey(e[0], e[1], e[2]),
                           runtime::minuteKey(e[0], e[1], e[2], e[3], e[4]));
  return key;
}

}  // namespace lumora::testkit
