// The materials result page: the button's target by source, the bill
// number only as a whole number, the message through the box allow-list.
#include "tests/materials/bills/bill_fixture.h"

#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;

// Loads MessageBox.asp with a source, a bill number and a message, and checks what the page makes
// of them. Each TargetCase pairs a request with the script expected in the button's onclick, and
// ResultPage runs the pairs one by one. ResultMessage looks at the text instead: which tags
// survive, where the message may come from and who may see it.
struct TargetCase {
  std::string name, source, orderCode, click;
};

class ResultPage : public testing::BillTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(ResultPage, TheButtonFollowsTheSource) {
  const TargetCase& c = GetParam();
  // No rights are listed: being signed in is enough for this page.
  signIn("clerk");
  const std::string body =
      get("/material/MessageBox.asp", {{"source", c.source}, {"OrderCode", c.orderCode}, {"msg", "完成"}}).body;
  // The closing quote is part of the search, so click must be the whole attribute and not just its
  // beginning.
  EXPECT_THAT(body, HasSubstr("onclick=\"" + c.click + "\""));
}

// The expected text is escaped twice: &#39; is an apostrophe in HTML, and \x26 is an ampersand
// inside the script string. A number that is not whole, like the one with a quote, is dropped and
// leaves OrderCode= empty. Sources match exactly, so "wzhs" and "WZHS " with a trailing blank fall
// back to history.go(-1), as an empty source does.
INSTANTIATE_TEST_SUITE_P(
    Bills, ResultPage,
    ::testing::Values(
        TargetCase{"Check", "WZHS", "", "window.location.href=&#39;FinanceMaterialCheck.asp?titlebar=单据审核&#39;"},
        TargetCase{"StockIn", "materialinput", "12",
                   "window.location.href=&#39;MaterialInOrOutS3.asp?source=CRKFinish\\x26OrderCode=12\\x26target=in&#39;"},
        TargetCase{"StockOut", "materialoutput", "7",
                   "window.location.href=&#39;MaterialInOrOutS3.asp?source=CRKFinish\\x26OrderCode=7\\x26target=out&#39;"},
        TargetCase{"NoNumber", "materialinput", "",
                   "window.location.href=&#39;MaterialInOrOutS3.asp?source=CRKFinish\\x26OrderCode=\\x26target=in&#39;"},
        TargetCase{"NumberWithQuote", "materialinput", "1'&</script>",
                   "window.location.href=&#39;MaterialInOrOutS3.asp?source=CRKFinish\\x26OrderCode=\\x26target=in&#39;"},
        TargetCase{"FirstClasses", "materialfirstdeletefalse", "", "window.location.href=&#39;Materialfirstclass.asp&#39;"},
        TargetCase{"SecondClasses", "materialseconddeletefalse", "", "window.location.href=&#39;Materialsecondclass.asp&#39;"},
        TargetCase{"KeepersList", "materialapplyfinish", "",
                   "window.location.href=&#39;materialbillchoosekg.asp?source=wzzk-kg\\x26Target=trans\\x26TitleBar=物资转库-库管&#39;"},
        TargetCase{"Close", "closewindow", "", "window.close()"},
        TargetCase{"SmallLetters", "wzhs", "", "window.history.go(-1)"},
        TargetCase{"TrailingBlank", "WZHS ", "", "window.history.go(-1)"},
        TargetCase{"None", "", "", "window.history.go(-1)"}),
    [](const auto& info) { return info.param.name; });

class ResultMessage : public testing::BillTest {};

TEST_F(ResultMessage, MessageThroughTheAllowList) {
  signIn("clerk");
  // Mixes a tag outside the list with allowed markup: script must come out as visible text while
  // br stays a tag.
  const std::string body =
      get("/material/MessageBox.asp", {{"msg", "<script>x()</script><br><font color=red>红</font>"}}).body;
  EXPECT_THAT(body, HasSubstr("&lt;script&gt;x()&lt;/script&gt;"));
  EXPECT_THAT(body, HasSubstr("<br>"));
  EXPECT_THAT(body, Not(HasSubstr("<script>x()")));
  EXPECT_THAT(body, HasSubstr("<title>System notice</title>"));
  EXPECT_THAT(body, HasSubstr("Quellin 提示"));
  // Only the query string carries the message.
  EXPECT_THAT(post("/material/MessageBox.asp", {{"msg", "表单"}}).body, Not(HasSubstr("表单")));
  // A new session has nobody signed in, so the notice must not appear even though a message is
  // sent.
  newSession();
  EXPECT_THAT(get("/material/MessageBox.asp", {{"msg", "x"}}).body, Not(HasSubstr("Quellin 提示")));
}

}  // namespace
}  // namespace lumora::materials
