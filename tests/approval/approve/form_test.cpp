// The approver form: who gets it, the stage it posts and the decision it
// starts with.
#include "tests/approval/approve/approve_fixture.h"
#include "testkit/cases.h"
#include "testkit/key_texts.h"

namespace lumora::approval::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(ApproveTest, FormPostsTheStageAndStartsWithAgreement) {
  as("wang");
  const Reply r = get("/OA_Check.asp", {{"CurrentUsrID", "-1"}, {"UsrID", "7"}});
  EXPECT_THAT(r.body, HasSubstr(R"(<input type="hidden" name="CurrentStag" value="1">)"));
  EXPECT_THAT(r.body, HasSubstr(R"(<input type="radio" name="agree" value="1" checked>同意申请)"));
  EXPECT_THAT(r.body, HasSubstr(R"(<textarea name="OAIdea" id="OAIdea" rows="13" cols="110"></textarea>)"));
  EXPECT_THAT(r.body, HasSubstr(R"(action="OA_CheckDo.asp")"));
  EXPECT_THAT(r.body, HasSubstr("执行下一流程"));
}

TEST_F(ApproveTest, FormShowsTheSavedDecisionAtThisNodeOnly) {
  as("wang");
  exec("INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, Checker, CurrentStag, ISAgree, OAIdea, ContinueNext)"
       " VALUES (-1, 7, 'wang', 1, '0', 'a<b>&c', '0'), (-1, 7, 'wang', 3, '1', 'earlier', '1')");
  Reply r = get("/OA_Check.asp", {{"CurrentUsrID", "-1"}, {"UsrID", "7"}});
  EXPECT_THAT(r.body, HasSubstr(">a&lt;b&gt;&amp;c</textarea>"));
  EXPECT_THAT(r.body, HasSubstr(R"(value="0" checked>不同意申请)"));
  exec("UPDATE OA_Car_Apply SET WorkStag = 2");
  r = get("/OA_Check.asp", {{"CurrentUsrID", "-1"}, {"UsrID", "7"}});
  EXPECT_THAT(r.body, HasSubstr(R"(rows="13" cols="110"></textarea>)"));
  EXPECT_THAT(r.body, Not(HasSubstr("earlier")));
}

TEST_F(ApproveTest, FormRefusals) {
  struct Case {
    std::string name, right, kind, key, body;
  } cases[] = {
      {"NoApprovalRight", "CHKAPP01", "-1", "7", ""},
      {"NoSuchApplication", "CHKCAR05", "-1", "8", "该申请单记录已经不存在！"},
      {"FormWithoutProcessSet", "CHKCAR05", "12", "7", "该申请单记录已经不存在！"},
      {"KeyIsNotANumber", "CHKCAR05", "-1", "7 OR 1=1", "该申请单记录已经不存在！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("u" + c.name, {c.right});
    EXPECT_EQ(get("/OA_Check.asp", {{"CurrentUsrID", c.kind}, {"UsrID", c.key}}).body, c.body);
  }
}

TEST_F(ApproveTest, FormKeyNamesTheApplicationItSpellsOrNone) {
  exec("UPDATE OA_Car_Apply SET OAID = ? WHERE OAID = 7", {testkit::kWidestKey});
  as("wang");
  for (const testkit::KeyText& k : testkit::keyTexts(testkit::Reading::Form)) {
    SCOPED_TRACE(k.name);
    const std::string body = get("/OA_Check.asp", {{"CurrentUsrID", "-1"}, {"UsrID", k.text}}).body;
    EXPECT_EQ(body.find("执行下一流程") != std::string::npos, k.names);
    if (!k.names) {
      EXPECT_EQ(body, "该申请单记录已经不存在！");
    }
  }
}

struct OpenCase {
  std::string name, user, right;
  bool decidedBefore;
  std::string body;  // "form" for the decision form
};
using lumora::testkit::PrintTo;

class FormAccess : public ApproveTest, public ::testing::WithParamInterface<OpenCase> {};

// The form opens for the applicant and for those the kind's list offers it
// to, never for a holder of some approval right alone.
TEST_P(FormAccess, ByTheRuleOfTheLists) {
  const OpenCase& c = GetParam();
  if (c.user == "stranger") addUser("stranger", "x", "1", "300*1*");
  as(c.user, c.right);
  if (c.decidedBefore)
    exec("INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, Checker, CurrentStag, ISAgree, OAIdea, ContinueNext)"
         " VALUES (-1, 7, ?, 1, '1', 'ok', '1')", {c.user});
  const std::string body = get("/OA_Check.asp", {{"CurrentUsrID", "-1"}, {"UsrID", "7"}}).body;
  if (c.body == "form")
    EXPECT_THAT(body, HasSubstr(R"(action="OA_CheckDo.asp")"));
  else
    EXPECT_EQ(body, c.body);
}

INSTANTIATE_TEST_SUITE_P(
    Approval, FormAccess,
    ::testing::Values(OpenCase{"ApproverAtTheCurrentNode", "wang", "CHKCAR05", false, "form"},
                      OpenCase{"ApproverAtALaterNode", "chen", "CHKCAR05", false, "form"},
                      OpenCase{"ApplicantWithAnApprovalRight", "zhou", "CHKAPP02", false, "form"},
                      OpenCase{"OnePastDecisionWithoutPosition", "stranger", "CHKCAR05", true, "form"},
                      OpenCase{"ListRightWithoutPosition", "stranger", "CHKCAR05", false, "该申请单记录已经不存在！"},
                      OpenCase{"ApproverWithAnotherKindsRight", "wang", "CHKAPP02", false, "该申请单记录已经不存在！"},
                      OpenCase{"ApproverWithoutAnyApprovalRight", "wang", "CHKAPP01", false, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::approval::testing
