// Participant rows of meetings.
#include "runtime/calendar/participants.h"

#include <set>

#include "runtime/calendar/event_dates.h"
#include "runtime/text/account_lists.h"
#include "runtime/text/status_list.h"
#include "platform/value/whole.h"

namespace lumora::runtime::calendar {
namespace {

// The width of OA_MeetingParticipant.Account: a longer name is no account.
constexpr std::size_t kAccountWidth = 50;

// Null when a part cannot be read as a whole number. Null passes no comparison in SQL, so such a
// meeting is not found by the EndDay filter of meetingsToAttend.
Value endDayOfRow(const db::Row& row) {
  const auto day = dayKey(row["EYear"], row["EMonth"], row["EDay"]);
  return day ? Value(*day) : Value::null();
}

// Stricter than the day key, since the parts must name a real date and time. An end on 30 February
// 2024 gives EndDay 20240230 but a Null EndMinute: meetingsToAttend can still find the row and
// report it, while countMeetingsToAttend leaves it out.
Value endMinuteOfRow(const db::Row& row) {
  const auto minute = minuteKey(row["EYear"], row["EMonth"], row["EDay"], row["EHour"], row["EMinute"]);
  return minute ? Value(*minute) : Value::null();
}

Value orNull(std::optional<long long> n) { return n ? Value(*n) : Value::null(); }

// "1" when the account's item holds at least the read and answered flags,
// the test meetingsToAttend makes; the flag writers never change it.
Value attends(std::string_view list, const std::string& account) {
  const auto item = statusItem(list, account, EmptyItem::Skipped);
  return Value(item && item->size() >= 3 ? "1" : "0");
}

void insertRows(db::Connection& db, const Value& meeting, std::string_view list, const Value& endDay,
                const Value& endMinute) {
  for (const std::string& account : participantAccounts(list))
    db.execute("INSERT INTO OA_MeetingParticipant (MeetingID, Account, EndDay, EndMinute, Attends)"
               " VALUES (?, ?, ?, ?, ?)",
               {meeting, Value(account), endDay, endMinute, attends(list, account)});
}

}  // namespace

std::optional<long long> dayKey(const Value& year, const Value& month, const Value& day) {
  // 32 bits each, so that the key cannot overflow.
  const auto y = whole::read(year, whole::kKey32), m = whole::read(month, whole::kKey32), d = whole::read(day, whole::kKey32);
  if (!y || !m || !d) return std::nullopt;
  // Packs the parts as decimal digits, so that numbers order as days do: 2024, 3, 7 gives
  // 20240307. No calendar check is made here; 31 April gets a key as well.
  return *y * 10000 + *m * 100 + *d;
}

std::optional<long long> minuteKey(const Value& year, const Value& month, const Value& day, const Value& hour,
                                   const Value& minute) {
  const auto end = events::moment(year, month, day, hour, minute, 0);
  if (!end) return std::nullopt;
  // 7 March 2024 at 9:05 becomes 202403070905. That is beyond 32 bits, so the 100LL at the
  // innermost step is needed to carry the whole sum in 64 bits.
  return ((((end->year * 100LL + end->month) * 100 + end->day) * 100 + end->hour) * 100) + end->minute;
}

std::vector<std::string> participantAccounts(std::string_view list) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const std::string& account : listAccounts(list, ListForm::Status)) {
    std::string key = accountKey(account);
    // The insert must stay the last test: it moves the key away, so the empty check has to come
    // before it, and it records the name, which a refused account must not do.
    if (account.size() > kAccountWidth || key.empty() || !seen.insert(std::move(key)).second) continue;
    out.push_back(account);
  }
  return out;
}

// Each participant row holds a copy of the meeting's end, so a change of the end needs this call
// just as a change of the list does. An absent end is stored as Null.
void setParticipants(db::Connection& db, long long meeting, std::string_view list, std::optional<long long> endDay,
                     std::optional<long long> endMinute) {
  auto tx = db.begin();
  db.execute("DELETE FROM OA_MeetingParticipant WHERE MeetingID = ?", {Value(meeting)});
  insertRows(db, Value(meeting), list, orNull(endDay), orNull(endMinute));
  tx.commit();
}

void removeParticipants(db::Connection& db, long long meeting) {
  db.execute("DELETE FROM OA_MeetingParticipant WHERE MeetingID = ?", {Value(meeting)});
}

// Works out the end keys from the stored parts, where setParticipants takes them from its caller;
// insertRows writes the rows for both.
void rebuildParticipants(db::Connection& db) {
  auto tx = db.begin();
  db.execute("DELETE FROM OA_MeetingParticipant");
  for (const auto& row :
       db.query("SELECT OAID, CanYuRen, EYear, EMonth, EDay, EHour, EMinute FROM OA_MeetingReg ORDER BY OAID"))
    insertRows(db, row["OAID"], row["CanYuRen"].toText(), endDayOfRow(row), endMinuteOfRow(row));
  tx.commit();
}

std::vector<db::Row> meetingsToAttend(db::Connection& db, std::string_view account, const Date& now,
                                      const std::function<void(const std::string&)>& badEnd) {
  const std::string user(account);
  std::vector<db::Row> out;
  // The end-day index narrows to meetings ending today or later; the exact
  // end moment and the participant's own item decide.
  for (const auto& row : db.query(
           "SELECT m.OAID, m.Title, m.ImpDegree, m.SYear, m.SMonth, m.SDay, m.SHour, m.SMinute,"
           " m.EYear, m.EMonth, m.EDay, m.EHour, m.EMinute, m.CanYuRen"
           " FROM OA_MeetingParticipant p JOIN OA_MeetingReg m ON m.OAID = p.MeetingID"
           " WHERE p.Account = ? AND p.EndDay >= ?"
           " ORDER BY m.OAID",
           {user, now.year * 10000LL + now.month * 100 + now.day})) {
    const auto item = statusItem(row["CanYuRen"].toText(), user, EmptyItem::Skipped);
    // The account and two flags make three fields, and a shorter item is passed over. The list
    // itself is read here, not the Attends column, so the test follows the current text.
    if (!item || item->size() < 3) continue;
    const auto end = events::moment(row["EYear"], row["EMonth"], row["EDay"], row["EHour"], row["EMinute"], 0);
    // Rows get this far on the day key alone, which accepts impossible dates. Such a meeting is
    // reported to the caller and left out, and the remaining ones are still read.
    if (!end) {
      badEnd("meeting " + row["OAID"].toText() + " has no valid end");
      continue;
    }
    if (meetingNotEnded(*end, now)) out.push_back(row);
  }
  return out;
}

long long countMeetingsToAttend(db::Connection& db, std::string_view account, const Date& now) {
  // A meeting ending at minute m (second 0) is still to attend at now when
  // m is after now's minute, or is now's minute at its second 0.
  const long long nowMinute =
      ((((now.year * 100LL + now.month) * 100 + now.day) * 100 + now.hour) * 100) + now.minute;
  // At 10:30:00 the bound ends in 1030 and a meeting ending at 10:30 counts; at 10:30:20 it ends
  // in 1031 and that meeting drops out. At 10:59:20 it ends in 1060, which is no real minute but
  // still lies above 1059 and below 1100, so the comparison holds without a carry into the hour.
  // Rows with a Null EndMinute are not counted.
  return db.scalar("SELECT COUNT(*) FROM OA_MeetingParticipant WHERE Account = ? AND Attends = '1' AND EndMinute >= ?",
                   {Value(std::string(account)), Value(nowMinute + (now.second > 0 ? 1 : 0))})
      .toInt64();
}

}  // namespace lumora::runtime::calendar
