// The lines the ledgers read, each in one query: the checked stock-in and
// stock-out lines of one material with their room names (the stock-goods
// ledger), and the checked lines of the flows with their classes, material
// and room.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "materials/report_kit.h"
#include "platform/db/db.h"

namespace lumora::materials::ledgers {

// A checked "0"/"1" line of one material.
struct LedgerLine {
  long long csid = 0;
  std::string kind;  // OutOrIn
  Value dateKey, orderCode, number, price, total, spareNumber, spareMoney;
  // The name of the line's room; nullopt when it names none or the room has gone.
  std::optional<Value> room;
};

// The material's checked stock-in and stock-out lines dated from `start` to
// `end` (both days included), in the order of their checks.
std::vector<LedgerLine> ledgerLines(db::Connection& conn, const std::string& code, const Date& start,
                                    const Date& end);

// What a flow lists.
struct FlowFilter {
  std::optional<std::string> material;  // one material, or all
  std::optional<long long> room;        // lines sent from or into one room, or all
  bool transfers = false;               // transfers ("3") besides "0" and "1"
};

// A checked line of a flow, with the names its inner joins give.
struct FlowLine : ReportLine {
  long long csid = 0;
  std::string kind;  // OutOrIn
  Value storeRoom, destRoom;
};

// The checked lines dated from `start` to `end` (both days included) whose
// material, both classes and sending room exist, by key.
std::vector<FlowLine> flowLines(db::Connection& conn, const FlowFilter& filter, const Date& start, const Date& end);

}  // namespace lumora::materials::ledgers
