// The decision save: routing over a small graph, the refusals of stale,
// doubled and malformed posts, the notices, and two approvers at once.
#include <latch>
#include <map>
#include <thread>

#include "runtime/flows/form_waiting.h"
#include "runtime/frame/page_runner.h"
#include "testkit/mail_rows.h"
#include "tests/approval/approve/approve_fixture.h"
#include "testkit/cases.h"

namespace lumora::approval::testing {
namespace {

using ::testing::HasSubstr;

struct Post {
  std::string user;
  long long at;
  std::string agree, operate;
};
struct RouteCase {
  std::string name;
  long long from;
  std::vector<Post> posts;
  long long to;
  long long notices;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class Routing : public ApproveTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(Routing, MovesTheApplicationAlongItsGraph) {
  const RouteCase& c = GetParam();
  exec("UPDATE OA_Car_Apply SET WorkStag = ? WHERE OAID = 7", {c.from});
  for (const Post& p : c.posts) {
    SCOPED_TRACE(p.user + " at " + std::to_string(p.at));
    as(p.user);
    const Reply r = decide("-1", 7, p.at, p.agree, p.operate);
    EXPECT_EQ(r.location.value_or(""), kSuccess);
  }
  EXPECT_EQ(stage(), c.to);
  EXPECT_EQ(notices(), c.notices);
}

INSTANTIATE_TEST_SUITE_P(
    Approve, Routing,
    ::testing::Values(
        RouteCase{"SingleApproverAgrees", 1, {{"wang", 1, "1", "1"}}, 2, 0},
        RouteCase{"SingleApproverDisagrees", 1, {{"wang", 1, "0", "1"}}, 3, 0},
        RouteCase{"SaveOnlyStays", 1, {{"wang", 1, "1", "0"}}, 1, 0},
        RouteCase{"AllApproversWaitForTheLast", 2, {{"li", 2, "1", "1"}}, 2, 0},
        // zhao has left: li and chen are all the node waits for.
        RouteCase{"DepartedDoesNotHoldUp", 2, {{"li", 2, "0", "1"}, {"chen", 2, "1", "1"}}, 9998, 1},
        RouteCase{"SavedOnlyDoesNotCount", 2, {{"li", 2, "1", "0"}, {"chen", 2, "1", "1"}}, 2, 0},
        RouteCase{"RefusalAtAnEndNode", 3, {{"wang", 3, "0", "1"}}, 9999, 1},
        RouteCase{"AgreementAtAnEndNode", 3, {{"wang", 3, "1", "1"}}, 9998, 1},
        RouteCase{"NoNextNodeForARefusalEndsIt", 5, {{"wang", 5, "1", "1"}}, 9998, 1},
        // Back at node 2 chen's pass-on of the first visit still counts.
        RouteCase{"LoopBackToAnEarlierNode",
                  2,
                  {{"li", 2, "0", "1"}, {"chen", 2, "0", "1"}, {"wang", 5, "0", "1"}, {"li", 2, "1", "1"}},
                  9998,
                  1}),
    [](const auto& info) { return info.param.name; });

TEST_F(ApproveTest, DecisionIsStoredOnceAndOverwrittenAtTheSameNode) {
  as("wang");
  decide("-1", 7, 1, "0", "0", "先<b>看看</b>");
  const std::string first = scalar("SELECT OADate FROM OA_CheckProcess").toText();
  clock_.advanceSeconds(3600);
  decide("-1", 7, 1, "1", "0", "可以");
  EXPECT_EQ(scalar("SELECT OADate FROM OA_CheckProcess").toText(), first);
  const db::Recordset rs = query("SELECT ISAgree, OAIdea, ContinueNext, Checker, CurrentStag, CurrentUsrID FROM OA_CheckProcess");
  ASSERT_EQ(rs.recordCount(), 1);
  EXPECT_EQ(rs["ISAgree"].toText(), "1");
  EXPECT_EQ(rs["OAIdea"].toText(), "可以");
  EXPECT_EQ(rs["ContinueNext"].toText(), "0");
  EXPECT_EQ(rs["Checker"].toText(), "wang");
  EXPECT_EQ(rs["CurrentStag"].toInt64(), 1);
  EXPECT_EQ(rs["CurrentUsrID"].toInt64(), -1);
}

struct RefusalCase {
  std::string name, user, kind;
  long long at;
  std::string agree;
  bool message;  // a message box, else the page ends after its head
};
class Refusals : public ApproveTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, WriteNothing) {
  const RefusalCase& c = GetParam();
  if (c.user == "nobody")
    signIn("nobody", {"CHKAPP01"});
  else
    as(c.user);
  const Reply r = decide(c.kind, 7, c.at, c.agree, "1");
  if (c.message) {
    EXPECT_THAT(r.location.value_or(""), HasSubstr("MsgURL.asp?msg="));
    EXPECT_NE(r.location.value_or(""), kSuccess);
    EXPECT_EQ(session()["CurrentURL"].toText(), "parent.location.href='OA_ChecklistCAR.asp?TableType=I'");
  } else {
    EXPECT_FALSE(r.location);
    EXPECT_THAT(r.body, HasSubstr("</head>"));
    EXPECT_THAT(r.body, ::testing::Not(HasSubstr("<body")));
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_CheckProcess").toInt64(), 0);
  EXPECT_EQ(stage(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Approve, Refusals,
    ::testing::Values(RefusalCase{"NoApprovalRight", "nobody", "-1", 1, "1", false},
                      RefusalCase{"NotAnApproverOfTheNode", "chen", "-1", 1, "1", false},
                      RefusalCase{"NodeTheApplicationHasLeft", "wang", "-1", 3, "1", true},
                      RefusalCase{"DecisionNeitherAgreeNorDisagree", "wang", "-1", 1, "2", true},
                      RefusalCase{"EmptyDecision", "wang", "-1", 1, "", true},
                      RefusalCase{"KindOfNoProcessSet", "wang", "12", 1, "1", false},
                      RefusalCase{"KindIsNotANumber", "wang", "-1 OR 1=1", 1, "1", false}),
    [](const auto& info) { return info.param.name; });

// A doubled pass-on (two clicks, a resent form) counts once: the second
// names node 1, which the application has left, and is not applied to
// node 2 where li decides as well.
TEST_F(ApproveTest, DoubledPassOnIsNotAppliedToTheNextNode) {
  as("li");
  EXPECT_EQ(decide("-1", 7, 1, "1", "1").location.value_or(""), kSuccess);
  const Reply again = decide("-1", 7, 1, "1", "1");
  EXPECT_NE(again.location.value_or(""), kSuccess);
  EXPECT_EQ(stage(), 2);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_CheckProcess WHERE CurrentStag = 2").toInt64(), 0);
}

TEST_F(ApproveTest, NoticesNameTheKindAndLinkItsList) {
  struct Case {
    std::string name, kind, table;
    std::string agree, subject, content;
  } cases[] = {
      {"VehicleApproved", "-1", "OA_Car_Apply", "1", "<font color=green>系统信息--</font>【车辆申请】通过审批",
       "<a href='Usr_searchcust.asp?action=dosearch&CurrentUsrID=-1&TableType=CAR'>查看【车辆申请】列表</a>"},
      {"RoomRejected", "-2", "OA_MeetingRoom_Apply", "0", "<font color=red>系统信息--</font>【会议室申请】没有通过审批",
       "<a href='Usr_searchcust.asp?action=dosearch&CurrentUsrID=-2&TableType=MeetingRoom'>查看【会议室申请】列表</a>"},
  };
  node(-2, 3, 0, 0, "*100*", "1", "1", "1");
  exec("INSERT INTO OA_MeetingRoom_Apply (OAID, UserName, WorkStag) VALUES (7, 'zhou', 3)");
  exec("UPDATE OA_Car_Apply SET WorkStag = 3");
  as("wang");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM ZQ_Email");
    exec("DELETE FROM ZQ_EmailRecipient");
    decide(c.kind, 7, 3, c.agree, "1");
    EXPECT_RECIPIENT_ROWS_MATCH(db());
    const db::Recordset m = query("SELECT * FROM ZQ_Email");
    ASSERT_EQ(m.recordCount(), 1);
    EXPECT_EQ(m["EmailSubject"].toText(), c.subject);
    EXPECT_EQ(m["EmailContent"].toText(), c.content);
    EXPECT_EQ(m["EmailFrom"].toText(), "wang");
    EXPECT_EQ(m["EmailTo"].toText(), "*zhou-0-0-0*");
    EXPECT_EQ(m["ImpDegree"].toText(), "C");
    EXPECT_EQ(m["EmailStatus"].toText(), "1");
    EXPECT_TRUE(m["EmailFromName"].isNull() || m["EmailFromName"].toText().empty());
    EXPECT_EQ(scalar("SELECT WorkStag FROM " + c.table + " WHERE OAID = 7").toInt64(),
              c.agree == "1" ? 9998 : 9999);
  }
}

TEST_F(ApproveTest, DepartedApplicantGetsNoNotice) {
  exec("UPDATE ZQ_UserInfor SET AccountState = '0' WHERE UserName = 'zhou'");
  exec("UPDATE OA_Car_Apply SET WorkStag = 3");
  as("wang");
  EXPECT_EQ(decide("-1", 7, 3, "1", "1").location.value_or(""), kSuccess);
  EXPECT_EQ(stage(), 9998);
  EXPECT_EQ(notices(), 0);
}

// Two approvers of node 2 pass on at the same moment from two sessions:
// the application moves once and the applicant gets one notice.
TEST_F(ApproveTest, TwoApproversAtOnceAdvanceOnce) {
  as("li");
  as("chen");
  std::map<std::string, std::string> duty;
  for (const char* user : {"li", "chen"})
    duty[user] = scalar("SELECT Duty FROM ZQ_UserInfor WHERE UserName = ?", {user}).toText();
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    exec("DELETE FROM OA_CheckProcess");
    exec("DELETE FROM ZQ_Email");
    exec("DELETE FROM ZQ_EmailRecipient");
    exec("UPDATE OA_Car_Apply SET WorkStag = 2");
    std::latch start(2);
    auto run = [&](const std::string& user) {
      Session s("S-" + user);
      s.set("UserName", user);
      s.set("islongin", "true");
      s.set("OADuty", duty.at(user));
      Request::Init init;
      init.method = "POST";
      init.path = "/OA_CheckDo.asp";
      init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
      init.body = testkit::encodeFields({{"CurrentUsrID", "-1"}, {"UsrID", "7"}, {"CurrentStag", "2"},
                                         {"agree", "1"}, {"OAIdea", ""}, {"operate", "1"}});
      Request request(std::move(init));
      Response response;
      runtime::Dispatcher dispatcher(env_, *env_.pages);
      start.arrive_and_wait();
      dispatcher.run(request, response, s);
    };
    std::thread a(run, "li"), b(run, "chen");
    a.join();
    b.join();
    EXPECT_EQ(stage(), 9998);
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_CheckProcess WHERE ContinueNext = '1'").toInt64(), 2);
  }
}

}  // namespace
}  // namespace lumora::approval::testing

namespace lumora::approval::testing {
namespace {

// A form's application moves its waiting count with it, node by node and
// out of the flow (the fixture's TearDown checks the counts against the
// table as well).
TEST_F(ApproveTest, AFormsApplicationCarriesItsWaitingCount) {
  exec("INSERT INTO OA_ApplyType (TypeName) VALUES ('请假')");
  exec("INSERT INTO OA_CheckProSet (OAID, ApplyType, ProcessName, CurrentUsrID) VALUES (30, 1, 'p', 4)");
  node(30, 1, 0, 0, "*100*", "1", "0", "0");
  node(30, 2, 1, 0, "*200*", "1", "0", "0");
  db().createTable(db::userTableName(4), {{"UsrID", db::ColumnType::Identity},
                                          {"UserName", db::ColumnType::VarChar, 50},
                                          {"WorkStag", db::ColumnType::Int}});
  exec("INSERT INTO OA_Lumora_4 (UserName, WorkStag) VALUES ('zhou', 1), ('zhou', 1)");
  runtime::waiting::rebuild(db());
  const auto waiting = [&](long long at) {
    return scalar("SELECT Waiting FROM OA_FormWaiting WHERE CurrentUsrID = 4 AND WorkStag = ?", {at})
        .toInt64();
  };
  as("wang", "CHKAPP02");
  EXPECT_EQ(decide("4", 1, 1, "1", "1").location.value_or(""), kSuccess);
  EXPECT_EQ(waiting(1), 1);
  EXPECT_EQ(waiting(2), 1);
  // A stale post of the same decision moves nothing.
  decide("4", 1, 1, "1", "1");
  EXPECT_EQ(waiting(1), 1);
  as("chen", "CHKAPP02");
  EXPECT_EQ(decide("4", 1, 2, "0", "1").location.value_or(""), kSuccess);
  EXPECT_EQ(waiting(2), 0);
  EXPECT_EQ(waiting(9999), 1);
}

}  // namespace
}  // namespace lumora::approval::testing
