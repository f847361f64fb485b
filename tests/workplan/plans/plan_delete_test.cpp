// The three-step plan delete: the confirmation names the plan, the wait
// page passes its key on, and the delete takes the sub-tree with its
// reports, files and tokens in one transaction, or nothing at all.
#include <gmock/gmock.h>

#include "tests/workplan/support/plan_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Builds a plan tree with reports, attachments, files and role lists, then runs each step of the
// delete as a signed-in manager. A test compares what is left in the tables and in the file store,
// not just the reply. The rows next to the deleted ones are chosen to look alike, with equal keys
// of another kind or longer keys with the same start, so a match that is too loose shows up as a
// missing survivor.
class PlanDeleteChain : public PlanTest {
 protected:
  // 12 holds 13, which holds 14; 20 stands apart. Report 40 is on 14; report
  // 12 is on plan 20, so its attachment shares the deleted plan's key.
  void SetUp() override {
    PlanTest::SetUp();
    plan(12, 0, "十二", "boss", ";a;");
    plan(13, 12, "十三", "boss", ";a;b;");
    plan(14, 13, "十四", "boss", ";b;");
    plan(20, 0, "二十", "boss", ";a;");
    report(40, 14, 1);
    report(12, 20, 1);
    // The second argument tells the owner's kind: \"1\" is a plan's file and \"2\" a report's. The
    // key 12 occurs with both.
    attachment(12, "1", 1, "12-1-1.doc");
    attachment(14, "1", 1, "14-1-1.doc");
    attachment(40, "2", 1, "40-2-1.doc");
    attachment(12, "2", 1, "12-2-1.doc");
    // The lists mix tokens of doomed plans with ones that must stay: 120 starts with 12 but is
    // another key, 20 is the surviving plan, and the last role has no list at all.
    exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName, FunList) VALUES"
         " (801, 1, 'a', 'CHKPMC12*CHKPMS12*CHKPMM07*'), (802, 1, 'b', 'CHKPMC120*CHKPMS14*CHKPMS20*'), (803, 1, 'c', NULL)");
    signInLists("boss", {"CHKPMM07*"});
  }
  Reply remove(const std::string& key) { return get("/workplan/CatlogDel.asp", {{"ZQID", key}}); }
  // Sorted by key, so positions 0 to 2 are always roles 801 to 803.
  std::vector<std::string> lists() { return column("SELECT FunList FROM ZQ_DutyPower WHERE ZQID BETWEEN 801 AND 803 ORDER BY ZQID"); }
};

TEST_F(PlanDeleteChain, TheSubTreeGoesWithReportsAttachmentsFilesAndTokens) {
  const Reply r = remove("12");
  ASSERT_TRUE(r.location);
  EXPECT_EQ(*r.location, "../MessageBoxURL.asp?msg=%E8%AE%A1%E5%88%92%E5%88%97%E8%A1%A8%E5%88%A0%E9%99%A4%E6%88%90"
                         "%E5%8A%9F%EF%BC%81&url=Workplan/CatlogListWait.asp");
  EXPECT_THAT(plans(), ElementsAre("20"));
  EXPECT_THAT(column("SELECT ZQID FROM OA_WorkPlan_Report"), ElementsAre("12"));
  // Report 12 belongs to plan 20, so its file survives although its owner key equals the deleted
  // plan's. Matching on the key without the type would take it.
  EXPECT_THAT(column("SELECT FileName FROM OA_ProAttachments"), ElementsAre("12-2-1.doc"));
  EXPECT_THAT(files(), ElementsAre("12-2-1.doc"));
  // Role 801 loses both tokens of plan 12, role 802 only CHKPMS14*, and the NULL list reads back
  // as empty text.
  EXPECT_THAT(lists(), ElementsAre("CHKPMM07*", "CHKPMC120*CHKPMS20*", ""));
  EXPECT_THAT(planUsers(), ElementsAre("20|a"));
}

TEST_F(PlanDeleteChain, KeysThatNameNoPlanDeleteNothing) {
  // \"12 OR 1=1\" and \"-12\" both contain a real key, so reading just the digits would delete
  // plan 12.
  for (const std::string key : {"0", "99", "abc", "", "12 OR 1=1", "-12"}) {
    SCOPED_TRACE(key);
    const Reply r = remove(key);
    // A refusal may redirect or not; a missing location counts as empty text here.
    EXPECT_THAT(r.location.value_or(""), Not(HasSubstr("%E6%88%90%E5%8A%9F")));  // never "成功"
    EXPECT_THAT(plans(), ElementsAre("12", "13", "14", "20"));
    EXPECT_EQ(files().size(), 4u);
  }
}

TEST_F(PlanDeleteChain, AFailureInTheCascadeKeepsEverything) {
  // Makes the token clean-up fail, so the other deletes of the cascade have to be undone with it.
  failOn("ZQ_DutyPower", "UPDATE");
  const Reply r = remove("12");
  EXPECT_FALSE(r.location);
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQWorcatlogdel.deleteworkplan"));
  EXPECT_THAT(plans(), ElementsAre("12", "13", "14", "20"));
  EXPECT_EQ(column("SELECT FileName FROM OA_ProAttachments").size(), 4u);
  // Files are checked as well as rows, because a rollback cannot bring back a file already
  // removed.
  EXPECT_EQ(files().size(), 4u);
  EXPECT_THAT(lists()[0], "CHKPMC12*CHKPMS12*CHKPMM07*");
}

TEST_F(PlanDeleteChain, ALoopBelowThePlanIsDeletedOnce) {
  exec("UPDATE OA_Work_Plan SET ParentID = 14 WHERE ZQID = 12");  // 12 → 13 → 14 → 12
  // The walk goes from 13 to 14 to 12 and meets 13 again; it must stop there, with all three gone
  // and nothing logged.
  const Reply r = remove("13");
  ASSERT_TRUE(r.location);
  EXPECT_THAT(plans(), ElementsAre("20"));
  EXPECT_THAT(r.logLines, IsEmpty());
}

TEST_F(PlanDeleteChain, WithoutTheMenusFlagNothingIsDeleted) {
  // The user still holds CHKPMM07*, so the empty reply comes from the flag alone.
  session().set("WorkPlanAuthor", "");
  const Reply r = remove("12");
  EXPECT_EQ(r.body, "");
  EXPECT_FALSE(r.location);
  EXPECT_EQ(plans().size(), 4u);
}

TEST_F(PlanDeleteChain, ConfirmationNamesThePlanAndWhatGoesWithIt) {
  // The name shown is the one in the request: the stored plan 12 is called 十二. It is therefore
  // escaped wherever it is written, in text and in attributes.
  const Reply r = get("/workplan/DelCatlog.asp", {{"ZQID", "12"}, {"Name", "“年度” <计划>"}});
  EXPECT_THAT(r.body, HasSubstr("action=\"DelCatlogWait.asp\""));
  EXPECT_THAT(r.body, HasSubstr("您确信要删除计划““年度” &lt;计划&gt;”吗？"));
  EXPECT_THAT(r.body, HasSubstr("<b>提醒</b></font> 删除该计划，同时删除以下级联信息："));
  for (const char* tail : {"”的子计划。", "”的报告。", "”的附件文件。"})
    EXPECT_THAT(r.body, HasSubstr(std::string("所有计划““年度” &lt;计划&gt;") + tail));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"ZQID\" value=\"12\">"));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"Name\" value=\"“年度” &lt;计划&gt;\">"));
  EXPECT_THAT(r.body, HasSubstr("href=\"../style.css\""));
}

TEST_F(PlanDeleteChain, WaitPagePassesTheKeyOnAlone) {
  // The key is encoded as one value, & as %26 and = as %3D, so x=1 cannot become a parameter of
  // its own. The name is not passed on.
  const Reply r = post("/workplan/DelCatlogWait.asp", {{"ZQID", "12&x=1"}, {"Name", "n"}});
  EXPECT_THAT(r.body, HasSubstr("content=\"0;url=CatlogDel.asp?ZQID=12%26x%3D1\""));
  EXPECT_THAT(r.body, HasSubstr("<img src=\"../images/waitline.gif\" width=\"250\">"));
}

}  // namespace
}  // namespace lumora::testkit
