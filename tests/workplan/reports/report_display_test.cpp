// The report display: the plan path as plain text up the tree, the
// category and man-days, content through the sanitizer, the report's own
// attachments in serial order, the author.
#include <gmock/gmock.h>

#include "tests/workplan/support/plan_fixture.h"
#include "testkit/key_texts.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ReportDisplay : public PlanTest {
 protected:
  // Plans 1, 2 and 3 form a chain with the report on the lowest, and the reader holds the right of
  // plan 3 only. The path still shows the names of plans 1 and 2, so the right is asked for the
  // report's own plan and not for those above it.
  void SetUp() override {
    PlanTest::SetUp();
    plan(1, 0, "顶<层>");
    plan(2, 1, "中层");
    plan(3, 2, "本层");
    addUser("clerk", "pw", "1", "", 1, "小王");
    report(7, 3, 2.5, "clerk");
    exec("INSERT INTO OA_Dictionary (ZDType, TypeName) VALUES ('3', '周报')");
    exec("UPDATE OA_WorkPlan_Report SET ProNumber = 1, ProContent = '<p onclick=\"x()\">正文<script>bad()</script></p>'"
         " WHERE ZQID = 7");
    signIn("reader", {"CHKPMS3"});
  }
};

TEST_F(ReportDisplay, ShowsTheReportToAHolderOfItsPlansRight) {
  // Stored out of order on purpose: the page numbers the attachments by position, so serial 2
  // becomes 附件1 and serial 5 becomes 附件2.
  attachment(7, "2", 5, "7-2-5-b.txt");
  attachment(7, "2", 2, "7-2-2-a.txt");
  attachment(7, "1", 1, "7-1-1.txt");
  const Reply r = get("/workplan/OA_ProDisplay.asp", {{"ZQID", "7"}});
  EXPECT_THAT(r.body, HasSubstr("报告所在计划：&nbsp;根&nbsp;&nbsp;-->&nbsp;顶&lt;层&gt;&nbsp;-->&nbsp;中层&nbsp;-->&nbsp;本层</font>"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;报告类别：<font color=\"#FF6600\">周报</font>&nbsp;&nbsp;&nbsp;&nbsp;所用工时：<font color=\"#FF6600\">2.5</font>"));
  EXPECT_THAT(r.body, HasSubstr("正文"));
  EXPECT_THAT(r.body, Not(HasSubstr("bad()")));
  EXPECT_THAT(r.body, Not(HasSubstr("onclick=\"x()\"")));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;附件1：<a href=\"javascript:void(0)\" onclick=\"openWin('../file/7-2-2-a.txt')\">t-7-2-2-a.txt</a>\n"
                                "&nbsp;附件2：<a href=\"javascript:void(0)\" onclick=\"openWin('../file/7-2-5-b.txt')\">"));
  EXPECT_THAT(r.body, Not(HasSubstr("7-1-1.txt")));
  EXPECT_THAT(r.body, HasSubstr("作者：小王【clerk】 时间："));
}

// The names flag of a key text says whether it must reach a report. The check looks for the plan
// name 本层, which both stored reports show, so it does not tell which of the two was opened.
TEST_F(ReportDisplay, KeyNamesTheReportItSpellsOrNone) {
  report(kWidestKey, 3, 1, "clerk");
  signIn("sa");
  for (const KeyText& k : keyTexts(Reading::Link)) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(get("/workplan/OA_ProDisplay.asp", {{"ZQID", k.text}}).body.find("本层") != std::string::npos, k.names);
  }
}

TEST_F(ReportDisplay, ALoopAboveThePlanEndsThePath) {
  // Plan 1 now hangs below plan 3, which closes the ring 3, 2, 1, 3. The walk up the parents has
  // to stop by itself, still end the path with the report's plan and log nothing.
  exec("UPDATE OA_Work_Plan SET ParentID = 3 WHERE ZQID = 1");
  const Reply r = get("/workplan/OA_ProDisplay.asp", {{"ZQID", "7"}});
  EXPECT_THAT(r.body, HasSubstr("本层</font>"));
  EXPECT_TRUE(r.logLines.empty());
}

TEST_F(ReportDisplay, WithoutTheRightOrAReportTheWindowIsEmpty) {
  // The right of the parent plan 2 does not reach down to plan 3.
  signIn("other", {"CHKPMS2"});
  EXPECT_EQ(get("/workplan/OA_ProDisplay.asp", {{"ZQID", "7"}}).body, "");
  signIn("sa");
  for (const char* key : {"", "99", "7 OR 1=1"}) EXPECT_EQ(get("/workplan/OA_ProDisplay.asp", {{"ZQID", key}}).body, "");
  // The same user opens report 7 here, which proves that the empty pages above came from the keys
  // and not from a missing right.
  EXPECT_THAT(get("/workplan/OA_ProDisplay.asp", {{"ZQID", "7"}}).body, HasSubstr("本层"));
}

}  // namespace
}  // namespace lumora::testkit
