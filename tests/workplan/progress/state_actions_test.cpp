// The state actions of the pop-up: who may take them, from which state,
// what they write, and the frameset that holds them.
#include <gmock/gmock.h>

#include "tests/workplan/support/plan_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Posts state actions for one plan and checks both the answer in the page and the columns left in
// the database. A test first puts plan 5 into a chosen state and gives the signed-in user a role,
// then calls the apply or stop page with an action name. An accepted action answers with a closing
// script, a refused one with a message and an unchanged state. The last test covers the frameset,
// which picks the page to load from the same action names.
constexpr std::string_view kNotFound = "对不起，申请的计划编号在数据库中已经不存在！";
// One text serves for any missing role, so a refused stop or approval shows it as well.
constexpr std::string_view kRefused = "您没有权利提交完成申请！";
constexpr std::string_view kWrongState = "对不起，该计划当前的状态不允许此操作！";
// The answer to a finished save: the page that opened the window reloads and the window closes.
constexpr std::string_view kClose = "parent.creator.location.reload();\nparent.window.close();";

enum class Who { Sponsor, Responsible, Both, Other };

struct ActionCase {
  std::string name, page, source, state;
  Who who;
  std::string result;    // kClose, kRefused or kWrongState
  // On a refusal or a wrong state this equals the starting state, which proves that nothing was
  // written.
  std::string newState;  // after the save
};
using lumora::testkit::PrintTo;  // a failing case reports its name
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class StateActions : public PlanTest, public ::testing::WithParamInterface<ActionCase> {
 protected:
  // Unlike the framework's SetUp, this is called by the tests themselves, since state and role
  // differ from one to the next.
  void setUp(const std::string& state, Who who) {
    const std::string sponsor = who == Who::Sponsor || who == Who::Both ? "me" : "boss";
    // "mee" begins with the user name without being it, so a prefix or substring match would grant
    // the role wrongly.
    const std::string list = who == Who::Responsible || who == Who::Both ? "li;me" : "li;mee";
    plan(5, 0, "计划<5>", sponsor, list, state);
    // These old values differ from anything the tests post, so a column that an action leaves
    // alone can be told from one it writes.
    exec("UPDATE OA_Work_Plan SET Ousername = 'old', ODate = '2025-1-1', DDate = '2025-2-2' WHERE ZQID = 5");
    signInLists("me", {}, false);
  }
  // The state comes first, so its single character can be taken from the front. In SQL a null
  // operand makes the whole joined text null, so this needs the three columns filled, as setUp
  // does.
  std::string row() {
    return column("SELECT IsCheck || '|' || Ousername || '|' || ODate || '|' || DDate FROM OA_Work_Plan WHERE ZQID = 5")[0];
  }
};

TEST_P(StateActions, FollowTheStateTableAndTheRoles) {
  const ActionCase& c = GetParam();
  setUp(c.state, c.who);
  const Reply r = post("/workplan/" + c.page,
                       {{"ZQID", "5"}, {"source", c.source}, {"save", "true"}, {"ODate", "2026-2-1"}, {"Ddate", "2026-3-1"}});
  // A refusal is sent inside a page, so the text is searched for and not compared with the whole
  // body.
  EXPECT_THAT(r.body, HasSubstr(c.result));
  EXPECT_EQ(row().substr(0, 1), c.newState);
}

// The allowed moves are 0 to 1 and back by finish and notfinish, 1 to 2 and back by check and
// nonecheck, and 0 to 3 and back by stop and start. Finish may be repeated in state 1 to change
// the application. Action names are case-sensitive with different results: Finish on the apply
// page changes nothing and still closes, while Start on the stop page counts as a stop.
INSTANTIATE_TEST_SUITE_P(Actions, StateActions, ::testing::Values(
    ActionCase{"ApplyWhileRunning", "OA_Apply.asp", "finish", "0", Who::Responsible, std::string(kClose), "1"},
    ActionCase{"ChangeTheApplication", "OA_Apply.asp", "finish", "1", Who::Responsible, std::string(kClose), "1"},
    ActionCase{"ApplyOnAStoppedPlan", "OA_Apply.asp", "finish", "3", Who::Responsible, std::string(kWrongState), "3"},
    ActionCase{"SponsorCannotApply", "OA_Apply.asp", "finish", "0", Who::Sponsor, std::string(kRefused), "0"},
    ActionCase{"Withdraw", "OA_Apply.asp", "notfinish", "1", Who::Responsible, std::string(kClose), "0"},
    ActionCase{"WithdrawWhileRunning", "OA_Apply.asp", "notfinish", "0", Who::Both, std::string(kWrongState), "0"},
    ActionCase{"Approve", "OA_Apply.asp", "check", "1", Who::Sponsor, std::string(kClose), "2"},
    ActionCase{"ApproveARunningPlan", "OA_Apply.asp", "check", "0", Who::Sponsor, std::string(kWrongState), "0"},
    ActionCase{"ApproveAStoppedPlan", "OA_Apply.asp", "check", "3", Who::Both, std::string(kWrongState), "3"},
    ActionCase{"ResponsibleCannotApprove", "OA_Apply.asp", "check", "1", Who::Responsible, std::string(kRefused), "1"},
    ActionCase{"WithdrawTheApproval", "OA_Apply.asp", "nonecheck", "2", Who::Sponsor, std::string(kClose), "1"},
    ActionCase{"OtherUserRefused", "OA_Apply.asp", "finish", "0", Who::Other, std::string(kRefused), "0"},
    ActionCase{"UnknownActionChangesNothing", "OA_Apply.asp", "Finish", "0", Who::Sponsor, std::string(kClose), "0"},
    ActionCase{"Stop", "OA_Stop.asp", "stop", "0", Who::Sponsor, std::string(kClose), "3"},
    ActionCase{"StopAnApprovedPlan", "OA_Stop.asp", "stop", "2", Who::Sponsor, std::string(kWrongState), "2"},
    ActionCase{"AnyOtherSourceStops", "OA_Stop.asp", "Start", "0", Who::Sponsor, std::string(kClose), "3"},
    ActionCase{"Resume", "OA_Stop.asp", "start", "3", Who::Sponsor, std::string(kClose), "0"},
    ActionCase{"ResumeARunningPlan", "OA_Stop.asp", "start", "0", Who::Sponsor, std::string(kWrongState), "0"},
    ActionCase{"ResponsibleCannotStop", "OA_Stop.asp", "stop", "0", Who::Responsible, std::string(kRefused), "0"}),
    [](const auto& info) { return info.param.name; });

TEST_F(StateActions, EachActionWritesItsOwnColumns) {
  setUp("0", Who::Both);
  const auto save = [&](const std::string& page, const std::string& source) {
    // The form calls the last field Ddate and this post sends DDate; the stop below still stores
    // its value, so field names match in either case.
    post("/workplan/" + page, {{"ZQID", "5"}, {"source", source}, {"save", "true"}, {"ODate", "2026-2-1"}, {"DDate", "2026-3-1"}});
    return row();
  };
  // The order matters, as each action needs the state that the one before it leaves: 0, 1, 0, 3,
  // 0. Finish stores ODate and withdrawing keeps it; stop stores DDate and resuming keeps it.
  EXPECT_EQ(save("OA_Apply.asp", "finish"), "1|me|2026-2-1|2025-2-2");
  EXPECT_EQ(save("OA_Apply.asp", "notfinish"), "0|me|2026-2-1|2025-2-2");
  EXPECT_EQ(save("OA_Stop.asp", "stop"), "3|me|2026-2-1|2026-3-1");
  EXPECT_EQ(save("OA_Stop.asp", "start"), "0|me|2026-2-1|2026-3-1");
}

TEST_F(StateActions, SponsorIsComparedExactly) {
  setUp("0", Who::Other);
  // The sponsor differs from the signed-in user by the case of one letter, and that is enough to
  // refuse.
  exec("UPDATE OA_Work_Plan SET Sponsor = 'Me' WHERE ZQID = 5");
  EXPECT_THAT(get("/workplan/OA_Stop.asp", {{"ZQID", "5"}, {"source", "stop"}}).body, HasSubstr(kRefused));
}

TEST_F(StateActions, MissingPlanAndBadKey) {
  signInLists("me", {}, false);
  EXPECT_EQ(get("/workplan/OA_Apply.asp", {{"ZQID", "9"}, {"source", "finish"}}).body, kNotFound);
  // 3000000000 exceeds the signed 32-bit maximum of 2147483647 and has to end in the plain
  // message, not in a database error.
  EXPECT_EQ(get("/workplan/OA_Stop.asp", {{"ZQID", "3000000000"}, {"source", "stop"}}).body, kNotFound);
  EXPECT_EQ(get("/workplan/OA_Apply.asp", {{"ZQID", "5 OR 1=1"}}).body, kNotFound);
  EXPECT_EQ(get("/workplan/OA_Stop.asp").body, kNotFound);
}

TEST_F(StateActions, TheFormOffersTodayOrTheStoredDateAndTheManDays) {
  setUp("0", Who::Both);
  // Without a stored date the form falls back to today.
  exec("UPDATE OA_Work_Plan SET ODate = NULL WHERE ZQID = 5");
  report(1, 5, 2);
  report(2, 5, 3.5);
  report(3, 5, 0);
  report(4, 6, 9);
  Reply r = get("/workplan/OA_Apply.asp", {{"ZQID", "5"}, {"source", "finish"}});
  EXPECT_THAT(r.body, HasSubstr("计划&lt;5&gt;"));
  EXPECT_THAT(r.body, HasSubstr("name=\"ODate\" class=\"middletext\" maxlength=\"25\" value=\"2026-1-5\""));
  // 2, 3.5 and 0 add up to 5.5; the 9 belongs to plan 6 and stays out.
  EXPECT_THAT(r.body, HasSubstr("<td>5.5&nbsp;人日</td>"));
  exec("UPDATE OA_Work_Plan SET ODate = '2026-2-9', IsCheck = '1' WHERE ZQID = 5");
  r = get("/workplan/OA_Apply.asp", {{"ZQID", "5"}, {"source", "check"}});
  // The sponsor who approves sees the date as text with no input field for it.
  EXPECT_THAT(r.body, HasSubstr("完成时间：</td><td>2026-2-9</td>"));
  EXPECT_THAT(r.body, Not(HasSubstr("name=\"ODate\"")));
  exec("UPDATE OA_Work_Plan SET IsCheck = '0' WHERE ZQID = 5");
  r = get("/workplan/OA_Stop.asp", {{"ZQID", "5"}, {"source", "stop"}});
  // The form names the signed-in user although the row holds "old", and it offers today although
  // DDate is already filled.
  EXPECT_THAT(r.body, HasSubstr("中止人：</td><td>me</td>"));
  EXPECT_THAT(r.body, HasSubstr("name=\"Ddate\" class=\"middletext\" maxlength=\"25\" value=\"2026-1-5\""));
}

TEST_F(StateActions, ABadReportValueKeepsNoActionFromBeingSaved) {
  if (db().engine() != "sqlite") GTEST_SKIP() << "the column takes only numbers";
  setUp("0", Who::Responsible);
  report(1, 5, 1);
  // The man-day total cannot be computed from this value, yet the save must go through.
  exec("UPDATE OA_WorkPlan_Report SET NumberTime = 'x' WHERE ZQID = 1");
  const Reply r = post("/workplan/OA_Apply.asp", {{"ZQID", "5"}, {"source", "finish"}, {"save", "true"}, {"ODate", "2026-2-1"}});
  EXPECT_THAT(r.body, HasSubstr(kClose));
  EXPECT_EQ(row().substr(0, 1), "1");
}

class ApplyFrameset : public PlanTest {};

TEST_F(ApplyFrameset, HoldsThePageOfTheAction) {
  struct Case {
    std::string source, frame;
  };
  for (const Case& c : std::vector<Case>{{"finish", "src=\"OA_Apply.asp?ZQID=5&amp;source=finish\""},
                                         {"nonecheck", "src=\"OA_Apply.asp?ZQID=5&amp;source=nonecheck\""},
                                         {"start", "src=\"OA_Stop.asp?ZQID=5&amp;source=start\""},
                                         {"Stop", ""}}) {
    SCOPED_TRACE(c.source);
    const Reply r = get("/workplan/OA_ApplyFrm.asp", {{"source", c.source}, {"ZQID", "5"}});
    EXPECT_THAT(r.body, HasSubstr("<title>计划管理</title>"));
    if (c.frame.empty())
      EXPECT_THAT(r.body, Not(HasSubstr("mainFrame")));
    else
      EXPECT_THAT(r.body, HasSubstr(c.frame));
    EXPECT_THAT(r.body, HasSubstr("src=\"about:blank\""));
  }
}

}  // namespace
}  // namespace lumora::testkit
