// One vehicle of the register.
#include "vehicles/vehicle_record.h"

#include <charconv>

#include "runtime/text/html.h"

namespace lumora::vehicles {

// Reads a vehicle by key with the names behind its type and state, and builds the options of a
// dictionary select. Both names come from OA_Dictionary, joined once per key column. The joins are
// LEFT so that a vehicle whose type or state names no entry is still found.
std::optional<db::Row> readVehicle(db::Connection& db, long long key) {
  // The photo stays in the database: only whether there is one is read.
  const db::Recordset rs = db.query(
      "SELECT c.OAID, c.CarName, c.CodeNumber, c.CarStatus, c.CarType, c.TRCode, c.Gcode, c.ShiftCode, c.Weight,"
      " c.AllowWeight, c.FrontMen, c.FZUnit, c.FZDate, c.RzDate, c.UseDate, c.UseOil, c.CarFee, c.AllowMen, c.OwnerName,"
      " c.OwnerAddress, c.Remark, CASE WHEN c.CarPicture IS NULL THEN 0 ELSE 1 END AS HasPicture,"
      " t.TypeName AS TypeNameOfType, s.TypeName AS TypeNameOfStatus"
      " FROM OA_Car c LEFT JOIN OA_Dictionary t ON t.OAID = c.CarType LEFT JOIN OA_Dictionary s ON s.OAID = c.CarStatus"
      " WHERE c.OAID = ?",
      {Value(key)});
  if (rs.eof()) return std::nullopt;
  return rs.row();
}

std::string dictionaryOptions(db::Connection& db, std::string_view type, const Value& selected) {
  // A separate flag, because 0 alone could not tell "nothing selected" from an entry with key 0. A
  // Null or a text marks no option; the number 3 marks the entry with key 3.
  const bool marks = selected.isNumber();
  const long long mark = marks ? selected.toInt64() : 0;
  std::string o;
  for (const auto& r : db.query("SELECT OAID, TypeName FROM OA_Dictionary WHERE ZDType = ? ORDER BY OAID",
                                {std::string(type)})) {
    const long long key = r["OAID"].toInt64();
    o += "<option value=\"" + std::to_string(key) + "\"" + (marks && mark == key ? " selected" : "") + ">" +
         html::text(r["TypeName"]) + "</option>";
  }
  return o;
}

}  // namespace lumora::vehicles
