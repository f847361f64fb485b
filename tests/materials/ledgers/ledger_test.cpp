// The stock-goods ledger: the opening row worked out from the first line,
// the lines with their stamped balances, the totals, the rooms, the period
// and the requests it refuses.
#include "tests/materials/report_fixture.h"

#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Line;
using testing::period;
using testing::rows;
using testing::with;
using testkit::PrintTo;

// Checks the ledger of one material over a period. The tests store lines that carry their own
// balance after the movement, post the request and compare the table: an opening row worked back
// from the first line, the lines in the order of their checking, and a closing row of sums. An
// issue is valued at the unit price of the balance before it, so the result depends on the order
// of the lines. Tests with several lines set their check times or sequence numbers for that
// reason.
constexpr Date kFrom{2024, 3, 1}, kTo{2024, 3, 31};

class Ledger : public testing::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    firstClass("01", "办公用品");
    secondClass("0101", "纸张");
    material("0101001", "复印纸", 200, 20);
    roomA_ = room("总库房");
    roomB_ = room("分库房");
  }
  // Posts the period and the material's code, and returns the page as text. Refused requests give
  // an empty body or an error text, so their tests read this directly and don't go through
  // lines().
  std::string ledger(const Date& from = kFrom, const Date& to = kTo, const std::string& code = "0101001") {
    return post("/material/FinanceMaterialAccount3.asp", with(period(from, to), {{"CS_Number1", code}})).body;
  }
  // The ledger's rows after its two heading rows.
  std::vector<std::vector<std::string>> lines(const std::string& body) {
    auto all = rows(body);
    return {all.begin() + 4, all.end()};  // the header table's two rows, the two heading rows
  }
  long long roomA_ = 0, roomB_ = 0;
};

// The opening row from the first line: its quantity, unit price and amount.
struct OpeningCase {
  const char* name;
  Line first;
  std::vector<std::string> opening;
};

// The last two values are the balance after the line, in quantity and in money. The kind is left
// at the default, which is a receipt.
Line receipt(Value number, Value total, Value spareNumber, Value spareMoney) {
  Line l;
  l.number = number;
  l.total = total;
  l.spareNumber = spareNumber;
  l.spareMoney = spareMoney;
  return l;
}
// Differs from a receipt in its kind alone; the quantity is still positive, and the balance given
// is the one after the goods have left.
Line issue(Value number, Value total, Value spareNumber, Value spareMoney) {
  Line l = receipt(number, total, spareNumber, spareMoney);
  l.kind = "0";
  return l;
}

// The movement is undone to find the opening. The receipt gives 30 - 10 = 20 and 300 - 100 = 200,
// hence a price of 10.00; the issue adds instead, 15 + 5 and 150 + 50. Without a balance quantity
// the opening has neither quantity nor price, and its amount is 0.00. A zero quantity shows a
// dash, as there is nothing to divide by. In the last case 80.25 / 2 = 40.125 is rounded to 40.13.
const OpeningCase kOpenings[] = {
    {"ReceiptAfterAStock", receipt(10, 100, 30, 300), {"20", "10.00", "200.00"}},
    {"ReceiptWithoutBalance", receipt(10, 100, Value::null(), 300), {"", "-", "0.00"}},
    {"Issue", issue(5, 50, 15, 150), {"20", "10.00", "200.00"}},
    {"VeryFirstReceipt", receipt(10, 100, 10, 100), {"0", "-", "0.00"}},
    {"DecimalsKept", receipt(1, 20.25, 3, 100.5), {"2", "40.13", "80.25"}},
};

class Openings : public Ledger, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(Openings, FromTheFirstLine) {
  // The line is copied so that it can be given a room, whose key wasn't known when the table was
  // built.
  Line l = GetParam().first;
  l.room = roomA_;
  line(l);
  const auto r = lines(ledger());
  // The opening row, the line itself and the totals.
  ASSERT_GE(r.size(), 3u);
  ASSERT_EQ(r[0].size(), 12u);
  EXPECT_EQ(r[0][0], "期初");
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(r[0][i], "") << i;
  EXPECT_EQ(std::vector<std::string>(r[0].begin() + 9, r[0].end()), GetParam().opening);
}

INSTANTIATE_TEST_SUITE_P(Cases, Openings, ::testing::ValuesIn(kOpenings),
                         [](const auto& info) { return std::string(info.param.name); });

// The receipt leaves 10 pieces worth 250, so the issue of 4 is shown at 25.00 each and 100.00 in
// all, although it was booked at 120. Its stamped balance of 6 pieces and 130 gives a new unit
// price of 21.67. The totals keep the booked sum of 120.00 and end with the last balance.
TEST_F(Ledger, LinesWithTheirBalancesAndTheTotals) {
  Line in = receipt(10, 250, 10, 250);
  in.room = roomA_;
  in.order = "17";
  in.price = 25;
  line(in);
  Line out = issue(4, 120, 6, 130);  // booked at 30 while the balance stood at 25
  out.room = roomB_;
  out.order = "3";
  out.price = 30;
  out.checked = Date{2024, 3, 8, 9, 0, 0};
  out.date = Date{2024, 3, 8};
  line(out);
  const std::string body = ledger();
  const auto r = lines(body);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_THAT(r[1], ElementsAre("2024-3-7", "R17", "总库房", "10", "25", "250", "", "", "", "10", "25.00", "250"));
  EXPECT_THAT(r[2], ElementsAre("2024-3-8", "C3", "分库房", "", "", "", "4", "25.00", "100.00", "6", "21.67", "130"));
  EXPECT_THAT(r[3], ElementsAre("合计", "", "", "10", "", "250.00", "4", "", "120.00", "6", "", "130.00"));
  // The four sums stand without the cells' spaces.
  EXPECT_THAT(body, HasSubstr("<td align=\"center\" nowrap>10</td><td align=\"center\" nowrap>&nbsp;&nbsp;&nbsp;&nbsp;"
                              "</td><td align=\"center\" nowrap>250.00</td>"));
  EXPECT_THAT(body, HasSubstr("MaterialOrderDis.asp?OrderCode=17\\x26target=in\\x26source=display"));
  EXPECT_THAT(body, HasSubstr("MaterialOrderDis.asp?OrderCode=3\\x26target=out\\x26source=display"));
  EXPECT_THAT(body, HasSubstr("最高存量：200<br><br>最低存量：20"));
  EXPECT_THAT(body, HasSubstr("编号：0101001&nbsp;&nbsp;规格：A4"));
  EXPECT_THAT(body, HasSubstr("单位：箱&nbsp;&nbsp;品名：复印纸"));
  EXPECT_THAT(body, HasSubstr("2024 年 3 月 1 日 --- 2024 年 3 月 31 日 "));
  EXPECT_THAT(body, HasSubstr("id=\"C\" name=\"C\""));
  EXPECT_THAT(body, HasSubstr("hideWhilePrinting([\"C\", \"TrFooter\", \"TrLeftBar\", \"TrHeader\"]);"));
}

// The second line empties the stock, so its balance has no unit price to work out and shows 0. The
// next issue takes that zero as its price and amount. Its own balance of -2 pieces and -20 gives
// 10.00 again, since both signs cancel.
TEST_F(Ledger, AZeroBalanceValuesTheNextIssueAtZero) {
  line(receipt(10, 100, 10, 100));
  Line empty = issue(10, 100, 0, 0);
  // The check times rise from line to line, because the price of an issue comes from the line
  // listed before it.
  empty.checked = Date{2024, 3, 7, 10, 0, 0};
  line(empty);
  Line next = issue(2, 20, -2, -20);
  next.checked = Date{2024, 3, 7, 11, 0, 0};
  line(next);
  const auto r = lines(ledger());
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[2][10], "0");
  EXPECT_EQ(r[3][7], "0.00");
  EXPECT_EQ(r[3][8], "0.00");
  EXPECT_EQ(r[3][10], "10.00");
}

// A line without a room and a line whose room was deleted both stay in the ledger with a dash. The
// store-room flow differs: it drops a transfer whose room is gone.
TEST_F(Ledger, RoomsByNameOrADash) {
  Line a = receipt(1, 1, 1, 1);
  a.room = roomA_;
  line(a);
  Line none = receipt(1, 1, 2, 2);
  none.checked = Date{2024, 3, 7, 10, 0, 0};
  line(none);
  const long long gone = room("旧库房");
  Line old = receipt(1, 1, 3, 3);
  old.room = gone;
  old.checked = Date{2024, 3, 7, 11, 0, 0};
  line(old);
  exec("DELETE FROM CS_MaterialRoom WHERE CSID = ?", {gone});
  const auto r = lines(ledger());
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[1][2], "总库房");
  EXPECT_EQ(r[2][2], "-");
  EXPECT_EQ(r[3][2], "-");
}

TEST_F(Ledger, OnlyCheckedReceiptsAndIssuesOfThePeriodInCheckOrder) {
  auto at = [&](const Date& d, const std::string& order, const std::string& kind = "1",
                const std::string& finance = "会计", const Value& seq = Value::null()) {
    Line l = receipt(1, 1, 1, 1);
    l.date = d;
    l.order = order;
    l.kind = kind;
    l.finance = finance;
    // All lines share one check time, so their order rests on the sequence number alone: bill 8
    // has 1, bill 2 has 2 and bill 1 has 3. The time lies after the period, which shows that the
    // period is compared with the bill's date and not with the check.
    l.checked = Date{2024, 4, 1, 9, 0, 0};
    l.seq = seq;
    line(l);
  };
  at({2024, 3, 1}, "1", "1", "会计", 3);             // on the first day
  at({2024, 3, 31}, "2", "1", "会计", 2);            // on the last day, checked before it in the same second
  at({2024, 2, 29}, "3");                            // before
  at({2024, 4, 1}, "4");                             // after
  at({2024, 3, 5}, "5", "1", "");                    // unchecked
  at({2024, 3, 5}, "6", "3");                        // a transfer
  at({2024, 3, 5}, "7", "5");                        // an application
  at({2024, 3, 6}, "8", "0", "会计", 1);             // checked first
  const auto r = lines(ledger());
  // The opening row, three lines and the totals.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[1][1], "C8");
  EXPECT_EQ(r[2][1], "R2");
  EXPECT_EQ(r[3][1], "R1");
}

TEST_F(Ledger, APeriodWithoutLinesGivesTheZeroTotals) {
  const auto r = lines(ledger());
  // Without a first line there is nothing to work an opening from, so the totals stand alone.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_THAT(r[0], ElementsAre("合计", "", "", "0", "", "0.00", "0", "", "0.00", "0", "", "0.00"));
  // A start after the end selects nothing.
  line(receipt(1, 1, 1, 1));
  EXPECT_EQ(lines(ledger(kTo, kFrom)).size(), 1u);
}

TEST_F(Ledger, RefusedRequests) {
  // With a valid line stored, an empty answer below can only come from the code in the request.
  line(receipt(1, 1, 1, 1));
  EXPECT_EQ(ledger(kFrom, kTo, "0109999"), "");
  EXPECT_EQ(ledger(kFrom, kTo, ""), "");
  const std::string bad =
      post("/material/FinanceMaterialAccount3.asp",
           {{"year1", "2024"}, {"month1", "13"}, {"day1", "5"}, {"year2", "2024"}, {"month2", "3"}, {"day2", "31"},
            {"CS_Number1", "0101001"}})
          .body;
  // Month 13 makes the date invalid, and the error comes before any of the page is written.
  EXPECT_THAT(bad, ::testing::StartsWith(" Error Type mismatch"));
  EXPECT_THAT(bad, HasSubstr("PQMatfinancemater2.I_init"));
  EXPECT_THAT(bad, Not(HasSubstr("<html>")));
}

TEST_F(Ledger, TheMaterialCodeIsWrittenBackEncoded) {
  // The code is changed in the table itself and then asked for in its raw form, so the lookup must
  // use it as it is and only the output may encode it.
  exec("UPDATE CS_Material SET CS_Number = '<b>01' WHERE CS_Number = '0101001'");
  const std::string body = ledger(kFrom, kTo, "<b>01");
  EXPECT_THAT(body, HasSubstr("编号：&lt;b&gt;01"));
}

}  // namespace
}  // namespace lumora::materials
