// The pending work of one user, counted the same way by the monitor, the
// bottom-bar strip, the notifier's counter and the start page: unread short
// messages and mail, due schedule events, and the items of the pending-work
// strip. Every count is one or a few set-based queries over indexed
// columns; schedule dates are read with the one grammar of event_dates.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/calendar/participants.h"
#include "runtime/flows/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::flows::pending {

// A meeting that ends at `end` (second 0) is still to attend at now.
inline bool isNotEnded(const Date& end, const Date& now) { return meetingNotEnded(end, now); }

// ---- Counts -----------------------------------------------------------

// Who the counts are for: the account, its department and its positions
// (the position ids of its Duty list).
struct Person {
  std::string account;
  std::string department;
  std::vector<long long> positions;
};
// The account's row read afresh: its department and positions; nullopt
// when the account has no row.
std::optional<Person> person(db::Connection& db, std::string_view account);

// A count and the key of one counted row (0 when there is none).
struct Unread {
  long long count = 0;
  long long firstKey = 0;
};
Unread unreadShortMessages(db::Connection& db, std::string_view account);
// Mail sent to the account whose read flag for the account is "0".
Unread unreadMail(db::Connection& db, std::string_view account);

struct DueEvents {
  long long due = 0;
  long long ringing = 0;  // of them, those whose reminder still rings
};
// Events of the account or shared with it; ringing is the account's own
// reminder state (events::rings). A row whose dates name no moment, or
// whose lead is given but cannot be read, is left out and logged once.
DueEvents dueEvents(PageContext& ctx, std::string_view account, const Date& now);

// The rights and modules an item needs are decided by the caller; these
// only count.
long long accountRequests(db::Connection& db, const std::optional<std::string>& department);
long long passwordReminders(db::Connection& db, const std::optional<std::string>& department);
// Applications of the user-defined forms waiting at a node where one of the
// person's positions decides and the person has not passed them on. A form
// whose table is gone costs only its own count and is logged once.
long long formApplications(PageContext& ctx, const Person& who);
// The same over one fixed table: -1 vehicles, -2 meeting rooms.
long long fixedApplications(db::Connection& db, const Person& who, int process);
// Official documents (Flow::Documents) or help-desk requests whose current
// work point lists the account and which it has not passed on.
enum class Flow { Documents, Requests };
long long waitingForHandler(db::Connection& db, std::string_view account, Flow flow);
// The account's agreed borrow requests whose material is still listed.
long long approvedBorrows(db::Connection& db, std::string_view account);
long long meetingsToAttend(PageContext& ctx, std::string_view account, const Date& now);
long long vehiclesToDispatch(db::Connection& db, const Date& now);

// ---- The strip --------------------------------------------------------

// The strip of the bottom bar for the signed-in user of ctx (session
// UserName and DepartMentID, the module list of ctx.sys): every item whose
// gates are open and whose count is above 0, in their fixed order. It holds
// no double quote and no line break.
std::string strip(PageContext& ctx, const Date& now);

// Writes a failure about one stored row to the event log once per process
// (a poll every 20 seconds must not repeat it).
void logOnce(PageContext& ctx, const std::string& what);

}  // namespace lumora::runtime::flows::pending
