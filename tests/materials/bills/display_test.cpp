// The bill display by source and kind: title, number, rooms with their
// keepers, the lines and sign-off, the buttons of each mode, and a bill
// that has no lines.
#include "tests/materials/bills/bill_fixture.h"

#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::StoredLine;
using testkit::PrintTo;

// Requests the bill display with GET and looks for pieces of markup in the body. SetUp adds the
// user "keeper", whose name the page prints beside the room, and signs in a reader; tests that
// need other rights sign in again. Bills are seeded straight into the table with line(), then
// show() fetches them by kind, number and source. DisplaySources builds on the same SetUp and
// show() to view one stored bill under several sources.
class Display : public testing::BillTest {
 protected:
  void SetUp() override {
    BillTest::SetUp();
    addUser("keeper", "p", "1", "", 1, "库管");
    signIn("reader", {"CHKFIN09"});
  }
  // Returns the body alone, so a redirect or a refusal appears to the caller as missing text or an
  // empty string.
  std::string show(const std::string& target, const std::string& order, const std::string& source = "display") {
    return get("/material/MaterialOrderDis.asp", {{"OrderCode", order}, {"target", target}, {"source", source}}).body;
  }
};

struct SourceCase {
  std::string name, source;
  std::vector<std::string> shown, hidden;
};

class DisplaySources : public Display, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(DisplaySources, EachSourceItsControls) {
  const SourceCase& c = GetParam();
  // One user holds the rights for all the sources tested, so differences between the cases come
  // from the source alone.
  signIn("all", {"CHKFIN01", "CHKFIN05"});
  line({"0101001", "1", "12", 2, 1250.5});
  const std::string body = show("in", "12", c.source);
  for (const std::string& s : c.shown) EXPECT_THAT(body, HasSubstr(s)) << s;
  for (const std::string& s : c.hidden) EXPECT_THAT(body, Not(HasSubstr(s))) << s;
}

// All cases view stock-in bill 12 with an amount of 1250.5, yet "Entry" expects a total of 0
// because it offers a new bill. "Check" puts the signed-in user "all" into financeman. Source
// names are case-sensitive: "Display" with a capital leaves the year editable, where "display"
// makes it read-only.
INSTANTIATE_TEST_SUITE_P(
    Bills, DisplaySources,
    ::testing::Values(
        SourceCase{"Display", "display",
                   {"id=\"C\"", "id=\"C1\"", "readonly class=\"txnone\" id=\"year\"", "库房:总库房"},
                   {"[ 提交 ]", "[ 审核 ]", "btnNew"}},
        SourceCase{"Check", "lookthrough", {"value=\"[ 审核 ]\"", "class=\"txman\" id=\"financeman\" name=\"financeman\" value=\"all\"", "现库房:"},
                   {"id=\"C1\""}},
        SourceCase{"Entry", "WZCRK", {"value=\"[ 提交 ]\"", "name=\"btnNew1\"", "class=\"tx\" id=\"year\"",
                                      "name=\"OrderTotalMoney\" value=\"0\"", "class=\"txman\" id=\"DispatchBill\""},
                   {"id=\"C1\""}},
        SourceCase{"Finished", "CRKFinish", {"value=\"[ 填加 ]\"", "MaterialInOrOutS3.asp?Target=in&amp;TitleBar="}, {"[ 提交 ]"}},
        SourceCase{"CapitalIsNoMode", "Display", {"class=\"tx\" id=\"year\""}, {"id=\"C1\"", "[ 审核 ]"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Display, StockInBill) {
  line({"0101001", "1", "12", 2, 1250.5});
  // The reason holds tags and double quotes; unescaped, the first quote would end the value
  // attribute it is printed in.
  exec("UPDATE CS_MaterialVar SET OutReason = '<b>\"备\"</b>'");
  const std::string body = show("in", "12");
  EXPECT_THAT(body, HasSubstr("<title>入 库 单</title>"));
  EXPECT_THAT(body, HasSubstr("NO.</font><font color=\"green\">R12</font>"));
  EXPECT_THAT(body, HasSubstr("库房:总库房 &nbsp&nbsp   保管:库管[keeper]"));
  EXPECT_THAT(body, Not(HasSubstr("成本价")));
  EXPECT_THAT(body, HasSubstr("<td nowrap>备注</td></tr>"));
  // The stored 1250.5 is shown with grouping and two decimals, as "1,250.50".
  EXPECT_THAT(body, HasSubstr("id=\"TotalMoney1\" name=\"TotalMoney1\" value=\"1,250.50\" size=\"10\""));
  EXPECT_THAT(body, HasSubstr("value=\"&lt;b&gt;&quot;备&quot;&lt;/b&gt;\""));
  // Two dates share the page and must not be mixed up: year shows 2024 while yearhs shows 2026.
  EXPECT_THAT(body, HasSubstr("name=\"year\" value=\"2024\""));
  EXPECT_THAT(body, HasSubstr("name=\"yearhs\" value=\"2026\""));
}

TEST_F(Display, StockOutAndTransferBills) {
  line({"0101001", "0", "7", 1, 1});
  // The letter before the number follows the kind: R for stock-in, C for stock-out and Z for
  // transfer.
  const std::string out = show("out", "7");
  EXPECT_THAT(out, HasSubstr("出 库 单"));
  EXPECT_THAT(out, HasSubstr("C7"));
  EXPECT_THAT(out, HasSubstr("<td nowrap>成本价</td>"));
  EXPECT_THAT(out, HasSubstr("<td nowrap>用途/原因</td>"));
  const long long t = line({"0101001", "3", "3", 1, 1});
  // A transfer names two rooms. The one in DestRoom is printed under 原库房, the bill's own room
  // under 现库房.
  exec("UPDATE CS_MaterialVar SET DestRoom = ? WHERE CSID = ?", {otherRoom_, t});
  // No user "gone" was added, so the page falls back to the bare stored value instead of the
  // name[id] form it prints for "keeper".
  exec("UPDATE CS_MaterialRoom SET HandleMan = 'gone' WHERE CSID = ?", {otherRoom_});
  const std::string transfer = show("trans", "3");
  EXPECT_THAT(transfer, HasSubstr("转 库 单"));
  EXPECT_THAT(transfer, HasSubstr("Z3"));
  EXPECT_THAT(transfer, HasSubstr("现库房:总库房"));
  EXPECT_THAT(transfer, HasSubstr("原库房:分库房 &nbsp&nbsp 原保管:gone"));
  EXPECT_THAT(show("trans", "3", "lookthrough"), Not(HasSubstr("原库房")));
}

TEST_F(Display, ABillWithoutLinesAndRequestsWithoutOne) {
  // A number without lines still gives a full page: heading R99, total 0.00 and no CSID fields.
  const std::string none = show("in", "99");
  EXPECT_THAT(none, HasSubstr("R99"));
  EXPECT_EQ(testkit::Reply{}.body, "");
  EXPECT_THAT(none, HasSubstr("name=\"OrderTotalMoney\" value=\"0.00\""));
  EXPECT_THAT(none, Not(HasSubstr("name=\"CSID")));
  // Without an OrderCode there is nothing to show, so the request is sent on to the list of
  // unchecked bills.
  EXPECT_EQ(get("/material/MaterialOrderDis.asp", {{"target", "in"}}).location,
            "FinanceMaterialNotCheck.asp?titlebar=" + urlEncode("未审核单据"));
  const std::string wrong = show("x", "12");
  EXPECT_THAT(wrong, HasSubstr(" Error "));
  // An unknown kind has to be caught before the page begins, or the error would follow half a
  // bill.
  EXPECT_THAT(wrong, Not(HasSubstr("<body")));
}

TEST_F(Display, NeedsARightThatOpensBills) {
  line({"0101001", "1", "12", 2, 5});
  signIn("stock", {"CHKFIN04"});
  // A user without a fitting right gets an empty body, not an error text.
  EXPECT_EQ(show("in", "12"), "");
  // "sa" is signed in with no rights listed and still sees the bill.
  signIn("sa");
  EXPECT_THAT(show("in", "12"), HasSubstr("R12"));
}

}  // namespace
}  // namespace lumora::materials
