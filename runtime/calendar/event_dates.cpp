// The date grammar of schedule events; see event_dates.h.
#include "runtime/calendar/event_dates.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/value/vb.h"
#include "runtime/access/accounts.h"

namespace lumora::runtime::calendar::events {
namespace {

// A whole number held by a stored or posted part; blanks around it allowed.
std::optional<long long> wholeOf(const Value& v) {
  // Null and empty are turned away first, so that a missing part never counts as zero.
  if (v.isNull() || v.isEmpty()) return std::nullopt;
  if (!vb::isNumeric(v)) return std::nullopt;
  const double d = v.toDouble();
  // The bound keeps the cast below within range. A text of "7.0" gives 7, while "7.5" gives
  // nothing.
  if (d != std::floor(d) || std::fabs(d) > 1e9) return std::nullopt;
  return static_cast<long long>(d);
}

bool isLeap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, because it indexes the table directly; the caller has to test it
// first.
int daysIn(long long y, long long m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// ZQ_CalendarShare.UserName is as wide as an account name.
constexpr std::size_t kAccountWidth = 50;

// Counts UTF-8 characters rather than bytes by skipping continuation bytes (10xxxxxx): a
// three-byte Chinese character followed by "a" is four bytes but counts as 2. The share column's
// width is measured in characters.
std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

std::optional<Unit> unitOf(std::string_view code) {
  // The interval letters of a date difference are read without letter case.
  if (code.size() != 1) return std::nullopt;
  switch (code[0]) {
    case 'n': case 'N': return Unit::Minute;
    case 'h': case 'H': return Unit::Hour;
    case 'd': case 'D': return Unit::Day;
    case 'm': case 'M': return Unit::Month;
    default: return std::nullopt;
  }
}

std::string_view codeOf(Unit unit) {
  switch (unit) {
    case Unit::Minute: return "n";
    case Unit::Hour: return "h";
    case Unit::Day: return "d";
    case Unit::Month: return "m";
  }
  // Reached only by a value outside the enum, since the switch returns for each unit.
  return "d";
}

std::optional<Date> moment(const Value& year, const Value& month, const Value& day, const Value& hour,
                           const Value& minute, int second) {
  const auto y = wholeOf(year), mo = wholeOf(month), d = wholeOf(day), h = wholeOf(hour), mi = wholeOf(minute);
  if (!y || !mo || !d || !h || !mi) return std::nullopt;
  // The month tests must stand before the call of daysIn, which reads its table by month; || stops
  // at the first failure. For 29 February 2023 daysIn gives 28, so the date is refused.
  if (*y < 100 || *y > 9999 || *mo < 1 || *mo > 12 || *d < 1 || *d > daysIn(*y, *mo)) return std::nullopt;
  if (*h < 0 || *h > 23 || *mi < 0 || *mi > 59) return std::nullopt;
  Date out;
  out.year = static_cast<int>(*y);
  out.month = static_cast<int>(*mo);
  out.day = static_cast<int>(*d);
  out.hour = static_cast<int>(*h);
  out.minute = static_cast<int>(*mi);
  // The second is taken over without a range test, so callers must pass 0 to 59.
  out.second = second;
  return out;
}

long long boundaries(Unit unit, const Date& from, const Date& to) {
  // Turns a moment into a running count of whole units, so that the difference counts boundaries
  // crossed, not time elapsed. From 10:59:50 to 11:00:10 is one minute and also one hour; from 31
  // January to 1 February is one month.
  auto cut = [unit](const Date& t) -> long long {
    switch (unit) {
      case Unit::Minute: return (t.dayNumber() * 24 + t.hour) * 60 + t.minute;
      case Unit::Hour: return t.dayNumber() * 24 + t.hour;
      case Unit::Day: return t.dayNumber();
      case Unit::Month: return static_cast<long long>(t.year) * 12 + t.month;
    }
    return 0;
  };
  return cut(to) - cut(from);
}

Times timesOf(const db::Row& row) {
  Times t;
  t.start = moment(row["Year"], row["Month"], row["Day"], row["Hour"], row["Minute"], 0);
  const Value& eyear = row["EYear"];
  // A year of blanks counts as no end. A given year with, say, month 13 leaves endGiven true and
  // end empty, so a reader can tell a broken end from a missing one.
  t.endGiven = !eyear.isNull() && !eyear.isEmpty() && !vb::trim(eyear.toText()).empty();
  // Second 59 keeps the event running through its whole end minute: with an end of 10:30 it still
  // runs at 10:30:59 and is over at 10:31:00.
  if (t.endGiven) t.end = moment(eyear, row["EMonth"], row["EDay"], row["EHour"], row["EMinute"], 59);
  const Value& lead = row["AwareTime"];
  if (!lead.isNull() && !lead.isEmpty() && vb::isNumeric(lead)) t.lead = lead.toDouble();
  t.unit = unitOf(vb::trim(row["AwareUnit"].toText()));
  return t;
}

// An event that starts exactly now is not running yet; isWithinLead takes that instant when the
// event has a lead and a unit, as zero boundaries remain.
bool isRunning(const Date& start, const Date& end, const Date& now) { return start < now && end >= now; }

bool isWithinLead(const Times& t, const Date& now) {
  if (!t.start || !t.lead || !t.unit || *t.start < now) return false;
  // With a lead of 1 day and a start on 10 May at 08:00, the lead is reached from midnight at the
  // start of 9 May, not from 08:00 that day, because boundaries counts midnights.
  return static_cast<double>(boundaries(*t.unit, now, *t.start)) <= *t.lead;
}

bool isLater(const Times& t, const Date& now) {
  // This guard must stay the same as the one in isWithinLead. With only the last comparison
  // reversed, an upcoming event that has a lead and a unit passes exactly one of the two tests.
  if (!t.start || !t.lead || !t.unit || *t.start < now) return false;
  return static_cast<double>(boundaries(*t.unit, now, *t.start)) > *t.lead;
}

bool isDue(const Times& t, const Date& now) {
  if (!t.start || !t.end) return false;
  return isRunning(*t.start, *t.end, now) || isWithinLead(t, now);
}

std::vector<std::string> shareItems(std::string_view userLists) {
  return listAccounts(userLists, ListForm::Semicolon);
}

std::string shareListOf(const std::vector<std::string>& accounts) {
  if (accounts.empty()) return {};
  std::string out = ";";
  for (const std::string& a : accounts) out += a + ";";
  return out;
}

bool isSharedWith(std::string_view userLists, std::string_view account) {
  return listHolds(userLists, ListForm::Semicolon, account);
}

bool isOwner(const Value& owner, std::string_view account) { return sameAccount(owner.toText(), account); }

std::vector<std::string> shareRowsOf(std::string_view userLists) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const std::string& item : shareItems(userLists)) {
    const std::string key = accountKey(item);
    if (key.empty() || characters(item) > kAccountWidth) continue;
    // Duplicates are found by the comparison key, but the item keeps its spelling in the list:
    // ";Bob;bob;" gives one row, "Bob".
    if (seen.insert(key).second) out.push_back(item);
  }
  return out;
}

void setShares(db::Connection& db, long long key, std::string_view userLists) {
  // leaveEvent calls this with its own transaction open, and leaveAllEvents wraps that in another,
  // so begin has to work inside an open transaction. Deletion and inserts are committed together,
  // so the event is not left without its share rows in between.
  auto tx = db.begin();
  db.execute("DELETE FROM ZQ_CalendarShare WHERE ZQID = ?", {key});
  for (const std::string& account : shareRowsOf(userLists))
    db.execute("INSERT INTO ZQ_CalendarShare (ZQID, UserName) VALUES (?, ?)", {key, account});
  tx.commit();
}

void deleteEvent(db::Connection& db, long long key) {
  auto tx = db.begin();
  db.execute("DELETE FROM ZQ_CalendarAware WHERE ZQID = ?", {key});
  db.execute("DELETE FROM ZQ_CalendarShare WHERE ZQID = ?", {key});
  db.execute("DELETE FROM ZQ_Calendar WHERE ZQID = ?", {key});
  tx.commit();
}

void deleteEventsOf(db::Connection& db, std::string_view owner) {
  const std::string user(owner);
  auto tx = db.begin();
  // Marks and share rows are found through the owner's rows in ZQ_Calendar, so those rows must go
  // last. Deleted first, they would leave the subqueries without keys and the dependent rows would
  // stay behind.
  db.execute("DELETE FROM ZQ_CalendarAware WHERE ZQID IN (SELECT ZQID FROM ZQ_Calendar WHERE UserName = ?)", {user});
  db.execute("DELETE FROM ZQ_CalendarShare WHERE ZQID IN (SELECT ZQID FROM ZQ_Calendar WHERE UserName = ?)", {user});
  db.execute("DELETE FROM ZQ_Calendar WHERE UserName = ?", {user});
  tx.commit();
}

void leaveEvent(db::Connection& db, long long key, std::string_view account) {
  const std::string user(account);
  auto tx = db.begin();
  const Value lists = db.scalar("SELECT UserLists FROM ZQ_Calendar WHERE ZQID = ?", {key});
  std::vector<std::string> rest;
  for (const std::string& a : shareItems(lists.toText()))
    if (!sameAccount(a, user)) rest.push_back(a);
  const std::string kept = shareListOf(rest);
  // Leaving "b" turns ";a;b;c;" into ";a;c;". The list is written only when its text differs.
  if (kept != lists.toText()) db.execute("UPDATE ZQ_Calendar SET UserLists = ? WHERE ZQID = ?", {kept, key});
  // Runs even when the list did not change, so a stale share row of this event is cleared as well.
  setShares(db, key, kept);
  db.execute("DELETE FROM ZQ_CalendarAware WHERE ZQID = ? AND UserName = ?", {key, user});
  tx.commit();
}

void leaveAllEvents(db::Connection& db, std::string_view account) {
  const std::string user(account);
  auto tx = db.begin();
  // The lists are the stored truth; a share row may be stale either way.
  std::set<long long> keys;
  for (const auto& row : db.query("SELECT ZQID FROM ZQ_Calendar WHERE " + listHoldsSql("UserLists", ListForm::Semicolon),
                                  {listHoldsPattern(user, ListForm::Semicolon)}))
    keys.insert(row["ZQID"].toInt64());
  // The keys were collected beforehand because leaveEvent rewrites the very lists that the query
  // selects by.
  for (const long long key : keys) leaveEvent(db, key, user);
  // The loop reaches only events whose list names the account. These two statements clear the
  // rest, such as a mark left on an event that no longer lists it.
  db.execute("DELETE FROM ZQ_CalendarShare WHERE UserName = ?", {user});
  db.execute("DELETE FROM ZQ_CalendarAware WHERE UserName = ?", {user});
  tx.commit();
}

void rebuildShares(db::Connection& db) {
  // The emptied table is committed only together with its refill.
  auto tx = db.begin();
  db.execute("DELETE FROM ZQ_CalendarShare");
  for (const auto& row : db.query("SELECT ZQID, UserLists FROM ZQ_Calendar WHERE UserLists IS NOT NULL"))
    for (const std::string& account : shareRowsOf(row["UserLists"].toText()))
      db.execute("INSERT INTO ZQ_CalendarShare (ZQID, UserName) VALUES (?, ?)", {row["ZQID"], account});
  tx.commit();
}

namespace {

// Owned or shared: each side on its own index (an OR of the two is served
// alike by no engine), the item test still deciding, so a stale share row
// never shows an event its list has dropped. `where` holds conditions on c
// with their parameters in `params`, used on both sides.
std::vector<db::Row> seenBy(db::Connection& db, const std::string& user, const std::string& columns,
                            const std::string& where, const std::vector<Value>& params) {
  // The condition text appears in both halves of the union and placeholders are bound in order, so
  // the parameters are laid out twice: for conditions with values 1 and 2 the list is user, 1, 2,
  // user, 1, 2.
  std::vector<Value> all = {Value(user)};
  all.insert(all.end(), params.begin(), params.end());
  all.emplace_back(user);
  all.insert(all.end(), params.begin(), params.end());
  std::vector<std::pair<long long, db::Row>> seen;
  // The columns passed in must include ZQID, UserName and UserLists, since the visibility test and
  // the sorting below read them.
  for (const auto& row : db.query("SELECT " + columns + " FROM ZQ_Calendar c WHERE c.UserName = ?" + where +
                                      " UNION ALL SELECT " + columns +
                                      " FROM ZQ_CalendarShare s JOIN ZQ_Calendar c ON c.ZQID = s.ZQID"
                                      " WHERE s.UserName = ?" + where,
                                  all))
    if (isOwner(row["UserName"], user) || isSharedWith(row["UserLists"].toText(), user))
      seen.emplace_back(row["ZQID"].toInt64(), row);
  // Sorted and made distinct here (an event both owned and shared comes
  // twice): an ORDER BY of the union would lead the engine to read the
  // whole schedule in key order rather than the narrowed part of it, and a
  // distinct union sorts every row it reads.
  std::stable_sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<db::Row> rows;
  rows.reserve(seen.size());
  // Only the row is moved out; the key beside it stays readable for the comparison with the next
  // entry. Sorted keys 4, 4, 7 give the rows of 4 and 7.
  for (std::size_t i = 0; i < seen.size(); ++i)
    if (i == 0 || seen[i].first != seen[i - 1].first) rows.push_back(std::move(seen[i].second));
  return rows;
}

}  // namespace

std::vector<db::Row> visibleEvents(db::Connection& db, std::string_view account) {
  return seenBy(db, std::string(account), "c.*", "", {});
}

Narrowing narrowingFor(Narrowed test, const Date& now) {
  const std::vector<Value> today = {Value(static_cast<long long>(now.year)), Value(static_cast<long long>(now.month)),
                                    Value(static_cast<long long>(now.day))};
  // Repeats today's year, month and day once for each row comparison in the condition. Due has
  // three comparisons and so needs nine values; a comparison added to the text needs the count
  // raised too.
  auto times = [&](int n) {
    std::vector<Value> out;
    for (int i = 0; i < n; ++i) out.insert(out.end(), today.begin(), today.end());
    return out;
  };
  // Row comparison goes by year, then month, then day, so (2024, 12, 31) lies before (2025, 1, 1).
  // Both tests include today, because the day alone cannot tell whether an event at 15:00 has
  // already started.
  const std::string started = "(c.Year, c.Month, c.Day) <= (?, ?, ?)";
  const std::string notStarted = "(c.Year, c.Month, c.Day) >= (?, ?, ?)";
  // A lead is reached only before the start, whatever the stored end says.
  switch (test) {
    case Narrowed::Due:
      return {" AND ((" + started + " AND (c.EYear, c.EMonth, c.EDay) >= (?, ?, ?))"
              " OR (c.AwareTime IS NOT NULL AND " + notStarted + "))",
              times(3)};
    // A lead is required here because isLater refuses an event without one; the started test looks
    // at the start alone.
    case Narrowed::Later: return {" AND c.AwareTime IS NOT NULL AND " + notStarted, times(1)};
    case Narrowed::Started: return {" AND " + started, times(1)};
  }
  return {"", {}};
}

std::vector<db::Row> visibleEvents(db::Connection& db, std::string_view account, const Narrowing& narrowing) {
  return seenBy(db, std::string(account), "c.*", narrowing.where, narrowing.params);
}

std::vector<db::Row> visibleEventsMeeting(db::Connection& db, std::string_view account, const Date& first,
                                          const Date& last) {
  // Two spans meet when the event ends on or after the first day and starts on or before the last:
  // an event of 3 to 5 May meets 5 to 9 May. The end condition comes first in the text, so the
  // values of first must come first too.
  return seenBy(db, std::string(account),
                "c.ZQID, c.UserName, c.UserLists, c.Subject, c.Year, c.Month, c.Day, c.Hour, c.Minute,"
                " c.EYear, c.EMonth, c.EDay, c.EHour, c.EMinute",
                " AND (c.EYear, c.EMonth, c.EDay) >= (?, ?, ?) AND (c.Year, c.Month, c.Day) <= (?, ?, ?)",
                {first.year, first.month, first.day, last.year, last.month, last.day});
}

std::optional<db::Row> visibleEvent(db::Connection& db, long long key, std::string_view account) {
  // An event the account may not see gives the same empty result as a key that does not exist.
  for (const auto& row : db.query("SELECT * FROM ZQ_Calendar WHERE ZQID = ?", {key}))
    if (isOwner(row["UserName"], account) || isSharedWith(row["UserLists"].toText(), account)) return row;
  return std::nullopt;
}

std::set<long long> acknowledgedBy(db::Connection& db, std::string_view account) {
  std::set<long long> keys;
  for (const auto& row : db.query("SELECT ZQID FROM ZQ_CalendarAware WHERE UserName = ?", {std::string(account)}))
    keys.insert(row["ZQID"].toInt64());
  return keys;
}

bool rings(const db::Row& event, std::string_view account, const std::set<long long>& acknowledged) {
  // Ownership is tested first, so an owner who also stands on the event's own list follows
  // AwareAgain, and a row in ZQ_CalendarAware does not silence the event for that owner.
  if (isOwner(event["UserName"], account)) return event["AwareAgain"].toText() == "1";
  // The set must have been read by acknowledgedBy for this same account.
  return !acknowledged.contains(event["ZQID"].toInt64());
}

void acknowledge(db::Connection& db, const db::Row& event, std::string_view account) {
  const long long key = event["ZQID"].toInt64();
  if (isOwner(event["UserName"], account)) {
    db.execute("UPDATE ZQ_Calendar SET AwareAgain = ? WHERE ZQID = ?", {"0", key});
    return;
  }
  const std::string user(account);
  auto tx = db.begin();
  // Looking first keeps a repeated silencing from adding a second mark.
  if (db.query("SELECT ZQID FROM ZQ_CalendarAware WHERE UserName = ? AND ZQID = ?", {user, key}).eof())
    db.execute("INSERT INTO ZQ_CalendarAware (ZQID, UserName) VALUES (?, ?)", {key, user});
  tx.commit();
}

}  // namespace lumora::runtime::calendar::events
