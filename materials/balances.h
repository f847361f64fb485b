// A material's stock as the finance check leaves it: the running balance
// of its newest checked stock-in or stock-out line, newest by the check
// order CheckSeq that the check stamps (the check time holds whole seconds
// and cannot tell two checks of one second apart). The bill check, the
// picker's cost price, the stock alert and the stock per room all find
// that line here, through the index on (CS_Number, CheckSeq).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "materials/decimal.h"
#include "platform/db/db.h"

namespace lumora::materials {

struct Balance {
  Decimal number;  // SpareNumber
  Decimal money;   // SpareMoney
  long long seq = 0;  // CheckSeq of the line; 0 before the first check
};

// The CSID of the newest checked line of the material whose code the SQL
// expression `code` gives (an outer query's column), as a scalar
// subquery. With `datedUpTo` only lines whose bill date lies on or before
// one more bound value (a date) count.
std::string newestCheckedLineSql(std::string_view code, bool datedUpTo = false);

// The balance of each code that has a checked stock-in or stock-out line,
// in one query; codes without one are missing from the map.
std::map<std::string, Balance> newestBalances(db::Connection& conn, const std::vector<std::string>& codes);

// The same for one code.
std::optional<Balance> newestBalance(db::Connection& conn, const std::string& code);

// The cost price the picker hands on: the amount over the quantity, both
// without sign, to four places; "0" without a balance or when either is 0.
std::string costPrice(const std::optional<Balance>& balance);

}  // namespace lumora::materials
