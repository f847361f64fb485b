// The approval frame, the approval trace and the application-type dialog.
#include "tests/approval/approve/approve_fixture.h"

namespace lumora::approval::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kGone = "该申请单记录已经不存在！";

TEST_F(ApproveTest, FrameHoldsTheFourViewsOfTheApplication) {
  as("wang");
  const Reply r = get("/OA_CheckMain.asp", {{"CurrentUsrID", "-1"}, {"UsrID", "7"}, {"TableType", "CAR"}});
  EXPECT_THAT(r.body, HasSubstr(R"(<iframe src="OA_Check.asp?CurrentUsrID=-1&UsrID=7")"));
  EXPECT_THAT(r.body, HasSubstr(R"(<iframe src="OA_CheckDis.asp?CurrentUsrID=-1&UsrID=7")"));
  EXPECT_THAT(r.body, HasSubstr(R"(<iframe src="Usr_InfoDetail.asp?id=7&CurrentUsrID=-1&TableType=CAR&elehide=true")"));
  EXPECT_THAT(r.body, HasSubstr(R"(<iframe src="PeopleInforDis.asp?UserName=zhou")"));
  EXPECT_THAT(r.body, HasSubstr(R"X(<td class="sec2" width="10%" align="center" onclick="secBoard(0)">申请单审批</td>)X"));
  EXPECT_THAT(r.body, HasSubstr(R"X(onclick="secBoard(3)">申请人信息</td>)X"));
  EXPECT_THAT(r.body, HasSubstr("function secBoard(n)"));
}

// Applicant and approvers open the application; a user who only holds the
// list right, or decides at another node, does not.
TEST_F(ApproveTest, FrameAndTraceOpenOnlyToApplicantAndApprovers) {
  struct Case {
    std::string name, user, right;
    bool opens;
  } cases[] = {
      {"Applicant", "zhou", "CHKAPP01", true},
      {"ApproverOfTheCurrentNode", "wang", "CHKCAR05", true},
      {"ApproverWithoutTheListRight", "wang", "CHKHYS03", false},
      {"ApproverOfAnotherNode", "chen", "CHKCAR05", false},
      {"DecidedBefore", "chen", "CHKCAR05", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.name == "DecidedBefore")
      exec("INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, Checker, CurrentStag, ContinueNext) VALUES (-1, 7, 'chen', 2, '1')");
    as(c.user, c.right);
    for (const char* page : {"/OA_CheckMain.asp", "/OA_CheckDis.asp"}) {
      SCOPED_TRACE(page);
      const Reply r = get(page, {{"CurrentUsrID", "-1"}, {"UsrID", "7"}});
      if (c.opens)
        EXPECT_THAT(r.body, Not(HasSubstr(kGone)));
      else
        EXPECT_EQ(r.body, kGone);
    }
  }
}

TEST_F(ApproveTest, TraceShowsPassedOnDecisionsNodeByNode) {
  as("wang");
  // Node 2 has none, node 3 two in time order, node 5 (the fourth) one;
  // a saved-only decision and one at a deleted node are not shown.
  exec("INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, Checker, CurrentStag, ISAgree, OAIdea, ContinueNext, OADate)"
       " VALUES (-1, 7, 'li', 3, '0', '<i>不行</i>', '1', '2026-01-05 10:00:00'),"
       " (-1, 7, 'wang', 3, '1', '可以', '1', '2026-01-05 09:00:00'),"
       " (-1, 7, 'wang', 5, '1', 'x', '1', '2026-01-05 11:00:00'),"
       " (-1, 7, 'chen', 1, '1', 'saved', '0', '2026-01-05 08:00:00'),"
       " (-1, 7, 'chen', 4, '1', 'gone', '1', '2026-01-05 08:00:00')");
  const Reply r = get("/OA_CheckDis.asp", {{"CurrentUsrID", "-1"}, {"UsrID", "7"}, {"Source", "user"}});
  EXPECT_THAT(r.body, HasSubstr("申请单编号：SQ:7"));
  EXPECT_THAT(r.body, HasSubstr(R"(id="btnSearch")"));
  const std::size_t first = r.body.find("id=\"trReqHistory31\"");
  const std::size_t second = r.body.find("id=\"trReqHistory32\"");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(r.body.find("可以"), r.body.find("&lt;i&gt;不行&lt;/i&gt;"));
  EXPECT_THAT(r.body, HasSubstr("id=\"trReqHistory41\""));
  EXPECT_THAT(r.body, HasSubstr("【<font color=\"red\">不同意</font>】工作点：点3"));
  EXPECT_THAT(r.body, HasSubstr("【<font color=\"red\">同&nbsp;&nbsp;意</font>】工作点：点3"));
  EXPECT_THAT(r.body, Not(HasSubstr("saved")));
  EXPECT_THAT(r.body, Not(HasSubstr("gone")));
  EXPECT_THAT(r.body, Not(HasSubstr("没有审批记录")));
}

TEST_F(ApproveTest, TraceWithoutDecisionsSaysSo) {
  as("wang");
  Reply r = get("/OA_CheckDis.asp", {{"CurrentUsrID", "-2"}, {"UsrID", "7"}, {"Source", "User"}});
  EXPECT_THAT(r.body, HasSubstr("申请单编号：SQ-H7"));
  EXPECT_THAT(r.body, HasSubstr("没有审批记录"));
  EXPECT_THAT(r.body, Not(HasSubstr("btnSearch")));
  r = get("/OA_CheckDis.asp", {{"CurrentUsrID", "12"}, {"UsrID", "7"}});
  EXPECT_THAT(r.body, HasSubstr("申请单编号：SQ:12-7"));
  EXPECT_THAT(r.body, HasSubstr("没有审批记录"));
}

TEST_F(ApproveTest, TypeDialogListsTypesTwoToARow) {
  signIn("anyone");
  for (const char* name : {"请假", "出差", "报<销>"}) exec("INSERT INTO OA_ApplyType (TypeName) VALUES (?)", {name});
  const Reply r = get("/OA_ApplyDlg.asp");
  EXPECT_THAT(r.body, HasSubstr("<title>查询条件</title>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">请假</font></td><td><input type=\"radio\" name=\"ApplyType\"></td>"
                                "<td><font color=\"#ff6000\">出差</font></td></tr>"));
  EXPECT_THAT(r.body, HasSubstr("报&lt;销&gt;</font></td><td>&nbsp;</td><td>&nbsp;</td></tr>"));
  EXPECT_EQ(count(r.body, "<tr>"), 3);  // two rows of types and the buttons
}

}  // namespace
}  // namespace lumora::approval::testing
