// The participant rows of meetings: one OA_MeetingParticipant row per
// account on a meeting's list (OA_MeetingReg.CanYuRen), with the meeting's
// end day and end minute and whether the account's item takes part, so that the meetings of an account are found by index. CanYuRen
// stays the stored truth; every writer that changes who is on a list (the
// notice save, the meeting delete) keeps the rows equal to it in its own
// transaction, and the flag writers leave them alone. The monitor's count
// and the invited list read the open meetings of an account through here,
// by one rule.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/calendar/namespace.h"

namespace lumora::runtime::calendar {

// A meeting that ends at `end` (second 0) is still to attend at now.
inline bool meetingNotEnded(const Date& end, const Date& now) { return end >= now; }

// The day key of stored end parts, year × 10000 + month × 100 + day; it
// orders days as the calendar does (an impossible day such as 31 February
// keeps its place). Nullopt when a part is not a whole number.
std::optional<long long> dayKey(const Value& year, const Value& month, const Value& day);

// The accounts a list puts on the participant rows: per account its first
// item, once by the database's comparison, in list order.
std::vector<std::string> participantAccounts(std::string_view list);

// The minute key of stored end parts, year × 10^8 + month × 10^6 + day ×
// 10^4 + hour × 100 + minute, when they name a moment; nullopt otherwise.
std::optional<long long> minuteKey(const Value& year, const Value& month, const Value& day, const Value& hour,
                                   const Value& minute);

// Sets the rows of a meeting from its list, end day and end minute key.
void setParticipants(db::Connection& db, long long meeting, std::string_view list, std::optional<long long> endDay,
                     std::optional<long long> endMinute);

// Removes the rows of a meeting.
void removeParticipants(db::Connection& db, long long meeting);

// Rebuilds every row from the stored meetings: the upgrade of a database
// that had none, and rows written outside the writers (sample data).
void rebuildParticipants(db::Connection& db);

// The meetings the account takes part in (its item holds at least the read
// and answered flags) whose end has not passed at now, in key order: the
// columns OAID, Title, ImpDegree, the ten time parts and CanYuRen of each.
// A stored end that names no moment costs its own meeting, which is handed
// to `badEnd` with a text saying so.
std::vector<db::Row> meetingsToAttend(db::Connection& db, std::string_view account, const Date& now,
                                      const std::function<void(const std::string&)>& badEnd);
// How many meetings meetingsToAttend gives, counted on the participant rows
// alone: each row keeps whether its item holds the two flags and the end
// minute, so that a long list of meetings is counted on the index.
long long countMeetingsToAttend(db::Connection& db, std::string_view account, const Date& now);

}  // namespace lumora::runtime::calendar
