// The value checks of the information pages.
#include "information/values.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/db/db.h"
#include "platform/value/vb.h"
#include "platform/value/whole.h"

namespace lumora::information {

long long requireWhole(const Value& v) {
  if (const auto n = whole::read(v, whole::kSigned)) return *n;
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
