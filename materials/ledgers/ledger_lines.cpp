// The ledgers' two queries. Both select on the bill date key; the
// stock-goods ledger walks the material's lines in check order through the
// index on (CS_Number, CheckSeq), the flows the key of the kind or the
// room with the date.
#include "materials/ledgers/ledger_lines.h"

namespace lumora::materials::ledgers {

// Each function runs one parameterised query and copies its rows into structs that already carry
// the joined names. ledgerLines left-joins the room and so keeps a line whose room has gone;
// flowLines uses inner joins and drops a line when its material, a class or its room is missing.
// They also recognise a checked line differently: ledgerLines by CheckSeq, which gives the order
// too, flowLines by FinanceMan.
std::vector<LedgerLine> ledgerLines(db::Connection& conn, const std::string& code, const Date& start,
                                    const Date& end) {
  std::vector<LedgerLine> out;
  for (const db::Row& r : conn.query(
           "SELECT v.CSID, v.OutOrIn, v.CSDateKey, v.OrderCode, v.Number, v.Price, v.TotalMoney, v.SpareNumber,"
           " v.SpareMoney, r.CSID AS RoomKey, r.StoreRoom AS RoomName"
           " FROM CS_MaterialVar v LEFT JOIN CS_MaterialRoom r ON r.CSID = v.StoreRoom"
           " WHERE v.CS_Number = ? AND v.CheckSeq IS NOT NULL"
           " AND v.CSDateKey >= ? AND v.CSDateKey <= ?"
           " ORDER BY v.CheckSeq",
           {code, start, end})) {
    LedgerLine l;
    l.csid = r["CSID"].toInt64();
    l.kind = r["OutOrIn"].toText();
    l.dateKey = r["CSDateKey"];
    l.orderCode = r["OrderCode"];
    l.number = r["Number"];
    l.price = r["Price"];
    l.total = r["TotalMoney"];
    l.spareNumber = r["SpareNumber"];
    l.spareMoney = r["SpareMoney"];
    // Tests the joined key and not the name, so a room that exists with a null name still counts
    // as found.
    if (!r["RoomKey"].isNull()) l.room = r["RoomName"];
    out.push_back(std::move(l));
  }
  return out;
}

std::vector<FlowLine> flowLines(db::Connection& conn, const FlowFilter& filter, const Date& start, const Date& end) {
  std::string sql =
      "SELECT v.CSID, v.OutOrIn, v.CSDateKey, v.OrderCode, v.StoreRoom, v.DestRoom, v.Number, v.Price,"
      " v.TotalMoney, f.CSName AS FirstName, s.CSName AS SecondName, m.CSName AS MaterialName,"
      " r.StoreRoom AS RoomName"
      " FROM CS_MaterialVar v"
      " JOIN CS_Material m ON m.CS_Number = v.CS_Number"
      " JOIN CS_MaterialFirstClass f ON f.FirstClassID = m.FirstClassID"
      " JOIN CS_MaterialSecondClass s ON s.SecondClassID = m.SecondClassID"
      " JOIN CS_MaterialRoom r ON r.CSID = v.StoreRoom"
      " WHERE v.FinanceMan <> '' AND v.CSDateKey >= ? AND v.CSDateKey <= ?";
  // Values must be added in the order their placeholders enter the SQL: the two dates, then the
  // material, then the room twice.
  std::vector<Value> params{start, end};
  sql += filter.transfers ? " AND v.OutOrIn IN ('0', '1', '3')" : " AND v.OutOrIn IN ('0', '1')";
  if (filter.material) {
    sql += " AND v.CS_Number = ?";
    params.emplace_back(*filter.material);
  }
  if (filter.room) {
    // Either end matches, so a transfer is listed for the room that sent it and for the room that
    // received it.
    sql += " AND (v.StoreRoom = ? OR v.DestRoom = ?)";
    params.emplace_back(*filter.room);
    params.emplace_back(*filter.room);
  }
  std::vector<FlowLine> out;
  for (const db::Row& r : conn.query(sql + " ORDER BY v.CSID", params)) {
    FlowLine l;
    l.csid = r["CSID"].toInt64();
    l.kind = r["OutOrIn"].toText();
    // Fills the part shared through ReportLine; the key, the kind and the two room keys belong to
    // FlowLine and are set here.
    readReportLine(r, l);
    l.storeRoom = r["StoreRoom"];
    l.destRoom = r["DestRoom"];
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace lumora::materials::ledgers
