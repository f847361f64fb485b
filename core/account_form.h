// What the own-information and registration forms check, on both sides:
// the date check written into both forms and its server twin, and the
// account and password rules of the registration.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace lumora::core {

// The client function IsDate(DateString, Dilimeter): year, month and day
// joined by the separator ("-" when none is given), or month, day and
// year; tested by the calendar's own arithmetic, so the browser's time
// zone plays no part.
extern const std::string_view kIsDateScript;

// A script text with every line ended by CR LF, as the pages write them.
std::string crlfLines(std::string_view script);

// The date IsDate accepts, read the same way; nullopt for any other text.
std::optional<Date> readFormDate(std::string_view text);

// Letters, digits and "_", 1 to 16 of them; never "sa" in any letter case.
bool isRegistrableAccount(std::string_view name);

// Only letters, digits and "_" (the registration's password rule).
bool isPasswordText(std::string_view password);

}  // namespace lumora::core
