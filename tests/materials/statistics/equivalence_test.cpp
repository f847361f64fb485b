// Each report query against a plain reading of the same data, one row at a
// time with a look-up per row, over a random mix of lines: kinds, checked
// and unchecked, dates, tied check times, check orders that follow neither
// the times nor the keys, missing and gone rooms, gone materials and
// classes.
#include "tests/materials/report_fixture.h"

#include <algorithm>
#include <map>
#include <optional>
#include <random>

#include "materials/ledgers/ledger_lines.h"
#include "materials/statistics/statistics_lines.h"

namespace lumora::materials {
namespace {

// A stored line as the plain reading sees it.
struct Stored {
  long long csid = 0;
  std::string code, kind;
  Date date;
  long long seq = 0;  // CheckSeq; 0 for none
  Value room, dest, number, spareNumber;
  bool finance = false;
};

// SetUp writes 400 random lines, deletes some of the rows they point to and reads every line back
// into stored_. The tests filter stored_ in plain loops and compare the outcome with what the
// report functions return from the same database.
class Equivalence : public testing::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // The seed is fixed, so a failure can be repeated. Adding, removing or moving a draw changes
    // all the data drawn after it.
    std::mt19937 rnd(20240307);
    // Gives 0 to n - 1, and n must be above zero. The modulus is taken unsigned so that the index
    // can't turn negative.
    auto pick = [&](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
    firstClass("01", "办公用品");
    firstClass("02", "电脑耗材");
    firstClass("03", "劳保用品");
    for (const char* id : {"0101", "0102", "0201", "0202", "0301"}) secondClass(id, std::string("类") + id);
    auto tx = db().begin();
    std::vector<testing::Line> lines;
    for (const char* prefix : {"0101", "0102", "0201", "0202", "0301"})
      for (int i = 1; i <= 4; ++i) {
        const std::string code = std::string(prefix) + "00" + std::to_string(i);
        // Both bounds are drawn independently, so either may be null and the lower one may lie
        // above the upper.
        const Value bound[] = {Value::null(), 0, 5, 12.5, 40};
        material(code, "物资" + code, bound[pick(5)], bound[pick(5)]);
        codes_.push_back(code);
      }
    for (int i = 0; i < 4; ++i) rooms_.push_back(room("库" + std::to_string(i)));
    for (int i = 0; i < 400; ++i) {
      testing::Line l;
      l.code = codes_[pick(static_cast<int>(codes_.size()))];
      // The eight characters are weights: kinds 0 and 1 come up three times in eight each, kinds 3
      // and 5 once each.
      l.kind = std::string(1, "01013015"[pick(8)]);
      l.order = std::to_string(1 + pick(50));
      // Days stop at 28 so that each date exists in all four months, February included.
      l.date = Date{2024, 1 + pick(4), 1 + pick(28)};
      // Drawn apart from the line's own date, so a check may even precede it. Four months, 28 days
      // and two hours make 224 possible times for 400 lines, so some must coincide.
      l.checked = Date{2024, 1 + pick(4), 1 + pick(28), 9 + pick(2), 0, 0};  // ties on purpose
      // An empty finance man makes the line unchecked, which happens for about one line in five.
      l.finance = pick(5) == 0 ? "" : "会计";
      l.room = pick(10) == 0 ? Value::null() : Value(rooms_[pick(4)]);
      // Only transfers get a destination, and about one in four of them goes without. The
      // destination may equal the sending room, a case the stock per room must leave at no change.
      l.dest = l.kind == "3" && pick(4) != 0 ? Value(rooms_[pick(4)]) : Value::null();
      l.number = 1 + pick(20) + (pick(2) ? 0.5 : 0);
      l.price = 1 + pick(9);
      l.total = 1 + pick(200) + (pick(3) ? 0.25 : 0);
      l.cost = pick(3) == 0 ? Value::null() : Value(1 + pick(5) + 0.5);
      // Balances run from -20 to 79 or are null. They follow no running sum, so a report that
      // recomputed the balance instead of reading it would differ.
      l.spareNumber = pick(12) == 0 ? Value::null() : Value(pick(100) - 20);
      l.spareMoney = pick(100) * 3.5;
      lines.push_back(l);
    }
    // Each material's checked receipts and issues in a random check order.
    for (const std::string& code : codes_) {
      // The pointers lead into lines, which must not grow from here on, or they would dangle.
      std::vector<testing::Line*> chain;
      for (testing::Line& l : lines)
        if (l.code == code && !l.finance.empty() && (l.kind == "0" || l.kind == "1")) chain.push_back(&l);
      std::shuffle(chain.begin(), chain.end(), rnd);
      // Numbers run from 1 without gaps or repeats within one material, while different materials
      // share the same numbers. Only checked receipts and issues get one here.
      for (std::size_t i = 0; i < chain.size(); ++i) chain[i]->seq = static_cast<long long>(i + 1);
    }
    // Written only after the check orders are set, since line() takes each line as const and
    // stores it as it stands.
    for (const testing::Line& l : lines) line(l);
    tx.commit();
    // Rows that go after their lines were written: keys are never reused.
    exec("DELETE FROM CS_MaterialRoom WHERE CSID = ?", {rooms_[3]});
    // Both codes stay in codes_, so the goods ledger is also asked for materials without a row.
    exec("DELETE FROM CS_Material WHERE CS_Number IN ('0101004', '0201002')");
    exec("DELETE FROM CS_MaterialSecondClass WHERE SecondClassID = '0202'");
    exec("DELETE FROM CS_MaterialFirstClass WHERE FirstClassID = '03'");
    // Key order matters: TheFlows compares its result with stored_ in this order, without sorting.
    for (const db::Row& r : query("SELECT CSID, CS_Number, OutOrIn, CSDateKey, CheckSeq, StoreRoom, DestRoom, Number,"
                                  " SpareNumber, FinanceMan FROM CS_MaterialVar ORDER BY CSID")) {
      Stored s;
      s.csid = r["CSID"].toInt64();
      s.code = r["CS_Number"].toText();
      s.kind = r["OutOrIn"].toText();
      s.date = r["CSDateKey"].toDate();
      s.seq = r["CheckSeq"].isNull() ? 0 : r["CheckSeq"].toInt64();
      s.room = r["StoreRoom"];
      s.dest = r["DestRoom"];
      s.number = r["Number"];
      s.spareNumber = r["SpareNumber"];
      s.finance = !r["FinanceMan"].toText().empty();
      stored_.push_back(s);
    }
  }
  // The look-ups of the plain reading, one query each.
  std::optional<std::string> roomName(const Value& key) {
    // A missing room and a deleted one both end as no name, so callers needn't tell them apart.
    if (key.isNull()) return std::nullopt;
    const db::Recordset rs = query("SELECT StoreRoom FROM CS_MaterialRoom WHERE CSID = ?", {key});
    if (rs.eof()) return std::nullopt;
    return rs["StoreRoom"].toText();
  }
  // True only if the material, both of its classes and the line's own room still exist. The
  // destination isn't looked at, so a transfer out of a deleted room fails even when the receiving
  // room is there.
  bool joins(const Stored& s) {
    const db::Recordset m = query("SELECT FirstClassID, SecondClassID FROM CS_Material WHERE CS_Number = ?", {s.code});
    if (m.eof()) return false;
    return !query("SELECT 1 FROM CS_MaterialFirstClass WHERE FirstClassID = ?", {m["FirstClassID"]}).eof() &&
           !query("SELECT 1 FROM CS_MaterialSecondClass WHERE SecondClassID = ?", {m["SecondClassID"]}).eof() &&
           roomName(s.room).has_value();
  }
  // Both ends count. With from after to nothing matches, which is what the last of kPeriods relies
  // on.
  static bool within(const Stored& s, const Date& from, const Date& to) { return from <= s.date && s.date <= to; }
  // The current stock of a material as the check leaves it, in check order.
  std::optional<Value> newest(const std::string& code, const std::optional<Date>& cutoff) {
    const Stored* best = nullptr;
    // The cut-off goes by the line's date while the choice goes by check order. A line dated after
    // the cut-off is passed over even if it was checked last.
    for (const Stored& s : stored_)
      if (s.code == code && s.finance && (s.kind == "0" || s.kind == "1") && (!cutoff || s.date <= *cutoff) &&
          (!best || s.seq > best->seq))
        best = &s;
    // No qualifying line gives nullopt, whereas a line with a null balance gives a value that
    // holds null. An older balance is not fetched in its place.
    if (!best) return std::nullopt;
    return best->spareNumber;
  }
  std::vector<std::string> codes_;
  std::vector<long long> rooms_;
  std::vector<Stored> stored_;
};

// The whole range of the data, eleven days in February, a single day, and a reversed period that
// must give nothing.
const std::pair<Date, Date> kPeriods[] = {
    {{2024, 1, 1}, {2024, 4, 28}}, {{2024, 2, 10}, {2024, 2, 20}}, {{2024, 3, 5}, {2024, 3, 5}}, {{2024, 3, 1}, {2024, 2, 1}}};

TEST_F(Equivalence, TheStockGoodsLedger) {
  // Two empty lists compare equal, so the rows are counted and the test ends by demanding more
  // than 100 of them.
  std::size_t compared = 0;
  for (const auto& [from, to] : kPeriods)
    for (const std::string& code : codes_) {
      std::vector<const Stored*> expected;
      for (const Stored& s : stored_)
        if (s.code == code && s.finance && (s.kind == "0" || s.kind == "1") && within(s, from, to))
          expected.push_back(&s);
      std::stable_sort(expected.begin(), expected.end(), [](const Stored* a, const Stored* b) {
        return a->seq < b->seq;
      });
      const std::vector<ledgers::LedgerLine> got = ledgers::ledgerLines(db(), code, from, to);
      compared += got.size();
      // Has to stop the test on a mismatch, because the loop below indexes expected by the
      // positions of got.
      ASSERT_EQ(got.size(), expected.size()) << code;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].csid, expected[i]->csid);
        // The ledger keeps a line whose room is missing or gone and leaves only the name empty,
        // unlike the flows, which drop it.
        const std::optional<std::string> name = roomName(expected[i]->room);
        EXPECT_EQ(got[i].room.has_value(), name.has_value()) << got[i].csid;
        if (name && got[i].room) {
          EXPECT_EQ(got[i].room->toText(), *name);
        }
      }
    }
  EXPECT_GT(compared, 100u);
}

TEST_F(Equivalence, TheFlows) {
  std::size_t compared = 0;
  for (const auto& [from, to] : kPeriods)
    for (const bool transfers : {false, true})
      for (const std::optional<std::string>& code : {std::optional<std::string>(), std::optional<std::string>("0101001")})
        for (const std::optional<long long>& room :
             {std::optional<long long>(), std::optional<long long>(rooms_[0]), std::optional<long long>(rooms_[3])}) {
          std::vector<long long> expected;
          for (const Stored& s : stored_) {
            const bool kind = s.kind == "0" || s.kind == "1" || (transfers && s.kind == "3");
            // A room matches on either side of a line, by key. With the deleted rooms_[3] as
            // filter, a transfer into it from an existing room is still expected, since joins()
            // checks only the sending side.
            const bool inRoom = !room || (!s.room.isNull() && s.room.toInt64() == *room) ||
                                (!s.dest.isNull() && s.dest.toInt64() == *room);
            if (s.finance && kind && within(s, from, to) && (!code || s.code == *code) && inRoom && joins(s))
              expected.push_back(s.csid);
          }
          ledgers::FlowFilter filter;
          filter.material = code;
          filter.room = room;
          filter.transfers = transfers;
          std::vector<long long> got;
          for (const ledgers::FlowLine& l : ledgers::flowLines(db(), filter, from, to)) got.push_back(l.csid);
          // Compares order as well as content, so flowLines must return its lines by ascending
          // key.
          EXPECT_EQ(got, expected) << transfers << code.value_or("*") << (room ? *room : -1);
          compared += got.size();
        }
  EXPECT_GT(compared, 100u);
}

TEST_F(Equivalence, TheInAndOutStatistics) {
  std::size_t compared = 0;
  for (const auto& [from, to] : kPeriods)
    for (const char* kind : {"0", "1"}) {
      std::vector<std::pair<std::string, long long>> expected;
      std::map<long long, bool> listed;
      for (const Stored& s : stored_)
        if (s.kind == kind && s.finance && within(s, from, to)) {
          expected.emplace_back(s.code, s.csid);
          // A line that fails joins() stays in the result and is only marked as not listed, so the
          // sizes compared below include it.
          listed[s.csid] = joins(s);
        }
      // Sorts by code, then by key within a code. The results carry no compared key, so each is
      // matched to its line by position alone.
      std::sort(expected.begin(), expected.end());
      const std::vector<statistics::StatisticsLine> got = statistics::statisticsLines(db(), kind, from, to);
      ASSERT_EQ(got.size(), expected.size());
      compared += got.size();
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].code, expected[i].first);
        EXPECT_EQ(got[i].listed, listed[expected[i].second]) << expected[i].second;
      }
    }
  EXPECT_GT(compared, 100u);
}

TEST_F(Equivalence, TheStockPerRoom) {
  // The last cut-off lies before every line's date, so it must give no rows at all.
  for (const Date& cutoff : {Date{2024, 2, 15}, Date{2024, 4, 28}, Date{2023, 12, 31}}) {
    // Per room in key order, the materials of its rows, each summed row by row.
    struct Row {
      long long room;
      std::string code;
      Decimal stock;
      std::string total;
    };
    std::vector<Row> expected;
    for (const long long room : rooms_) {
      if (!roomName(Value(room))) continue;
      std::map<std::string, Decimal> stocks;
      for (const Stored& s : stored_) {
        const bool sends = !s.room.isNull() && s.room.toInt64() == room;
        const bool receives = !s.dest.isNull() && s.dest.toInt64() == room;
        if (!s.finance || !(s.date <= cutoff) || !(sends || receives)) continue;
        // The look-up creates the entry even when no branch below changes it. An application or a
        // transfer without destination therefore lists its material, possibly with a stock of
        // zero.
        Decimal& stock = stocks[s.code];
        const Decimal n = Decimal::readOrZero(s.number);
        if (s.kind == "1") stock += n;
        if (s.kind == "0") stock -= n;
        // A transfer counts only between two different known rooms: 5 from the first to the second
        // gives -5 there and +5 here. The other room need not exist any more, as only the keys are
        // compared.
        if (s.kind == "3" && !s.room.isNull() && !s.dest.isNull() && s.room.toInt64() != s.dest.toInt64()) {
          if (sends) stock -= n;
          if (receives) stock += n;
        }
      }
      for (const auto& [code, stock] : stocks) {
        // The total belongs to the material, not the room, so it repeats in each room that lists
        // the code. It is empty when only transfers or applications brought the material in.
        const std::optional<Value> total = newest(code, cutoff);
        expected.push_back({room, code, stock, total ? plainText(*total) : ""});
      }
    }
    const std::vector<statistics::RoomStock> got = statistics::roomStocks(db(), cutoff);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(cutoff.year == 2023 || got.size() > 20u) << got.size();
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].room, expected[i].room);
      EXPECT_EQ(got[i].code, expected[i].code);
      EXPECT_EQ(got[i].stock, expected[i].stock) << got[i].code;
      EXPECT_EQ(plainText(got[i].totalStock), expected[i].total) << got[i].code;
    }
  }
}

TEST_F(Equivalence, TheStockAlert) {
  std::vector<std::string> all;
  for (const db::Row& r : query("SELECT CS_Number FROM CS_Material ORDER BY CS_Number")) all.push_back(r[0].toText());
  std::size_t listed = 0;
  for (const long long perPage : {1, 3, 9}) {
    for (long long offset = 0; offset < static_cast<long long>(all.size()); offset += perPage) {
      std::vector<std::string> expected;
      // The offset counts materials, not alerts, and the page fills until it has perPage alerts.
      // With alerts at positions 0, 2 and 5 and three per page, offset 0 gives all three and
      // offset 3 gives position 5 again.
      for (std::size_t i = static_cast<std::size_t>(offset); i < all.size() && expected.size() < std::size_t(perPage);
           ++i) {
        const db::Recordset m = query("SELECT MaxNumber, MiniNumber FROM CS_Material WHERE CS_Number = ?", {all[i]});
        // A material without a checked receipt or issue, or with a null balance, counts as zero
        // stock and so falls below a lower bound of 5.
        const Decimal stock = Decimal::readOrZero(newest(all[i], std::nullopt).value_or(Value(0)));
        const std::optional<Decimal> max = Decimal::read(m["MaxNumber"]), min = Decimal::read(m["MiniNumber"]);
        // Stock equal to a bound raises no alert, and a bound without a value sets no limit.
        if ((min && stock < *min) || (max && stock > *max)) expected.push_back(all[i]);
      }
      std::vector<std::string> got;
      for (const statistics::AlertMaterial& a : statistics::alertMaterials(db(), offset, perPage)) got.push_back(a.code.toText());
      EXPECT_EQ(got, expected) << perPage << "@" << offset;
      listed += got.size();
    }
  }
  EXPECT_GT(listed, 10u);
}

}  // namespace
}  // namespace lumora::materials
