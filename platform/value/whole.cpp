/*
 * Turns text into a whole number under a rule set, or gives nothing. The text overload does the
 * work: it trims, takes the sign, checks the digits, then holds the magnitude to the width. The
 * Value overload hands it the value's text, and readKey first fails on a value that is not
 * numeric.
 */
#include "platform/value/whole.h"

#include <charconv>
#include <limits>

#include "platform/value/detail.h"
#include "platform/value/value.h"
#include "platform/value/vb.h"

namespace lumora::whole {

std::optional<long long> read(std::string_view t, const Rules& rules) {
  if (rules.trimmed) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  }
  bool negative = false;
  if (!t.empty() && rules.sign != Sign::none &&
      (t.front() == '-' || (t.front() == '+' && rules.sign == Sign::plusOrMinus && !rules.canonical))) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  if (rules.canonical && (t.size() > 1 && t.front() == '0')) return std::nullopt;
  // Leading zeros count towards the limit: at 18, a text of nineteen zeros is refused although its
  // number is 0.
  if (rules.mostDigits != 0 && t.size() > rules.mostDigits) return std::nullopt;
  const unsigned long long highest = rules.width == Width::bits32
                                         ? static_cast<unsigned long long>(std::numeric_limits<int>::max())
                                         : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  // Read as unsigned so that the lowest negative number of the width fits.
  // The text is all digits: from_chars fails only on a number past 64 bits.
  unsigned long long magnitude = 0;
  const std::errc ec = std::from_chars(t.data(), t.data() + t.size(), magnitude).ec;
  // The negative side reaches one further: in 32 bits 2147483648 passes after a minus but not
  // without one.
  const unsigned long long most = highest + (negative ? 1 : 0);
  if (ec != std::errc() || magnitude > most) {
    if (!rules.saturates) return std::nullopt;
    magnitude = most;
  }
  if (rules.canonical && negative && magnitude == 0) return std::nullopt;
  if (!negative) return static_cast<long long>(magnitude);
  // Negating highest + 1 as a signed number would overflow, so the lowest number is built as
  // -highest - 1.
  return magnitude == highest + 1 ? -static_cast<long long>(highest) - 1 : -static_cast<long long>(magnitude);
}

std::optional<long long> read(const Value& v, const Rules& rules) { return read(v.toText(), rules); }

std::optional<long long> readKey(const Value& v, const Rules& rules) {
  if (!vb::isNumeric(v)) detail::failTypeMismatch();
  return read(v, rules);
}

}  // namespace lumora::whole
