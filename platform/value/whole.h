// The one reader of a whole number from text: a key in a request, a serial in
// a stored list, a count in a form. Pages differ in what they let through, so
// each call names its rules; the defaults are a key as links send it.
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
};

// The number the whole text spells under the rules, or nothing.
std::optional<long long> read(std::string_view text, const Rules& rules = {});
inline std::optional<long long> read(const std::string& text, const Rules& rules = {}) {
  return read(std::string_view(text), rules);
}
inline std::optional<long long> read(const char* text, const Rules& rules = {}) {
  return read(std::string_view(text), rules);
}

// A value's text read as above; a stored whole number (an Int field) is
// taken as its text, so the same rules hold for rows and requests.
std::optional<long long> read(const Value& v, const Rules& rules = {});

// Whether the text passes the rules.
inline bool is(std::string_view text, const Rules& rules = {}) { return read(text, rules).has_value(); }

}  // namespace lumora::whole
