// The dates of material bills: a bill keeps its date as typed in CSDate
// ("3/7/2024": month, day and year without leading zeros) and, beside it,
// the canonical date CSDateKey that the work lists and the reports filter
// and order on by index. Every writer of a bill line writes both; a
// migration fills the key of stored lines. Dates typed into the report
// forms are read by the same strict rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/calendar/namespace.h"

namespace lumora::runtime::calendar {

inline constexpr std::string_view kBillDateKey = "CSDateKey";

// The date of year, month and day parts: each, blanks around it removed,
// digits only; a year of at least 100 as written (no two-digit years); a
// month of 1 to 12 and a day the month has. nullopt otherwise.
std::optional<Date> billDateOf(const Value& year, const Value& month, const Value& day);

// The date of a "month/day/year" text by the same rule (blanks around each
// part allowed); nullopt for any other text.
std::optional<Date> readBillDate(std::string_view text);

// "3/7/2024" for 7 March 2024.
std::string billDateText(const Date& d);

// The key of a stored CSDate: the date at midnight, or Null when the text
// is no bill date.
Value billDateKey(std::string_view csDate);

// Sets the date key of every stored bill line from its CSDate.
void rebuildBillDateKeys(db::Connection& conn);

// Brings stored bill lines forward: the empty checker for a line that holds
// none (the column then refuses Null, so an unchecked line is always the
// empty text), and the date keys.
void bringBillsForward(db::Connection& conn);

}  // namespace lumora::runtime::calendar
