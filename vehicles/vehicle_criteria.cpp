// The search terms of the vehicle lists.
#include "vehicles/vehicle_criteria.h"

#include <vector>

#include "platform/value/vb.h"
#include "vehicles/vehicle_record.h"
#include "platform/value/whole.h"

namespace lumora::vehicles {
namespace {

// A whole number the INT column holds, else a type mismatch as the page
// language gives it for a comparison with a number column.
long long wholeNumber(std::string_view text) {
  const std::optional<long long> n = whole::read(text, whole::kSigned32);
  if (!n) throw VbError(vberr::kTypeMismatch, "Type mismatch");
  return *n;
}

}  // namespace

search::Condition vehicleCondition(const search::Criteria& terms) {
  search::Criteria texts;
  std::vector<long long> types;
  for (const search::Criterion& t : terms) {
    if (t.kind == "CarType")
      types.push_back(wholeNumber(t.keyword));
    else
      texts.push_back(t);
  }
  search::Condition c = search::conditionOf(texts, kVehicleFields);
  // Bound as numbers: the column is a number on both engines.
  for (const long long type : types) c.add("c.CarType = ?", {Value(type)});
  return c;
}

search::ListQuery vehicleQuery(std::string columns) {
  search::ListQuery q;
  q.columns = std::move(columns) + ", t.TypeName AS TypeNameOfType, s.TypeName AS TypeNameOfStatus";
  q.from = "OA_Car c";
  // The names go by the key alone, whatever the entry's dictionary type.
  q.joins = "LEFT JOIN OA_Dictionary t ON t.OAID = c.CarType LEFT JOIN OA_Dictionary s ON s.OAID = c.CarStatus";
  q.key = "c.OAID";
  q.where = "c.OAID <> 0";
  q.orderBy = "c.OAID";
  return q;
}

}  // namespace lumora::vehicles
