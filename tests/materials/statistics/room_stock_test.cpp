// The stock per store room: which rooms and materials it lists, each
// room's stock with transfers by side, the material's total stock, the
// cut-off and the caption.
#include "tests/materials/report_fixture.h"

namespace lumora::materials {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Line;
using testing::rows;

class RoomStock : public testing::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    firstClass("01", "办公用品");
    secondClass("0101", "纸张");
    material("0101001", "复印纸");
    material("0101002", "便签");
    a_ = room("甲库");
    b_ = room("乙库");
    c_ = room("丙库");
  }
  long long at(const std::string& kind, Value from, Value to, Value number, const std::string& code = "0101001",
               const Date& date = {2024, 3, 7}, Value spare = Value::null(), const std::string& finance = "会计") {
    Line l;
    l.kind = kind;
    l.room = from;
    l.dest = to;
    l.number = number;
    l.code = code;
    l.date = date;
    l.spareNumber = spare;
    l.finance = finance;
    l.checked = Date{date.year, date.month, date.day, 9, 0, 0};
    return line(l);
  }
  std::string report(const std::string& year = "2024", const std::string& month = "3", const std::string& day = "31") {
    return post("/material/MaterialStockTJ.asp", {{"year", year}, {"month", month}, {"day", day}}).body;
  }
  // The table's rows after its header, each as its cells.
  std::vector<std::vector<std::string>> stock(const std::string& body) {
    auto all = rows(body);
    return {all.begin() + 1, all.end()};
  }
  long long a_ = 0, b_ = 0, c_ = 0;
};

TEST_F(RoomStock, EachRoomsStockAndTheTotal) {
  at("1", a_, Value::null(), 20, "0101001", {2024, 3, 1}, 20);
  at("0", a_, Value::null(), 3, "0101001", {2024, 3, 2}, 17);
  at("3", a_, b_, 5);                        // moves 5 from 甲库 to 乙库
  at("3", a_, a_, 4);                        // within one room: lists, changes nothing
  at("3", b_, Value::null(), 6);             // no destination: lists, changes nothing
  at("0", b_, Value::null(), 1, "0101002", {2024, 3, 3}, -1);  // more issued than received
  at("5", b_, Value::null(), 9, "0101002");  // an application lists, counts nothing
  at("1", a_, Value::null(), 50, "0101001", {2024, 3, 7}, 99, "");  // unchecked
  at("1", a_, Value::null(), 50, "0101001", {2024, 4, 1}, 67);      // after the cut-off
  const std::string body = report();
  const auto r = stock(body);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_THAT(r[0], ElementsAre("甲库", "复印纸", "12", "17"));
  EXPECT_THAT(r[1], ElementsAre("乙库", "复印纸", "5", "17"));
  EXPECT_THAT(r[2], ElementsAre("便签", "-1", "-1"));
  EXPECT_THAT(body, HasSubstr("<td rowspan=\"2\">乙库</td>"));
  EXPECT_THAT(body, Not(HasSubstr("丙库")));
  EXPECT_THAT(body, HasSubstr("<b>统计截止时间：</b> 2024 年 3 月 31 日 <br><br>"));
  EXPECT_THAT(body, HasSubstr("id=\"CustomerInfo\" name=\"CustomerInfo\""));
  EXPECT_THAT(body, HasSubstr("hideWhilePrinting([\"C\", \"TrFooter\", \"TrHeader\", \"TrLeftBar\"]);"));
  EXPECT_THAT(body, HasSubstr("<div align=\"center\"><a id=\"C\" name=\"C\""));
}

TEST_F(RoomStock, TheTotalIsTheNewestCheckedReceiptOrIssue) {
  at("1", a_, Value::null(), 10, "0101001", {2024, 3, 1}, 10);
  // A checked transfer later on carries no balance: the total stays 10.
  at("3", a_, b_, 4, "0101001", {2024, 3, 5});
  const auto r = stock(report());
  ASSERT_EQ(r.size(), 2u);
  EXPECT_THAT(r[0], ElementsAre("甲库", "复印纸", "6", "10"));
  EXPECT_THAT(r[1], ElementsAre("乙库", "复印纸", "4", "10"));
  // The cut-off before the receipt's day leaves the transfer out too.
  EXPECT_THAT(stock(report("2024", "2", "29")), ElementsAre());
}

// Two checks in one second, the line with the higher key checked first:
// the total is the balance of the line checked last that the cut-off
// takes in.
TEST_F(RoomStock, TheTotalFollowsTheCheckOrder) {
  auto checked = [&](Value spare, long long seq, const Date& date) {
    Line l;
    l.room = a_;
    l.number = 1;
    l.date = date;
    l.checked = Date{2024, 3, 9, 9, 0, 0};
    l.spareNumber = spare;
    l.seq = seq;
    line(l);
  };
  checked(8, 2, {2024, 3, 5});
  checked(7, 1, {2024, 3, 5});
  checked(9, 3, {2024, 4, 2});  // checked last, dated after the cut-off
  EXPECT_THAT(stock(report()), ElementsAre(ElementsAre("甲库", "复印纸", "2", "8")));
}

TEST_F(RoomStock, AGoneMaterialIsShownByItsCode) {
  at("1", a_, Value::null(), 2, "0101002", {2024, 3, 1}, 2);
  exec("DELETE FROM CS_Material WHERE CS_Number = '0101002'");
  EXPECT_THAT(stock(report()), ElementsAre(ElementsAre("甲库", "0101002", "2", "2")));
}

TEST_F(RoomStock, TheCaptionAsTypedAndAGet) {
  at("1", a_, Value::null(), 2, "0101001", {2024, 3, 1}, 2);
  const std::string body = get("/material/MaterialStockTJ.asp", {{"year", "2024"}, {"month", "03"}, {"day", "7"}}).body;
  EXPECT_THAT(body, HasSubstr("<b>统计截止时间：</b> 2024 年 03 月 7 日 <br><br>"));
  EXPECT_THAT(stock(body), ElementsAre(ElementsAre("甲库", "复印纸", "2", "2")));
  EXPECT_THAT(get("/material/MaterialStockTJ.asp", {{"year", "<b>"}, {"month", "3"}, {"day", "7"}}).body,
              Not(HasSubstr("<b>统计截止时间：</b> <b>")));
}

TEST_F(RoomStock, ABadCutOffIsReportedAfterTheHead) {
  for (const auto& [year, month, day] : {std::tuple{"2024", "2", "30"}, std::tuple{"2024", "13", "5"},
                                          std::tuple{"24", "3", "7"}, std::tuple{"", "", ""}}) {
    const std::string body = report(year, month, day);
    EXPECT_THAT(body, HasSubstr("<body>\n Error Type mismatch")) << year << "/" << month << "/" << day;
    EXPECT_THAT(body, HasSubstr("PQMatmaterialstoc2.I_init"));
    EXPECT_THAT(body, Not(HasSubstr("物资库存情况统计表")));
  }
}

TEST_F(RoomStock, NoRoomsNoTable) {
  exec("DELETE FROM CS_MaterialRoom");
  const std::string body = report();
  EXPECT_THAT(body, HasSubstr("<br><font color=\"green\">没有库房。</font>"));
  EXPECT_THAT(body, Not(HasSubstr("CustomerInfo")));
  EXPECT_THAT(body, Not(HasSubstr("id=\"C\"")));
}

TEST_F(RoomStock, RoomsWithoutLinesGiveTheHeaderAlone) {
  const std::string body = report();
  EXPECT_THAT(stock(body), ElementsAre());
  EXPECT_THAT(body, HasSubstr("<td align=\"center\" nowrap>库房名称</td>"));
  EXPECT_THAT(body, HasSubstr("id=\"C\""));
}

}  // namespace
}  // namespace lumora::materials
