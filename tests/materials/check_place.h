// The check order of bill lines that a test writes directly: a checked
// stock-in or stock-out line takes the place a check made now would give
// it, after its material's newest, unless the test names one.
#pragma once

#include <string>

#include "platform/db/db.h"

namespace lumora::materials::testing {

inline Value checkPlace(db::Connection& conn, const std::string& code, const std::string& kind,
                        const std::string& finance, const Value& given = Value::null()) {
  if (!given.isNull()) return given;
  if ((kind != "0" && kind != "1") || finance.find_first_not_of(' ') == std::string::npos) return Value::null();
  const Value last = conn.scalar("SELECT MAX(CheckSeq) FROM CS_MaterialVar WHERE CS_Number = ?", {code});
  return Value((last.isNull() ? 0LL : last.toInt64()) + 1);
}

}  // namespace lumora::materials::testing
