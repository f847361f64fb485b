// The in and out statistics: the variant StockType chooses, the line rows
// with their cost and gross profit, and the "小计", "合计" and "总计" rows.
#include "tests/materials/report_fixture.h"

#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Line;
using testing::period;
using testing::rawRows;
using testing::rows;
using testing::with;
using testkit::PrintTo;

// Both days belong to the period. The fixture's default line date, 2024-3-7, falls inside it, so
// lines written without a date show up.
constexpr Date kFrom{2024, 3, 1}, kTo{2024, 3, 31};

class InAndOut : public testing::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    firstClass("01", "办公用品");
    secondClass("0101", "纸张");
    secondClass("0102", "笔");
    material("0101001", "复印纸");
    material("0101002", "便签");
    material("0102001", "中性笔");
    room_ = room("总库房");
  }
  // Writes a checked line on the default date. Despite the name, kind "1" makes it a receipt. The
  // total is stored as given and not worked out from number and price.
  void issue(const std::string& code, const std::string& order, Value number, Value price, Value cost, Value total,
             const std::string& kind = "0") {
    Line l;
    l.code = code;
    l.kind = kind;
    l.order = order;
    l.room = room_;
    l.number = number;
    l.price = price;
    l.cost = cost;
    l.total = total;
    line(l);
  }
  std::string report(const testkit::Fields& type, const Date& from = kFrom, const Date& to = kTo) {
    // Joins the period's fields with those of the type. An empty type leaves StockType out of the
    // form altogether, which is the "absent" case below.
    return post("/material/MaterialCostTJ.asp", with(period(from, to), type)).body;
  }
  long long room_ = 0;
};

struct VariantCase {
  const char* name;
  testkit::Fields type;
  bool out;
};

// The match is exact and minds the case: only "out" gives the stock-out table, and anything else,
// even no field, falls back to stock-in.
const VariantCase kVariants[] = {
    {"out", {{"StockType", "out"}}, true},
    {"OUT", {{"StockType", "OUT"}}, false},
    {"Out", {{"StockType", "Out"}}, false},
    {"absent", {}, false},
};

class Variants : public InAndOut, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(Variants, OnlyOutGivesTheStockOutTable) {
  // One line of each kind with its own order number, so the first row alone tells which kind was
  // read: C1 for the issue, R2 for the receipt.
  issue("0101001", "1", 1, 5, 4, 5, "0");
  issue("0101001", "2", 1, 7, Value::null(), 7, "1");
  const std::string body = report(GetParam().type);
  const bool out = GetParam().out;
  EXPECT_EQ(body.find("物 资 出 库 情 况 统 计 表") != std::string::npos, out);
  EXPECT_EQ(body.find("物 资 入 库 统 计 表") != std::string::npos, !out);
  EXPECT_EQ(body.find("成本单价（元）") != std::string::npos, out);
  const auto r = rows(body, "TRText");
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0][0], out ? "C1" : "R2");
  EXPECT_THAT(body, HasSubstr(out ? "target=out" : "target=in"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Variants, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InAndOut, CostsAndSumsOfTheStockOutTable) {
  // Cost is number times unit cost, 4 x 2.5 = 10.00, and profit is the stored total less that, 12
  // - 10 = 2.00.
  issue("0101001", "1", 4, 3, 2.5, 12);
  issue("0101001", "2", 2, 5, 3.5, 10);
  // Has no unit cost, to show how the line and the sums treat that.
  issue("0101002", "3", 1, 6, Value::null(), 6);
  issue("0102001", "4", 3, 2, 1, 6);
  const std::string body = report({{"StockType", "out"}});
  const auto r = rows(body, "TRText");
  // Four lines, a "小计" for each of three materials, a "合计" for each of two second classes and one
  // "总计".
  ASSERT_EQ(r.size(), 10u);
  EXPECT_THAT(r[0], ElementsAre("C1", "总库房", "2024-3-7", "办公用品", "纸张", "复印纸", "4", "3", "12.00", "2.50",
                                "10.00", "2.00"));
  EXPECT_THAT(r[1], ElementsAre("C2", "总库房", "2024-3-7", "办公用品", "纸张", "复印纸", "2", "5", "10.00", "3.50",
                                "7.00", "3.00"));
  // Sums the material's two lines: 12 + 10 = 22.00 in total, 10 + 7 = 17.00 in cost, leaving 5.00.
  EXPECT_THAT(r[2], ElementsAre("小计", "-", "-", "-", "-", "-", "6", "-", "22.00", "-", "17.00", "5.00"));
  // Without a unit cost the line shows dashes for cost and profit.
  EXPECT_THAT(r[3], ElementsAre("C3", "总库房", "2024-3-7", "办公用品", "纸张", "便签", "1", "6", "6.00", "-", "-", "-"));
  // In the sums a missing cost counts as zero, so the whole 6.00 becomes profit here although the
  // line itself shows none.
  EXPECT_THAT(r[4], ElementsAre("小计", "-", "-", "-", "-", "-", "1", "-", "6.00", "-", "0.00", "6.00"));
  // Class sums leave the number as a dash and add only money: 22 + 6 = 28.00 less 17.00 gives
  // 11.00.
  EXPECT_THAT(r[5], ElementsAre("合计", "-", "-", "-", "-", "-", "-", "-", "28.00", "-", "17.00", "11.00"));
  EXPECT_THAT(r[6], ElementsAre("C4", "总库房", "2024-3-7", "办公用品", "笔", "中性笔", "3", "2", "6.00", "1.00",
                                "3.00", "3.00"));
  EXPECT_THAT(r[7], ElementsAre("小计", "-", "-", "-", "-", "-", "3", "-", "6.00", "-", "3.00", "3.00"));
  EXPECT_THAT(r[8], ElementsAre("合计", "-", "-", "-", "-", "-", "-", "-", "6.00", "-", "3.00", "3.00"));
  // Adds the two class rows: 28 + 6 = 34.00, 17 + 3 = 20.00, and 14.00 is left.
  EXPECT_THAT(r[9], ElementsAre("总计", "-", "-", "-", "-", "-", "-", "-", "34.00", "-", "20.00", "14.00"));
  // The first "合计" keeps its dashes left, the one after the last material centres them.
  const auto raw = rawRows(body, "TRText");
  EXPECT_THAT(raw[5][0], HasSubstr("<font color=\"green\">合计</font>"));
  EXPECT_THAT(raw[9][0], HasSubstr("<font color=\"red\">总计</font>"));
  EXPECT_THAT(body, HasSubstr("<td nowrap align=\"left\">&nbsp;-&nbsp;</td><td nowrap align=\"left\">&nbsp;-&nbsp;</td>"
                              "<td nowrap align=\"left\">&nbsp;28.00"));
  EXPECT_THAT(body, HasSubstr("<td nowrap align=\"center\">&nbsp;-&nbsp;</td><td nowrap align=\"left\">&nbsp;6.00"));
  EXPECT_THAT(body, HasSubstr(">&nbsp;C1&nbsp;</a></td>"));
}

TEST_F(InAndOut, TheStockInTableHasNoCost) {
  // The line carries a cost of 9 that must not surface: stock-in rows have nine cells, where
  // stock-out rows have twelve.
  issue("0101001", "1", 2, 2.5, 9, 5, "1");
  const auto r = rows(report({{"StockType", "in"}}), "TRText");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_THAT(r[0], ElementsAre("R1", "总库房", "2024-3-7", "办公用品", "纸张", "复印纸", "2", "2.5", "5.00"));
  EXPECT_THAT(r[1], ElementsAre("小计", "-", "-", "-", "-", "-", "2", "-", "5.00"));
  EXPECT_THAT(r[3], ElementsAre("总计", "-", "-", "-", "-", "-", "-", "-", "5.00"));
}

TEST_F(InAndOut, NoLinesGiveTheGrandTotalAlone) {
  issue("0101001", "1", 1, 1, 1, 1);
  // The first period starts after the line's date, the second is the usual one reversed. Both must
  // give zeros rather than an error.
  for (const auto& [from, to] : {std::pair{Date{2024, 4, 1}, Date{2024, 4, 30}}, std::pair{kTo, kFrom}}) {
    const auto r = rows(report({{"StockType", "out"}}, from, to), "TRText");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_THAT(r[0], ElementsAre("总计", "-", "-", "-", "-", "-", "-", "-", "0.00", "-", "0.00", "0.00"));
  }
}

TEST_F(InAndOut, AMaterialWhoseLinesDropOutStillClosesItsClass) {
  issue("0101001", "1", 1, 1, 1, 1);
  // The room must exist while the line is written and goes afterwards, so the line keeps a key
  // that leads nowhere.
  const long long gone = room("旧库");
  Line l;
  l.code = "0102001";
  l.kind = "0";
  l.room = gone;
  l.order = "2";
  line(l);
  exec("DELETE FROM CS_MaterialRoom WHERE CSID = ?", {gone});
  const auto r = rows(report({{"StockType", "out"}}), "TRText");
  // The line of 0101001, its "小计" and "合计", then the "合计" of the second class and the "总计". The
  // material whose only line dropped out gets no "小计" of its own.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[2][0], "合计");
  EXPECT_THAT(r[3], ElementsAre("合计", "-", "-", "-", "-", "-", "-", "-", "0.00", "-", "0.00", "0.00"));
  // Cell 8 is the money total. Only the first line's 1 is in it, so the dropped line adds nothing.
  EXPECT_EQ(r[4][8], "1.00");
}

TEST_F(InAndOut, OnlyCheckedLinesOfThePeriodAndTheKind) {
  issue("0101001", "1", 1, 1, 1, 1);
  Line l;
  l.kind = "0";
  l.room = room_;
  // Orders 2 to 5 must stay out: unchecked, a transfer, an application, and a day past the end.
  // Orders 6 and 7 sit on the last and the first day and must be in.
  for (const auto& [order, kind, finance, date] :
       {std::tuple{"2", "0", "", Date{2024, 3, 5}}, std::tuple{"3", "3", "会计", Date{2024, 3, 5}},
        std::tuple{"4", "5", "会计", Date{2024, 3, 5}}, std::tuple{"5", "0", "会计", Date{2024, 4, 1}},
        std::tuple{"6", "0", "会计", Date{2024, 3, 31}}, std::tuple{"7", "0", "会计", Date{2024, 3, 1}}}) {
    l.order = order;
    l.kind = kind;
    l.finance = finance;
    l.date = date;
    line(l);
  }
  std::vector<std::string> numbers;
  // Only line rows begin with the letter C, so this skips the sum rows.
  for (const auto& r : rows(report({{"StockType", "out"}}), "TRText"))
    if (r[0][0] == 'C') numbers.push_back(r[0]);
  // Order 6, dated the 31st, comes before order 7, dated the 1st: within a material the lines
  // follow their keys and not their dates.
  EXPECT_THAT(numbers, ElementsAre("C1", "C6", "C7"));
}

TEST_F(InAndOut, ABadDateIsTheReportAlone) {
  // 2023 is no leap year, so 29 February can't be made into a date.
  const std::string body = post("/material/MaterialCostTJ.asp",
                                {{"StockType", "out"}, {"year1", "2023"}, {"month1", "2"}, {"day1", "29"},
                                 {"year2", "2024"}, {"month2", "3"}, {"day2", "31"}})
                               .body;
  // The error text opens the body, with no page head before it. The stock per room page differs
  // here and reports a bad date after its head.
  EXPECT_THAT(body, ::testing::StartsWith(" Error Type mismatch"));
  EXPECT_THAT(body, HasSubstr("PQMatmaterialcost2.I_init"));
}

}  // namespace
}  // namespace lumora::materials
