// The exact decimal of the materials pages: quantities, prices and amounts
// as whole numbers of ten-thousandths (the stored columns keep four
// places), so that sums and products never take on the error of a
// floating sum. Values from the database are rounded to four places when
// read; values from a form are read by the wire grammar on the server.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace lumora::materials {

class Decimal {
 public:
  static constexpr long long kScale = 10000;  // four places
  // The largest magnitude a DECIMAL(18,4) column holds, in units.
  static constexpr long long kColumnLimit = 999'999'999'999'999'999LL;

  constexpr Decimal() = default;
  static constexpr Decimal ofUnits(long long units) { return Decimal(units); }
  static Decimal ofWhole(long long whole);

  // A stored value: nullopt for Empty, Null and blank text; a number rounded
  // to four places (half away from zero); numeric text read as the wire
  // grammar. Anything else fails with 13 (type mismatch).
  static std::optional<Decimal> read(const Value& stored);
  // The same with Empty, Null and blank read as 0.
  static Decimal readOrZero(const Value& stored);

  // The wire grammar of the forms: blanks around, an optional sign, digits
  // in "," groups of three after the first (1,250.00) or none, an optional
  // point and places (more than four are rounded); nullopt for anything
  // else ("1.250,00", "1,25", "abc", "") and for a value past the column.
  static std::optional<Decimal> parse(std::string_view wire);

  long long units() const { return units_; }
  bool isZero() const { return units_ == 0; }
  Decimal abs() const { return Decimal(units_ < 0 ? -units_ : units_); }

  // Sums and differences fail with 6 (overflow) past the 64-bit range.
  Decimal operator+(Decimal o) const;
  Decimal operator-(Decimal o) const;
  Decimal operator-() const { return Decimal(-units_); }
  Decimal& operator+=(Decimal o) { return *this = *this + o; }
  Decimal& operator-=(Decimal o) { return *this = *this - o; }
  // The product rounded to four places, half away from zero.
  Decimal operator*(Decimal o) const;
  // The quotient rounded to four places, half away from zero; nullopt when
  // the divisor is 0.
  std::optional<Decimal> dividedBy(Decimal divisor) const;

  auto operator<=>(const Decimal&) const = default;

  // "1,234.50": two places (half away from zero), "," groups, "-" before a
  // negative value that does not round to 0.
  std::string amount() const;
  // "12.5", "12", "-0.25": all places kept, trailing zeros dropped.
  std::string plain() const;
  // The value a numeric column is written with.
  Value stored() const;

 private:
  explicit constexpr Decimal(long long units) : units_(units) {}
  long long units_ = 0;
};

// The plain text of a stored value: "" for Empty, Null and blank.
std::string plainText(const Value& stored);
// The amount format of a stored value, Empty, Null and blank as 0.
std::string amountText(const Value& stored);

}  // namespace lumora::materials
