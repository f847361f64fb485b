// The one reader of a whole number from text: a key in a request, a serial in
// a stored list, a count in a form. Pages differ in what they let through, so
// each call names one of the rule sets below, each kind once. A text too wide
// for its column is refused, never cut to fit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumora {
class Value;
}

namespace lumora::whole {

enum class Sign {
  none,         // digits only
  minus,        // an optional leading "-"
  plusOrMinus,  // an optional leading "+" or "-"
};

enum class Width { bits32, bits64 };

struct Rules {
  bool trimmed = false;  // spaces around are dropped first (as VB Trim)
  Sign sign = Sign::none;
  std::size_t mostDigits = 18;  // 0: as many as the width holds
  Width width = Width::bits64;
  bool canonical = false;  // only the number's own decimal form: no leading zero, no "+"
  bool saturates = false;  // digits past the width read as its highest number
};

// A key as links send it: digits only, at most 18 of them (any such number
// fits a 64-bit key column); leading zeros read as the number ("007" is 7).
inline constexpr Rules kKey{};

// A key or count from a form field or a hand-kept list: kKey with the blanks
// around it dropped first, as VB's Trim.
inline constexpr Rules kFormKey{.trimmed = true};

// A key or count compared with or stored in a 32-bit (INT) column: digits
// only, at most 2147483647; a larger number names nothing the column holds.
inline constexpr Rules kKey32{.mostDigits = 0, .width = Width::bits32};
inline constexpr Rules kFormKey32{.trimmed = true, .mostDigits = 0, .width = Width::bits32};

// A signed whole number in a form field: blanks around, an optional "+" or
// "-", as far as a 64-bit number reaches.
inline constexpr Rules kSigned{.trimmed = true, .sign = Sign::plusOrMinus, .mostDigits = 0};

// A signed whole number for a 32-bit (INT) column.
inline constexpr Rules kSigned32{.trimmed = true, .sign = Sign::plusOrMinus, .mostDigits = 0, .width = Width::bits32};

// A key whose negative values name fixed kinds (the vehicle and meeting-room
// processes -1 and -2): blanks around, an optional "-", then as kKey.
inline constexpr Rules kKindKey{.trimmed = true, .sign = Sign::minus};

// A key as the system writes it into a right code or a box name: its own
// decimal form only, so "08" and "8" are not one key.
inline constexpr Rules kExactKey{.canonical = true};

// kExactKey of a 32-bit column, blanks around allowed (a ticked box list
// sent as "3, 7").
inline constexpr Rules kFormExactKey32{.trimmed = true, .mostDigits = 0, .width = Width::bits32, .canonical = true};

// A page number as to_number reads it: blanks around, digits of any length;
// one past the width is read as the highest number, which the pager brings to
// the last page.
inline constexpr Rules kPageNumber{.trimmed = true, .mostDigits = 0, .saturates = true};

// The number the whole text spells under the rules, or nothing.
std::optional<long long> read(std::string_view text, const Rules& rules);
inline std::optional<long long> read(const std::string& text, const Rules& rules) {
  return read(std::string_view(text), rules);
}
inline std::optional<long long> read(const char* text, const Rules& rules) {
  return read(std::string_view(text), rules);
}

// A value's text read as above; a stored whole number (an Int field) is
// taken as its text, so the same rules hold for rows and requests.
std::optional<long long> read(const Value& v, const Rules& rules);

// The key a statement takes from a request value: as read, except that a
// value that is no number at all fails with the type-mismatch error, as the
// statement it reached would. A number the rules refuse (a fraction, a
// sign, one wider than the column) names no record: nothing.
std::optional<long long> readKey(const Value& v, const Rules& rules);

// Whether the text passes the rules.
inline bool is(std::string_view text, const Rules& rules) { return read(text, rules).has_value(); }

}  // namespace lumora::whole
