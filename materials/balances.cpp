// The newest checked line of each material, as one correlated query.
#include "materials/balances.h"

namespace lumora::materials {

std::map<std::string, Balance> newestBalances(db::Connection& conn, const std::vector<std::string>& codes) {
  std::map<std::string, Balance> out;
  if (codes.empty()) return out;
  std::string list;
  std::vector<Value> params;
  for (const std::string& code : codes) {
    list += list.empty() ? "SELECT CAST(? AS VARCHAR(7)) AS Code" : " UNION ALL SELECT CAST(? AS VARCHAR(7))";
    params.emplace_back(code);
  }
  const db::Recordset rs = conn.query(
      "SELECT k.Code, v.SpareNumber, v.SpareMoney"
      " FROM (" + list + ") k"
      " JOIN CS_MaterialVar v ON v.CSID ="
      " (SELECT w.CSID FROM CS_MaterialVar w"
      " WHERE w.CS_Number = k.Code AND w.OutOrIn IN ('0', '1') AND w.FinanceMan <> ''"
      " ORDER BY w.HSDate DESC, w.CSID DESC LIMIT 1)",
      params);
  for (const db::Row& row : rs)
    out[row["Code"].toText()] = {Decimal::readOrZero(row["SpareNumber"]), Decimal::readOrZero(row["SpareMoney"])};
  return out;
}

std::optional<Balance> newestBalance(db::Connection& conn, const std::string& code) {
  const auto all = newestBalances(conn, {code});
  const auto it = all.find(code);
  if (it == all.end()) return std::nullopt;
  return it->second;
}

std::string costPrice(const std::optional<Balance>& balance) {
  if (!balance || balance->number.isZero() || balance->money.isZero()) return "0";
  return balance->money.abs().dividedBy(balance->number.abs())->plain();
}

}  // namespace lumora::materials
