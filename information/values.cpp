// The value checks of the information pages.
#include "information/values.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/db/db.h"
#include "platform/value/vb.h"

namespace lumora::information {

std::optional<long long> wholeNumber(const Value& v) {
  if (v.isNull()) return std::nullopt;
  if (v.kind() == Value::Kind::Int) return v.toInt64();
  const std::string text = vb::trim(v.toText());
  std::string_view t = text;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '+') return std::nullopt;
  long long n = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return n;
}

long long requireWhole(const Value& v) {
  if (const auto n = wholeNumber(v)) return *n;
  throw VbError(vberr::kTypeMismatch, "Type mismatch");
}

long long requireOrderNumber(const Value& v) {
  if (v.isBlank() || !vb::isNumeric(v)) throw VbError(vberr::kTypeMismatch, "Type mismatch");
  const double whole = std::trunc(v.toDouble());
  // An INT column takes no more; the database would refuse it.
  if (std::fabs(whole) > 2147483647.0) throw VbError(vberr::kOverflow, "Overflow");
  return static_cast<long long>(whole);
}

const Value& requireFits(const Value& v, long long width) {
  if (vb::len(v.toText()) > width)
    throw db::DbError(db::kProviderError, "String or binary data would be truncated.");
  return v;
}

}  // namespace lumora::information
