// A material's newest checked line and the picker's cost price from it.
#include <gmock/gmock.h>

#include "materials/balances.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"
#include "tests/materials/check_place.h"

namespace lumora::materials {
namespace {

using testkit::PrintTo;

class Balances : public testkit::PageTest {
 protected:
  void line(const std::string& code, const std::string& kind, const std::string& finance, const Value& checked,
            double number, double money, const Value& seq = Value::null()) {
    exec("INSERT INTO CS_MaterialVar (CS_Number, OrderCode, OutOrIn, FinanceMan, HSDate, SpareNumber, SpareMoney,"
         " CheckSeq) VALUES (?, '1', ?, ?, ?, ?, ?, ?)",
         {code, kind, finance, checked, number, money, testing::checkPlace(db(), code, kind, finance, seq)});
  }
  std::string cost(const std::string& code) { return costPrice(newestBalance(db(), code)); }
};

TEST_F(Balances, NewestCheckedStockLineInCheckOrder) {
  // Entered later but checked earlier: the check order decides, not the key.
  line("0101001", "1", "会计", Date{2026, 1, 2, 9, 0, 0}, 4, 40, 2);
  line("0101001", "1", "会计", Date{2026, 1, 2, 9, 0, 0}, 99, 990, 1);
  // A clock set back between two checks: the check order, not the time.
  line("0101002", "1", "会计", Date{2026, 1, 3, 9, 0, 0}, 1, 10, 1);
  line("0101002", "0", "会计", Date{2026, 1, 3, 8, 0, 0}, 2, 30, 2);
  // Transfers, unchecked lines and blank accountants do not count.
  line("0101001", "3", "会计", Date{2026, 1, 5, 9, 0, 0}, 7, 7);
  line("0101001", "1", "", Value::null(), 8, 8);
  line("0101001", "1", "   ", Date{2026, 1, 6, 9, 0, 0}, 9, 9);
  const auto all = newestBalances(db(), {"0101001", "0101002", "0101003"});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all.at("0101001").number.plain(), "4");
  EXPECT_EQ(all.at("0101001").money.plain(), "40");
  EXPECT_EQ(all.at("0101001").seq, 2);
  EXPECT_EQ(all.at("0101002").number.plain(), "2");
  EXPECT_FALSE(newestBalance(db(), "0101003").has_value());
}

struct CostCase {
  std::string name;
  double number, money;
  std::string cost;
};

TEST_F(Balances, CostPriceIsExactAndWithoutSign) {
  const CostCase cases[] = {
      {"Exact", 4, 10.5, "2.625"},
      {"Negative", -6, -70, "11.6667"},
      {"NoQuantity", 0, 10, "0"},
      {"NoAmount", 5, 0, "0"},
  };
  for (const CostCase& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM CS_MaterialVar");
    line("0101001", "1", "会计", Date{2026, 1, 2, 9, 0, 0}, c.number, c.money);
    EXPECT_EQ(cost("0101001"), c.cost);
  }
  EXPECT_EQ(cost("0909009"), "0");
}

}  // namespace
}  // namespace lumora::materials
