// The date keys of the times that room and vehicle applications type as
// text (Sdate, Edate of OA_MeetingRoom_Apply and OA_Car_Apply): beside the
// typed text, which the pages show as typed, each row keeps the canonical
// date-time text of it, so that lists compare, filter and order the times
// as date-times by index. The record save writes them, a migration fills
// them for stored rows. The usage reports of rooms and vehicles show the
// applications of a period in one row form.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/calendar/namespace.h"

namespace lumora::runtime::calendar {

// The key columns of both tables.
inline constexpr std::string_view kStartKey = "SDateKey";
inline constexpr std::string_view kEndKey = "EDateKey";

// "2005-03-07 09:05:00" for a typed "2005-3-7 9:05" (Date::iso() of the
// trimmed text; a bare date is its midnight); Null when the text does not
// read as a date and time.
Value applyTimeKey(std::string_view typed);

// The typed time in the default text form of a date and time, as lists
// write dates ("2005-3-7 9:05:00", a midnight as the date alone); a text
// that reads as no date and time as typed.
std::string applyTimeShown(std::string_view typed);

// Writes the typed start and end into the application row of the open
// recordset (columns Sdate and Edate) together with their keys.
void writeApplyTimes(db::Recordset& record, std::string_view start, std::string_view end);

// Sets the keys of every stored room and vehicle application from its text.
void rebuildApplyTimeKeys(db::Connection& conn);

// Where the usage reports' rows differ.
struct UseRowStyle {
  std::string_view approvedColour;  // the background of an approved application
  std::string_view reasonCell;      // the opening tag of the reason's cell
  std::string_view lineEnd;
};

// One application in a usage report: the applicant as name【account】, the
// department, the reason and the typed times (each HTML-encoded), and the
// state, 审批同意 when approved, else 正在审批.
struct UseRow {
  bool approved;
  const Value& name;
  const Value& account;
  const Value& department;
  const Value& reason;
  const Value& start;
  const Value& end;
};

// Appends the row to out.
void appendUseRow(std::string& out, const UseRowStyle& style, const UseRow& row);

}  // namespace lumora::runtime::calendar
