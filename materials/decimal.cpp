// Four-place decimals: parsing, arithmetic and the two shown forms.
#include "materials/decimal.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/value/vb.h"

namespace lumora::materials {
namespace {

// Does decimal arithmetic on whole ten-thousandths, so 1.5 is held as 15000 units. Products and
// quotients are formed in 128 bits, rounded by roundedQuotient and brought back to 64 bits by
// checked, which throws when the result does not fit. Text enters through parse, which answers
// nullopt for bad input, while read turns that into a type mismatch for stored values. The two
// output forms work on the magnitude and put the sign back last.
[[noreturn]] void overflow() { throw VbError(vberr::kOverflow, "Overflow"); }

long long checked(__int128 units) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  // The smallest 64-bit value is refused too, so a result that passes can always be negated.
  if (units > kMax || units < -kMax) overflow();
  return static_cast<long long>(units);
}

// Rounds numerator / denominator (denominator > 0) to a whole number, half
// away from zero.
__int128 roundedQuotient(__int128 numerator, __int128 denominator) {
  const bool negative = numerator < 0;
  const __int128 n = negative ? -numerator : numerator;
  __int128 q = n / denominator;
  // Works on the magnitude, so halves move away from zero on both sides: 25 / 10 gives 3 and -25 /
  // 10 gives -3.
  if ((n % denominator) * 2 >= denominator) ++q;
  return negative ? -q : q;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The integer part: digits alone, or 1 to 3 digits and "," groups of three.
bool integerPartValid(std::string_view s) {
  if (s.find(',') == std::string_view::npos) {
    for (char c : s)
      if (!isDigit(c)) return false;
    return true;
  }
  const std::size_t first = s.find(',');
  if (first == 0 || first > 3) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Commas are due at the first one and every fourth character after it: positions 1 and 5 in
    // "1,250,000".
    const bool comma = (i >= first) && ((i - first) % 4 == 0);
    if (comma ? s[i] != ',' : !isDigit(s[i])) return false;
  }
  // The last group must be complete; "1,25" passes the loop but leaves 3 characters from the comma
  // on and fails here.
  return (s.size() - first) % 4 == 0;
}

std::string grouped(std::string digits) {
  std::string out;
  // The first group takes the remainder, or three digits when there is none, so "1234567" becomes
  // "1,234,567" and "123456" gets no leading comma.
  const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out = digits.substr(0, lead);
  for (std::size_t i = lead; i < digits.size(); i += 3) out += "," + digits.substr(i, 3);
  return out;
}

}  // namespace

Decimal Decimal::ofWhole(long long whole) { return Decimal(checked(static_cast<__int128>(whole) * kScale)); }

std::optional<Decimal> Decimal::read(const Value& stored) {
  switch (stored.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null:
      return std::nullopt;
    case Value::Kind::Int:
    case Value::Kind::Bool:
      return ofWhole(stored.toInt64());
    case Value::Kind::Double: {
      const double units = std::round(stored.toDouble() * kScale);
      // The bound lies just below the 64-bit maximum, which keeps the cast below defined; NaN and
      // infinity stop here as well.
      if (!std::isfinite(units) || std::fabs(units) > 9.2e18) overflow();
      return Decimal(static_cast<long long>(units));
    }
    case Value::Kind::Text: {
      if (vb::trim(stored.text()).empty()) return std::nullopt;
      // Text beyond the column limit also ends as a type mismatch, because parse gives nullopt for
      // it.
      if (std::optional<Decimal> d = parse(stored.text())) return d;
      throw VbError(vberr::kTypeMismatch, "Type mismatch");
    }
    default:
      throw VbError(vberr::kTypeMismatch, "Type mismatch");
  }
}

Decimal Decimal::readOrZero(const Value& stored) { return read(stored).value_or(Decimal()); }

std::optional<Decimal> Decimal::parse(std::string_view wire) {
  const std::string text = vb::trim(wire);
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  const std::size_t point = s.find('.');
  const std::string_view whole = s.substr(0, point);
  const std::string_view places = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
  // Refuses "", "-" and "."; one side of the point may be missing, so ".5" and "5." are read.
  if (whole.empty() && places.empty()) return std::nullopt;
  if (!integerPartValid(whole)) return std::nullopt;
  for (char c : places)
    if (!isDigit(c)) return std::nullopt;
  __int128 units = 0;
  for (char c : whole) {
    if (c == ',') continue;
    units = units * 10 + (c - '0');
    // Testing after each digit keeps a very long number from overflowing the 128-bit sum.
    if (units > kColumnLimit) return std::nullopt;
  }
  __int128 fraction = 0, scale = 1;
  // The fifth place alone decides the rounding, so later ones are only checked as digits.
  // "1.23456" gives 23456 / 100000, hence 2346 and 12346 units in all; "0.99999" carries over to
  // 10000 units.
  for (std::size_t i = 0; i < places.size() && i < 5; ++i) {
    fraction = fraction * 10 + (places[i] - '0');
    scale *= 10;
  }
  // Five places read, rounded to four (half away from zero).
  units = units * kScale + roundedQuotient(fraction * kScale, scale);
  // Tested again because scaling and a rounding carry can pass the limit.
  if (units > kColumnLimit) return std::nullopt;
  return Decimal(static_cast<long long>(negative ? -units : units));
}

Decimal Decimal::operator+(Decimal o) const {
  return Decimal(checked(static_cast<__int128>(units_) + o.units_));
}

Decimal Decimal::operator-(Decimal o) const {
  return Decimal(checked(static_cast<__int128>(units_) - o.units_));
}

Decimal Decimal::operator*(Decimal o) const {
  // The raw product carries the scale twice: 1.5 * 2.5 is 15000 * 25000 = 375000000, and dividing
  // by 10000 leaves 37500, or 3.75.
  return Decimal(checked(roundedQuotient(static_cast<__int128>(units_) * o.units_, kScale)));
}

std::optional<Decimal> Decimal::dividedBy(Decimal divisor) const {
  if (divisor.units_ == 0) return std::nullopt;
  // Scaling first keeps four places: 1 / 3 becomes 100000000 / 30000, which rounds to 3333 units.
  __int128 numerator = static_cast<__int128>(units_) * kScale;
  __int128 denominator = divisor.units_;
  // roundedQuotient needs a positive denominator, so the sign moves to the numerator.
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  return Decimal(checked(roundedQuotient(numerator, denominator)));
}

std::string Decimal::amount() const {
  const __int128 cents = roundedQuotient(units_, kScale / 100);
  // The sign is taken after rounding: -49 units show as "0.00", -50 as "-0.01".
  const bool negative = cents < 0;
  const long long magnitude = static_cast<long long>(negative ? -cents : cents);
  std::string places = std::to_string(magnitude % 100);
  if (places.size() < 2) places = "0" + places;
  return std::string(negative ? "-" : "") + grouped(std::to_string(magnitude / 100)) + "." + places;
}

std::string Decimal::plain() const {
  const bool negative = units_ < 0;
  // Negating as unsigned also covers the smallest 64-bit value, which ofUnits lets in.
  const unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(units_) : static_cast<unsigned long long>(units_);
  std::string out = std::to_string(magnitude / kScale);
  std::string places = std::to_string(magnitude % kScale);
  // The padding keeps the places in position: 500 units give "0500", trimmed to "05", hence
  // "0.05".
  places.insert(0, 4 - places.size(), '0');
  while (!places.empty() && places.back() == '0') places.pop_back();
  if (!places.empty()) out += "." + places;
  return (negative ? "-" : "") + out;
}

Value Decimal::stored() const { return Value(static_cast<double>(units_) / kScale); }

std::string plainText(const Value& stored) {
  const std::optional<Decimal> d = Decimal::read(stored);
  return d ? d->plain() : std::string();
}

std::string amountText(const Value& stored) { return Decimal::readOrZero(stored).amount(); }

}  // namespace lumora::materials
