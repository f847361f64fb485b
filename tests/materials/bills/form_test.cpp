// The stock bill form by mode, kind and bill: what is written, editable or
// read-only, which buttons show, and values kept inside their attributes.
#include "tests/materials/bills/bill_fixture.h"

#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::StoredLine;
using testkit::PrintTo;

// Checks the stock bill form by loading it in one mode after another and searching its markup.
// BillForm is driven by a table: each case seeds up to five lines of bill 4, requests the form and
// compares the text shown, the text hidden and the number of line fields. BillFormErrors covers
// what does not fit that table: wrong kinds, too many lines, missing rights and an unknown button.
// Both sign in a clerk with the rights for all modes, and the rights test then replaces that user.
std::size_t occurrences(const std::string& body, std::string_view what) {
  std::size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches count too. An empty
  // search text would match at each position.
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

// One form request with the markup it must and must not contain.
struct FormCase {
  std::string name, source, target;
  int lines;  // lines of the stored bill; -1: no bill asked for
  std::vector<std::string> shown, hidden;
};

class BillForm : public testing::BillTest, public ::testing::WithParamInterface<FormCase> {
 protected:
  void SetUp() override {
    BillTest::SetUp();
    signIn("clerk", {"CHKFIN01", "CHKFIN02", "CHKFIN03", "CHKFIN05"});
  }
};

TEST_P(BillForm, ModeDecidesWhatTheFormOffers) {
  const FormCase& c = GetParam();
  // Only "in" seeds stock-in lines; any other target seeds stock-out, which is also how the form
  // treats a target it does not know.
  const std::string kind = c.target == "in" ? "1" : "0";
  for (int i = 0; i < c.lines; ++i) {
    const long long key = line({"0101001", kind, "4", 2, 5});
    // The reason and the handler carry quotes, angle brackets and an ampersand, so a value printed
    // without escaping would break out of its attribute. FinanceMan is filled only for CRKFinish,
    // which shows a bill already signed off.
    exec("UPDATE CS_MaterialVar SET OutReason = '<\"&>', CostPrice = 2.5, HandleMan = '李\"四', FinanceMan = ?"
         " WHERE CSID = ?",
         {c.source == "CRKFinish" ? "会计" : "", key});
  }
  testkit::Fields q{{"source", c.source}, {"Target", c.target}};
  // With -1 the parameter is left out altogether, which is a different request from asking for
  // bill 4.
  if (c.lines >= 0) q.emplace_back("OrderCode", "4");
  const std::string body = get("/material/MaterialInOrOutS3.asp", q).body;
  for (const std::string& s : c.shown) EXPECT_THAT(body, HasSubstr(s)) << s;
  for (const std::string& s : c.hidden) EXPECT_THAT(body, Not(HasSubstr(s))) << s;
  // Turns -1 into 0 before the cast below; -1 cast to size_t would be a huge count.
  const int filled = std::max(c.lines, 0);
  // The searched names have no closing quote, so they match CSID1, CSID2 and so on. A bill of
  // three lines gives three CSID fields, but CS_Number appears five times because blank lines have
  // that field as well.
  EXPECT_EQ(occurrences(body, "name=\"CSID"), static_cast<std::size_t>(filled));
  EXPECT_EQ(occurrences(body, "name=\"CS_Number"), 5u);
}

const std::string kEmptyHead = "<TD >&nbsp;</TD>";
// Belongs to line five, so finding it shows that the last line is blank and still offers the
// material search.
const std::string kBlankButtons = "class=buttonsShort onclick=\"javascript:openWin('SearchMaterial.asp?i=5')\"";
const std::string kFilledButtons = "name=btnNew1 class=buttons02";

// The correction case totals 15.00, three seeded lines of 5 each. With five lines no blank one is
// left, so no short buttons appear. Mode names are case-sensitive: "Edit" still draws the fields
// but gets none of the buttons. The target "IN" is not "in" either; it gets the stock-out title
// and cost columns, yet keeps the 备注 heading.
INSTANTIATE_TEST_SUITE_P(
    Bills, BillForm,
    ::testing::Values(
        FormCase{"NewStockIn", "WZCRK", "in", -1,
                 {"<title>入 库 单</title>", "不确定", kEmptyHead, kBlankButtons, "<TD nowrap>备注</TD>",
                  "value=\"2026\"", "name=\"month\" value=\"1\"", "name=\"day\" value=\"5\"",
                  "name=\"MaterialMan\" value=\"clerk[clerk]\"", "name=\"OrderTotalMoney\" value=\"0\"",
                  "value=\"[ 提交 ]\"", "<select name=\"StoreRoom\"", "type=\"hidden\" class=\"txnone2\" id=\"CostPrice1\""},
                 {"selected", "[ 更新 ]", "成本单价"}},
        FormCase{"NewStockOut", "WZCRK", "out", -1,
                 {"出 库 单", "<TD nowrap>成本单价</TD><TD nowrap>成本金额</TD><TD nowrap>出库单价</TD><TD nowrap>出库金额</TD>",
                  "<TD nowrap>用途/原因</TD>", "type=\"text\" readonly class=\"txnone2\" id=\"CostPrice1\""},
                 {"<TD nowrap>备注</TD>"}},
        FormCase{"CorrectionOfThree", "edit", "in", 3,
                 {kEmptyHead, kFilledButtons, kBlankButtons, "<option value=\"", " selected>总库房</option>",
                  "class=\"txsl\" id=\"Number1\"", "name=\"OrderTotalMoney\" value=\"15.00\"", "value=\"[ 更新 ]\"",
                  "NO.</font><font color=\"green\">R4</font>", "value=\"&lt;&quot;&amp;&gt;\"",
                  "name=\"HandleMan\" value=\"李&quot;四\""},
                 {"[ 提交 ]", "[ 审核 ]"}},
        FormCase{"FiveLinesLeaveNoBlank", "edit", "out", 5, {"id=\"CSID5\"", "class=\"txnone2\" id=\"CostPrice5\" name=\"CostPrice5\" value=\"2.5\""},
                 {"buttonsShort"}},
        FormCase{"Check", "lookthrough", "out", 2,
                 {"库房:总库房</td>", "class=\"txman\" id=\"financeman\" name=\"financeman\" value=\"clerk[clerk]\"",
                  "name=\"yearhs\" value=\"2024\"", "name=\"monthhs\" value=\"3\"", "value=\"[ 审核 ]\"",
                  "readonly class=\"txnone2\" id=\"Number1\"", "readonly class=\"txmannone\" id=\"HandleMan\""},
                 {kEmptyHead, "btnNew", "<select name=\"StoreRoom\"", "[ 提交 ]"}},
        FormCase{"Finished", "CRKFinish", "in", 1,
                 {"value=\"[ 打印 ]\"", "value=\"[ 填加 ]\"", "readonly class=\"txmannone\" id=\"financeman\" name=\"financeman\" value=\"会计\"",
                  "name=\"yearhs\" value=\"\""},
                 {"btnNew", "[ 审核 ]"}},
        FormCase{"ViewWithoutBill", "Edit", "in", -1,
                 {kEmptyHead, "class=\"txsl\" id=\"Number1\"", "<select name=\"StoreRoom\""},
                 {"btnNew", "[ 提交 ]", "[ 更新 ]", "[ 审核 ]", "[ 打印 ]"}},
        FormCase{"AnyOtherTargetIsStockOut", "WZCRK", "IN", -1, {"出 库 单", "<TD nowrap>成本单价</TD>", "<TD nowrap>备注</TD>"},
                 {"入 库 单"}}),
    [](const auto& info) { return info.param.name; });

// Plain tests that send their own requests; the clerk signed in here can open each mode, so a
// failed load is not a matter of rights.
class BillFormErrors : public testing::BillTest {
 protected:
  void SetUp() override {
    BillTest::SetUp();
    signIn("clerk", {"CHKFIN01", "CHKFIN02", "CHKFIN03", "CHKFIN05"});
  }
};

TEST_F(BillFormErrors, ALoadNeedsInOrOutAndAtMostFiveLines) {
  line({"0101001", "1", "4", 1, 1});
  // The bill exists as stock-in, so what fails here is the kind "trans", and it fails before any
  // form is written.
  const std::string wrongKind = get("/material/MaterialInOrOutS3.asp", {{"source", "edit"}, {"Target", "trans"}, {"OrderCode", "4"}}).body;
  EXPECT_THAT(wrongKind, HasSubstr(" Error "));
  EXPECT_THAT(wrongKind, Not(HasSubstr("<form")));
  // Five more lines join the one seeded above. Six do not fit the form's five places, and the load
  // must report that instead of dropping one.
  for (int i = 0; i < 5; ++i) line({"0101001", "1", "4", 1, 1});
  const std::string six = get("/material/MaterialInOrOutS3.asp", {{"source", "edit"}, {"Target", "in"}, {"OrderCode", "4"}}).body;
  EXPECT_THAT(six, HasSubstr(" Error Subscript out of range"));
}

TEST_F(BillFormErrors, EachModeNeedsItsRight) {
  struct RightCase {
    std::string source, target, right;
  };
  // The last case shows that an empty source needs the same right as entering a stock-in bill, and
  // CRKFinish shares the right of edit.
  const RightCase cases[] = {{"WZCRK", "in", "CHKFIN01"}, {"WZCRK", "out", "CHKFIN02"}, {"edit", "in", "CHKFIN03"},
                             {"lookthrough", "in", "CHKFIN05"}, {"CRKFinish", "in", "CHKFIN03"}, {"", "in", "CHKFIN01"}};
  for (const RightCase& c : cases) {
    SCOPED_TRACE(c.source + "/" + c.target);
    // The same request is sent twice, first by a user with an unrelated right and then by the
    // holder, so only the right can explain the difference.
    signIn("other" + c.right, {"CHKFIN09"});
    EXPECT_EQ(get("/material/MaterialInOrOutS3.asp", {{"source", c.source}, {"Target", c.target}}).body, "");
    signIn("holder" + c.right, {c.right});
    EXPECT_THAT(get("/material/MaterialInOrOutS3.asp", {{"source", c.source}, {"Target", c.target}}).body,
                HasSubstr("<form"));
  }
  // "sa" passes without a listed right, here for the check mode.
  signIn("sa");
  EXPECT_THAT(get("/material/MaterialInOrOutS3.asp", {{"source", "lookthrough"}, {"Target", "in"}}).body, HasSubstr("[ 审核 ]"));
}

TEST_F(BillFormErrors, ASaveWithoutAKnownButtonWritesNoForm) {
  // The caption matches no known button: the page still closes its HTML properly but writes
  // neither a form nor a row.
  const testkit::Reply r = save(form("in", "WZCRK", {{"0101001", "1", "1", "1"}}, "其他"));
  EXPECT_THAT(r.body, HasSubstr("</body>\n</html>"));
  EXPECT_THAT(r.body, Not(HasSubstr("<form")));
  EXPECT_EQ(count(), 0);
}

}  // namespace
}  // namespace lumora::materials
