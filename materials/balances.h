// A material's stock as the finance check leaves it: the running balance
// of its newest checked stock-in or stock-out line, by check time and then
// key. The bill check, the picker's cost price, the ledgers and the stock
// alert all read it here, through the index on (CS_Number, HSDate, CSID).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "materials/decimal.h"
#include "platform/db/db.h"

namespace lumora::materials {

struct Balance {
  Decimal number;  // SpareNumber
  Decimal money;   // SpareMoney
};

// The balance of each code that has a checked stock-in or stock-out line,
// in one query; codes without one are missing from the map.
std::map<std::string, Balance> newestBalances(db::Connection& conn, const std::vector<std::string>& codes);

// The same for one code.
std::optional<Balance> newestBalance(db::Connection& conn, const std::string& code);

// The cost price the picker hands on: the amount over the quantity, both
// without sign, to four places; "0" without a balance or when either is 0.
std::string costPrice(const std::optional<Balance>& balance);

}  // namespace lumora::materials
