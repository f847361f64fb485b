// What the catalogue and the borrowing pages show of a material: the name
// of its status code and its remaining copies.
#pragma once

#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace lumora::library {

// "可用", "停用" or "丢失" for the codes "1", "2" and "3"; "" for any other
// value (an empty or missing one included).
inline std::string_view statusName(const Value& status) {
  const std::string s = status.toText();
  if (s == "1") return "可用";
  if (s == "2") return "停用";
  if (s == "3") return "丢失";
  return {};
}

// Copies owned minus copies lent, with no lower bound; "" when either
// count is Null. A count not read (no such material) counts as 0.
inline std::string remainingCopies(const Value& number, const Value& lent) {
  if (number.isNull() || lent.isNull()) return "";
  const auto count = [](const Value& v) { return v.isBlank() ? 0 : v.toInt64(); };
  return std::to_string(count(number) - count(lent));
}

}  // namespace lumora::library
