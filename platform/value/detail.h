// Pieces that the value and run-time function files share and no one else
// uses: the reading of numeric texts, the run-time failures and whole-number
// division that rounds down.
#pragma once

#include <string_view>

#include "platform/value/value.h"

namespace lumora::detail {

// A numeric text as the conversions read it (see vb::isNumeric).
struct NumberText {
  enum class Status { NotNumber, Overflow, Ok };
  Status status = Status::NotNumber;
  bool integral = false;  // digits alone that fit a long long: `whole` holds them
  long long whole = 0;
  double real = 0;  // the value, for integral texts too
};
NumberText readNumberText(std::string_view text);

// The run-time failures with the run time's own descriptions, which the
// page's error report shows as they are ("Type mismatch").
[[noreturn]] void failTypeMismatch();
[[noreturn]] void failOverflow();
[[noreturn]] void failInvalidNull();
[[noreturn]] void failInvalidArgument();

// Days in a month of the Gregorian calendar (month 1 to 12).
int daysInMonth(int year, int month);

// Division and remainder that round towards minus infinity, for day and
// second counts before the base date.
inline long long floorDiv(long long a, long long b) {
  const long long q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
inline long long floorMod(long long a, long long b) { return a - floorDiv(a, b) * b; }

}  // namespace lumora::detail
