// Presence stamp, prune and the stale rule.
#include "runtime/presence.h"

#include <string>

#include "platform/value/vb.h"

namespace lumora::runtime::presence {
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
  if (db.execute("UPDATE ZQ_PersonOnLine SET LineTime = ? WHERE UserName = ?", {now, user}) > 0) return;
  db.execute("INSERT INTO ZQ_PersonOnLine (UserName, LineTime) VALUES (?, ?)", {user, now});
}

void prune(db::Connection& db, const Date& now) {
  // The rows that survive lie from the start of the minute before now's to
  // the end of the minute after it.
  const Date first = vb::dateAdd("n", -1, minuteOf(now));
  const Date beyond = vb::dateAdd("n", 2, minuteOf(now));
  db.execute("DELETE FROM ZQ_PersonOnLine WHERE LineTime IS NULL OR LineTime < ? OR LineTime >= ?",
             {first, beyond});
}

bool isOnline(db::Connection& db, std::string_view account) {
  return !db.query("SELECT UserName FROM ZQ_PersonOnLine WHERE UserName = ?", {std::string(account)}).eof();
}

}  // namespace lumora::runtime::presence
