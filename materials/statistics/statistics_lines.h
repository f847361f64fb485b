// What the statistics read, each in one query: the checked lines of one
// kind for the in and out statistics, the stock of each material per room
// at a cut-off day, and the materials outside their stock bounds in code
// order for the stock alert.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "materials/decimal.h"
#include "materials/report_kit.h"
#include "platform/db/db.h"

namespace lumora::materials::statistics {

// A checked line of the statistics. A line whose material, classes or room
// have gone is not listed, but its material still counts in the grouping.
struct StatisticsLine : ReportLine {
  std::string code;
  bool listed = false;
  Value costPrice;
};

// The checked lines of the kind dated from `start` to `end` (both days
// included), by material code and then key.
std::vector<StatisticsLine> statisticsLines(db::Connection& conn, std::string_view kind, const Date& start,
                                            const Date& end);

// The stock of one material in one room at the cut-off.
struct RoomStock {
  long long room = 0;
  Value roomName;
  std::string code;
  Value material;      // its name; Null when the material has gone
  bool known = false;  // the material is in the catalogue
  Decimal stock;       // receipts less issues, transfers by side
  Value totalStock;    // the balance of its newest checked stock-in or stock-out line; Null for none
};

// Every room and material with a checked line dated up to the cut-off day,
// by room key and then code.
std::vector<RoomStock> roomStocks(db::Connection& conn, const Date& cutoff);

// A material outside its bounds, with its current stock.
struct AlertMaterial {
  Value code, name, standard, model, maxNumber, miniNumber;
  Decimal stock;
};

// From the material at `offset` in code order on, the first `limit` whose
// current stock (the balance of the newest checked stock-in or stock-out
// line, 0 without one) lies strictly below MiniNumber or above MaxNumber.
std::vector<AlertMaterial> alertMaterials(db::Connection& conn, long long offset, long long limit);

}  // namespace lumora::materials::statistics
