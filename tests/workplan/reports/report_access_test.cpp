// Who may open, save, show and delete a report: the author rule on every
// change, the view right of the report's plan on every page that shows or
// writes it; "sa" passes the right but is no author.
#include <gmock/gmock.h>

#include "tests/workplan/support/plan_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One row of the access table: who signs in with which rights, and whether that user gets the edit
// form, the display and the delete of report 7, which clerk wrote under plan 5. The name becomes
// the test's name through the lambda at the instantiation.
struct AccessCase {
  std::string name, user;
  Rights rights;
  bool edits, shows, deletes;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class ReportAccess : public PlanTest, public ::testing::WithParamInterface<AccessCase> {
 protected:
  // attachment() writes a real file as well as its row, so ByRole can check that the delete takes
  // both.
  void SetUp() override {
    PlanTest::SetUp();
    plan(5, 0, "五");
    report(7, 5, 2, "clerk");
    attachment(7, "2", 1, "7-2-1-abc.txt");
  }
};

// The edit form and the display are asked for before the delete, because an allowed delete takes
// away the report both of them need.
TEST_P(ReportAccess, ByRole) {
  const AccessCase& c = GetParam();
  signIn(c.user, c.rights);
  const Reply form = get("/workplan/OA_ProjectInfor.asp", {{"AddOrEdit", "edit"}, {"ZQID", "7"}});
  // The RowStamp field stands for the edit form here: a page without it is a refusal, whatever its
  // text says.
  if (c.edits) EXPECT_THAT(form.body, HasSubstr("name=\"RowStamp\""));
  else EXPECT_THAT(form.body, Not(HasSubstr("name=\"RowStamp\"")));
  const Reply shown = get("/workplan/OA_ProDisplay.asp", {{"ZQID", "7"}});
  // report() builds the title from the key, so key 7 gives 报告7. A refused display is an empty
  // page, without any message.
  if (c.shows) EXPECT_THAT(shown.body, HasSubstr("报告7"));
  else EXPECT_EQ(shown.body, "");
  const Reply del = get("/workplan/OA_ProjectDel.asp", {{"ZQID", "7"}});
  // The fixture stores a single report, so the count is 0 after a delete and 1 after a refusal.
  // The file on disk has to follow the row in both cases.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_WorkPlan_Report").toInt64(), c.deletes ? 0 : 1);
  EXPECT_EQ(stored("7-2-1-abc.txt"), !c.deletes);
  if (!c.deletes) EXPECT_EQ(del.body, "对不起，您没有删除该记录的权限！");
}

// CHKPMS50 begins with CHKPMS5, so a right looked up by plain text search would wrongly open plan
// 5. The same row shows that a delete asks for the author but not for the view right, while an
// edit asks for both. CLERK counts as clerk, but cler, a mere part of the name, does not.
INSTANTIATE_TEST_SUITE_P(Reports, ReportAccess, ::testing::Values(
    AccessCase{"AuthorWithViewRight", "clerk", {"CHKPMS5"}, true, true, true},
    AccessCase{"AuthorWithoutViewRight", "clerk", {"CHKPMS50"}, false, false, true},
    AccessCase{"ReaderIsNoAuthor", "reader", {"CHKPMS5"}, false, true, false},
    AccessCase{"SaReadsButIsNoAuthor", "sa", {}, false, true, false},
    AccessCase{"AuthorInOtherLetterCase", "CLERK", {"CHKPMS5"}, true, true, true},
    AccessCase{"NameInsideTheAuthors", "cler", {"CHKPMS5"}, false, true, false}),
    [](const auto& info) { return info.param.name; });

class ReportForm : public PlanTest {
 protected:
  // Dictionary rows of type 3 are the report categories; the type 4 row is there to prove that
  // other types stay out of the list.
  void SetUp() override {
    PlanTest::SetUp();
    plan(5, 0, "五<计划>");
    exec("INSERT INTO OA_Dictionary (ZDType, TypeName) VALUES ('3', '周报'), ('3', '月报'), ('4', '不是')");
  }
};

TEST_F(ReportForm, ANewReportNeedsTheViewRightOfItsPlan) {
  signIn("clerk", {"CHKPMS5"});
  // Text left in the session by an earlier edit must not turn up in a new report, so opening the
  // add form has to empty it.
  session().set("MyEditContent", "<p>别人留下的</p>");
  const Reply ok = get("/workplan/OA_ProjectInfor.asp", {{"AddOrEdit", "add"}, {"CatNumber", "5"}, {"CatNumberDis", "五\""}});
  EXPECT_THAT(ok.body, HasSubstr("<font color=\"#ffffff\">报告</font>"));
  EXPECT_THAT(ok.body, HasSubstr("name=\"CatNumberDis\" size=\"50\" maxlength=\"50\" readonly class=\"longtext\" value=\"五&quot;\""));
  EXPECT_THAT(ok.body, HasSubstr("<option value=\"1\">周报</option><option value=\"2\">月报</option></select>"));
  EXPECT_THAT(ok.body, Not(HasSubstr("不是")));
  EXPECT_EQ(session().get("MyEditContent").toText(), "");
  // Plan 6 does not exist, and the second text merely starts with the permitted key 5. Both must
  // end at the no-right box, so a key may not be cut down to its leading digits.
  for (const char* plan : {"6", "5 OR 1=1"}) {
    SCOPED_TRACE(plan);
    const Reply refused = get("/workplan/OA_ProjectInfor.asp", {{"AddOrEdit", "add"}, {"CatNumber", plan}});
    ASSERT_TRUE(refused.location);
    EXPECT_THAT(*refused.location, HasSubstr(std::string(kNoRightBox)));
  }
  // The mode is compared with its letter case: Add is neither add nor edit and gives an empty
  // page.
  EXPECT_EQ(get("/workplan/OA_ProjectInfor.asp", {{"AddOrEdit", "Add"}}).body, "");
}

TEST_F(ReportForm, TheEditFormShowsTheStoredReportAndItsAttachments) {
  signIn("clerk", {"CHKPMS5"});
  report(7, 5, 2, "clerk");
  exec("UPDATE OA_WorkPlan_Report SET ProNumber = 2, ProContent = '<p>正文</p>' WHERE ZQID = 7");
  // Serial 4 is stored before serial 2 to show that the form sorts by serial. Its field numbers
  // count positions: DelFile1 holds the file of serial 2, and XuHaoID2 holds serial 4.
  attachment(7, "2", 4, "7-2-4-x.txt");
  attachment(7, "2", 2, "7-2-2-x.txt");
  // Same owner key but type 1, so it does not belong to the report and must stay off the form.
  attachment(7, "1", 1, "7-1-1.txt");
  const Reply r = get("/workplan/OA_ProjectInfor.asp", {{"AddOrEdit", "edit"}, {"ZQID", "7"}});
  EXPECT_THAT(r.body, HasSubstr("修改工作报告！"));
  EXPECT_THAT(r.body, HasSubstr("value=\"五&lt;计划&gt;\""));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"2\" selected>月报</option>"));
  EXPECT_THAT(r.body, HasSubstr("name=\"DelFile1\" value=\"7-2-2-x.txt\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"XuHaoID2\" value=\"4\""));
  EXPECT_THAT(r.body, Not(HasSubstr("7-1-1.txt")));
  EXPECT_EQ(session().get("MyEditContent").toText(), "<p>正文</p>");
  // The reader holds the view right of plan 5, so this refusal comes from the author rule alone.
  signIn("reader", {"CHKPMS5"});
  EXPECT_EQ(get("/workplan/OA_ProjectInfor.asp", {{"AddOrEdit", "edit"}, {"ZQID", "7"}}).body,
            "对不起，您没有修改该记录的权限。");
}

}  // namespace
}  // namespace lumora::testkit
