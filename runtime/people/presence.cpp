// Presence stamp, prune and the stale rule.
#include "runtime/people/presence.h"

#include <string>

#include "platform/value/vb.h"

namespace lumora::runtime::people::presence {
namespace {

Date minuteOf(const Date& d) {
  Date m = d;
  m.second = 0;
  return m;
}

}  // namespace

bool isStale(const std::optional<Date>& stamp, const Date& now) {
  if (!stamp) return true;
  const long long diff = vb::dateDiff("n", minuteOf(*stamp), minuteOf(now));
  return diff > 1 || diff < -1;
}

bool isSameMinute(const Date& a, const Date& b) { return minuteOf(a) == minuteOf(b); }

void stamp(db::Connection& db, std::string_view account, const Date& now) {
  const std::string user(account);
  const db::Recordset rs = db.query("SELECT LineTime FROM ZQ_PersonOnLine WHERE UserName = ?", {user});
  if (!rs.eof() && rs["LineTime"].kind() == Value::Kind::Date && isSameMinute(rs["LineTime"].toDate(), now)) return;
  static constexpr std::string_view kRenew = "UPDATE ZQ_PersonOnLine SET LineTime = ? WHERE UserName = ?";
  if (db.execute(kRenew, {now, user}) > 0) return;
  try {
    db.execute("INSERT INTO ZQ_PersonOnLine (UserName, LineTime) VALUES (?, ?)", {user, now});
  } catch (const db::DbError&) {
    // Two first loads of one account at once: the other one inserted the
    // row between our update and insert, so renewing it is all that is left.
    if (db.inTransaction() || db.execute(kRenew, {now, user}) == 0) throw;
  }
}

void stampMeeting(db::Connection& db, std::string_view account, const Date& now) {
  const std::string user(account);
  const db::Recordset rs = db.query("SELECT MeetingTime FROM ZQ_PersonOnLine WHERE UserName = ?", {user});
  if (rs.eof()) return;
  if (rs["MeetingTime"].kind() == Value::Kind::Date && isSameMinute(rs["MeetingTime"].toDate(), now)) return;
  db.execute("UPDATE ZQ_PersonOnLine SET MeetingTime = ? WHERE UserName = ?", {now, user});
}

void prune(db::Connection& db, const Date& now) {
  // The rows that survive lie from the start of the minute before now's to
  // the end of the minute after it.
  const Date first = vb::dateAdd("n", -1, minuteOf(now));
  const Date beyond = vb::dateAdd("n", 2, minuteOf(now));
  static constexpr std::string_view kStale = " FROM ZQ_PersonOnLine WHERE LineTime IS NULL OR LineTime < ? OR LineTime >= ?";
  if (db.query("SELECT UserName" + std::string(kStale) + " LIMIT 1", {first, beyond}).eof()) return;
  db.execute("DELETE" + std::string(kStale), {first, beyond});
}

bool isOnline(db::Connection& db, std::string_view account) {
  return !db.query("SELECT UserName FROM ZQ_PersonOnLine WHERE UserName = ?", {std::string(account)}).eof();
}

}  // namespace lumora::runtime::people::presence
