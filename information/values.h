// The checks the information pages make on posted and requested values
// before a statement sees them: whole-number keys, order numbers and texts
// that must fit their columns. A value that fails throws the run-time error
// the page's standard report shows, so nothing is written after it.
#pragma once

#include <optional>
#include <string_view>

#include "platform/value/value.h"

namespace lumora::information {

// wholeNumber, or the type-mismatch error.
long long requireWhole(const Value& v);

// The whole part of a numeric text within the range of an INT column, or
// the type-mismatch error (the empty text included).
long long requireOrderNumber(const Value& v);

// The text when it has at most `width` characters, or the truncation error
// of the database.
const Value& requireFits(const Value& v, long long width);

}  // namespace lumora::information
