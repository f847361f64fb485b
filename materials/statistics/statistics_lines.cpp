// The statistics' queries. Quantities are summed in the database as whole
// ten-thousandths, so the sums are exact on every engine.
#include "materials/statistics/statistics_lines.h"

#include "materials/balances.h"

namespace lumora::materials::statistics {

std::vector<StatisticsLine> statisticsLines(db::Connection& conn, std::string_view kind, const Date& start,
                                            const Date& end) {
  std::vector<StatisticsLine> out;
  for (const db::Row& r : conn.query(
           "SELECT v.CS_Number, v.CSDateKey, v.OrderCode, v.Number, v.Price, v.CostPrice, v.TotalMoney,"
           " f.CSName AS FirstName, s.CSName AS SecondName, m.CSName AS MaterialName, r.StoreRoom AS RoomName,"
           " CASE WHEN m.CS_Number IS NULL OR f.FirstClassID IS NULL OR s.SecondClassID IS NULL OR r.CSID IS NULL"
           " THEN 0 ELSE 1 END AS Listed"
           " FROM CS_MaterialVar v"
           " LEFT JOIN CS_Material m ON m.CS_Number = v.CS_Number"
           " LEFT JOIN CS_MaterialFirstClass f ON f.FirstClassID = m.FirstClassID"
           " LEFT JOIN CS_MaterialSecondClass s ON s.SecondClassID = m.SecondClassID"
           " LEFT JOIN CS_MaterialRoom r ON r.CSID = v.StoreRoom"
           " WHERE v.OutOrIn = ? AND v.FinanceMan <> '' AND v.CSDateKey >= ? AND v.CSDateKey <= ?"
           " ORDER BY v.CS_Number, v.CSID",
           {std::string(kind), start, end})) {
    StatisticsLine l;
    l.code = r["CS_Number"].toText();
    l.listed = r["Listed"].toInt64() == 1;
    readReportLine(r, l);
    l.costPrice = r["CostPrice"];
    out.push_back(std::move(l));
  }
  return out;
}

std::vector<RoomStock> roomStocks(db::Connection& conn, const Date& cutoff) {
  // Each line counts once for each room it names: a receipt adds, an issue
  // takes away, a transfer between two rooms moves from one to the other.
  // Each room's material then carries the material's total stock, the
  // balance of its newest checked receipt or issue dated up to the
  // cut-off: one look-up by index per row, none per line.
  const std::string sql =
      "WITH lines AS ("
      " SELECT CS_Number, OutOrIn, StoreRoom, DestRoom, CAST(ROUND(Number * 10000) AS BIGINT) AS Units"
      " FROM CS_MaterialVar WHERE FinanceMan <> '' AND CSDateKey <= ?),"
      " sides AS ("
      " SELECT StoreRoom AS Room, CS_Number, CASE WHEN OutOrIn = '1' THEN Units WHEN OutOrIn = '0' THEN -Units"
      " WHEN OutOrIn = '3' AND DestRoom IS NOT NULL AND DestRoom <> StoreRoom THEN -Units ELSE 0 END AS Delta"
      " FROM lines WHERE StoreRoom IS NOT NULL"
      " UNION ALL"
      " SELECT DestRoom, CS_Number, CASE WHEN OutOrIn = '1' THEN Units WHEN OutOrIn = '0' THEN -Units"
      " WHEN OutOrIn = '3' AND StoreRoom IS NOT NULL THEN Units ELSE 0 END"
      " FROM lines WHERE DestRoom IS NOT NULL AND (StoreRoom IS NULL OR DestRoom <> StoreRoom)),"
      " stocks AS ("
      " SELECT Room, CS_Number, SUM(Delta) AS Units FROM sides GROUP BY Room, CS_Number)"
      " SELECT r.CSID AS Room, r.StoreRoom AS RoomName, s.CS_Number, m.CS_Number AS Known, m.CSName, s.Units,"
      " t.SpareNumber"
      " FROM stocks s JOIN CS_MaterialRoom r ON r.CSID = s.Room"
      " LEFT JOIN CS_Material m ON m.CS_Number = s.CS_Number"
      " LEFT JOIN CS_MaterialVar t ON t.CSID = " + newestCheckedLineSql("s.CS_Number", true) +
      " ORDER BY r.CSID, s.CS_Number";
  std::vector<RoomStock> out;
  for (const db::Row& r : conn.query(sql, {cutoff, cutoff})) {
    RoomStock s;
    s.room = r["Room"].toInt64();
    s.roomName = r["RoomName"];
    s.code = r["CS_Number"].toText();
    s.known = !r["Known"].isNull();
    s.material = r["CSName"];
    s.stock = Decimal::ofUnits(r["Units"].isNull() ? 0 : r["Units"].toInt64());
    s.totalStock = r["SpareNumber"];
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<AlertMaterial> alertMaterials(db::Connection& conn, long long offset, long long limit) {
  // The materials from the page's first one on, in code order, each joined
  // to its newest checked line; the scan stops at `limit` rows.
  std::vector<AlertMaterial> out;
  for (const db::Row& r : conn.query(
           "SELECT c.CS_Number, c.CSName, c.CSStandard, c.CSModel, c.MaxNumber, c.MiniNumber, v.SpareNumber"
           " FROM CS_Material c"
           " LEFT JOIN CS_MaterialVar v ON v.CSID = " + newestCheckedLineSql("c.CS_Number") +
           " WHERE c.CS_Number >= (SELECT CS_Number FROM CS_Material ORDER BY CS_Number LIMIT 1 OFFSET ?)"
           " AND ((c.MiniNumber IS NOT NULL AND COALESCE(v.SpareNumber, 0) < c.MiniNumber)"
           " OR (c.MaxNumber IS NOT NULL AND COALESCE(v.SpareNumber, 0) > c.MaxNumber))"
           " ORDER BY c.CS_Number LIMIT ?",
           {offset, limit})) {
    AlertMaterial m;
    m.code = r["CS_Number"];
    m.name = r["CSName"];
    m.standard = r["CSStandard"];
    m.model = r["CSModel"];
    m.maxNumber = r["MaxNumber"];
    m.miniNumber = r["MiniNumber"];
    m.stock = Decimal::readOrZero(r["SpareNumber"]);
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace lumora::materials::statistics
