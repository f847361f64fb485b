// Participant rows of meetings.
#include "runtime/calendar/participants.h"

#include <set>

#include "runtime/calendar/event_dates.h"
#include "runtime/text/account_lists.h"
#include "runtime/text/status_list.h"

namespace lumora::runtime::inline calendar {
namespace {

// The width of OA_MeetingParticipant.Account: a longer name is no account.
constexpr std::size_t kAccountWidth = 50;

std::optional<long long> whole(const Value& v) {
  if (v.isBlank()) return std::nullopt;
  if (v.kind() == Value::Kind::Int) return v.toInt64();
  const std::string t = v.toText();
  if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoll(t);
}

Value endDayOfRow(const db::Row& row) {
  const auto day = dayKey(row["EYear"], row["EMonth"], row["EDay"]);
  return day ? Value(*day) : Value::null();
}

}  // namespace

std::optional<long long> dayKey(const Value& year, const Value& month, const Value& day) {
  const auto y = whole(year), m = whole(month), d = whole(day);
  if (!y || !m || !d) return std::nullopt;
  return *y * 10000 + *m * 100 + *d;
}

std::vector<std::string> participantAccounts(std::string_view list) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const std::string& account : listAccounts(list, ListForm::Status)) {
    std::string key = accountKey(account);
    if (account.size() > kAccountWidth || key.empty() || !seen.insert(std::move(key)).second) continue;
    out.push_back(account);
  }
  return out;
}

void setParticipants(db::Connection& db, long long meeting, std::string_view list, std::optional<long long> endDay) {
  auto tx = db.begin();
  db.execute("DELETE FROM OA_MeetingParticipant WHERE MeetingID = ?", {Value(meeting)});
  const Value end = endDay ? Value(*endDay) : Value::null();
  for (const std::string& account : participantAccounts(list))
    db.execute("INSERT INTO OA_MeetingParticipant (MeetingID, Account, EndDay) VALUES (?, ?, ?)",
               {Value(meeting), Value(account), end});
  tx.commit();
}

void removeParticipants(db::Connection& db, long long meeting) {
  db.execute("DELETE FROM OA_MeetingParticipant WHERE MeetingID = ?", {Value(meeting)});
}

void rebuildParticipants(db::Connection& db) {
  auto tx = db.begin();
  db.execute("DELETE FROM OA_MeetingParticipant");
  for (const auto& row : db.query("SELECT OAID, CanYuRen, EYear, EMonth, EDay FROM OA_MeetingReg ORDER BY OAID")) {
    const Value end = endDayOfRow(row);
    for (const std::string& account : participantAccounts(row["CanYuRen"].toText()))
      db.execute("INSERT INTO OA_MeetingParticipant (MeetingID, Account, EndDay) VALUES (?, ?, ?)",
                 {row["OAID"], Value(account), end});
  }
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
    if (!item || item->size() < 3) continue;
    const auto end = events::moment(row["EYear"], row["EMonth"], row["EDay"], row["EHour"], row["EMinute"], 0);
    if (!end) {
      badEnd("meeting " + row["OAID"].toText() + " has no valid end");
      continue;
    }
    if (meetingNotEnded(*end, now)) out.push_back(row);
  }
  return out;
}

}  // namespace lumora::runtime::inline calendar
