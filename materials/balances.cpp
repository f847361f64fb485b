// The newest checked line of each material, as one correlated query.
#include "materials/balances.h"

namespace lumora::materials {

std::string newestCheckedLineSql(std::string_view code, bool datedUpTo) {
  // Only the check gives a line its place, and only to a checked stock-in
  // or stock-out line: transfers and unchecked lines have none.
  return "(SELECT nw.CSID FROM CS_MaterialVar nw WHERE nw.CS_Number = " + std::string(code) +
         " AND nw.CheckSeq IS NOT NULL" + (datedUpTo ? " AND nw.CSDateKey <= ?" : "") +
         " ORDER BY nw.CheckSeq DESC LIMIT 1)";
}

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
      "SELECT k.Code, v.SpareNumber, v.SpareMoney, v.CheckSeq"
      " FROM (" + list + ") k"
      " JOIN CS_MaterialVar v ON v.CSID = " + newestCheckedLineSql("k.Code"),
      params);
  for (const db::Row& row : rs)
    out[row["Code"].toText()] = {Decimal::readOrZero(row["SpareNumber"]), Decimal::readOrZero(row["SpareMoney"]),
                                 row["CheckSeq"].toInt64()};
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
