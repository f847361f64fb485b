// The pending-work rules: the meeting end rule against a fixed clock, and
// each count over a small fixture with the rows that must and must not
// count. The schedule date rules are tested with event_dates.
#include <gmock/gmock.h>

#include "runtime/calendar/event_dates.h"
#include "runtime/flows/form_waiting.h"
#include "runtime/messages/mail_store.h"
#include "runtime/flows/pending_work.h"
#include "tests/core/support/menu_fixture.h"

namespace lumora::testkit {
namespace {

namespace pw = runtime::pending;
using ::testing::HasSubstr;
using ::testing::Not;

const Date kNow{2026, 1, 5, 8, 3, 9};

TEST(PendingDateRules, AMeetingEndingAtTenCountsUntilTenExactly) {
  const Date end{2026, 1, 5, 10, 0, 0};
  EXPECT_TRUE(pw::isNotEnded(end, {2026, 1, 5, 10, 0, 0}));
  EXPECT_FALSE(pw::isNotEnded(end, {2026, 1, 5, 10, 0, 1}));
}

class PendingCounts : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    clock_.set(kNow);
  }
  // Runs fn with a page context on the fixture's session and database.
  template <class F>
  auto inPage(F&& fn) {
    Request request;
    Response response;
    Server server(webRoot_, "/");
    runtime::PageContext ctx{env_, request, response, session(), env_.application, server,
                             "QuellinSystemThree", "PQsysmonitor"};
    ctx.conn = env_.dbFactory->open(connectString_);
    return fn(ctx);
  }
  pw::DueEvents due(const std::string& account) {
    return inPage([&](runtime::PageContext& ctx) { return pw::dueEvents(ctx, account, kNow); });
  }
  void message(const std::string& to, const std::string& looked) {
    exec("INSERT INTO OA_ShortMsg (Sender, Receiver, MsgContent, IsLooked) VALUES ('x', ?, 'hi', ?)", {to, looked});
  }
  void mail(const std::string& to, const std::string& status) {
    runtime::storeMail(db(), {.subject = Value("s"), .status = Value(status), .to = runtime::RecipientList(to)});
  }
  void event(const std::string& owner, const std::string& shared, Date s, Date e, const Value& lead,
             const std::string& unit, const std::string& again = "1") {
    exec("INSERT INTO ZQ_Calendar (UserName, UserLists, Year, Month, Day, Hour, Minute,"
         " EYear, EMonth, EDay, EHour, EMinute, AwareTime, AwareUnit, AwareAgain)"
         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {owner, shared, s.year, s.month, s.day, s.hour, s.minute, e.year, e.month, e.day, e.hour, e.minute,
          lead, unit, again});
    runtime::events::rebuildShares(db());
  }
};

TEST_F(PendingCounts, UnreadShortMessagesOfTheReceiverOnly) {
  EXPECT_EQ(pw::unreadShortMessages(db(), "li").count, 0);
  EXPECT_EQ(pw::unreadShortMessages(db(), "li").firstKey, 0);
  message("ali", "0");
  message("li", "1");
  message("li", "0");
  message("li", "0");
  const auto u = pw::unreadShortMessages(db(), "li");
  EXPECT_EQ(u.count, 2);
  EXPECT_EQ(u.firstKey, 3);
}

TEST_F(PendingCounts, UnreadMailMatchesTheAccountsOwnItem) {
  mail("*ali-0-0-0*", "1");       // contains "li-0-" but is another account
  mail("*li-x-0-0-0*", "1");      // an account that starts with "li-"
  mail("*li-1-0-0*", "1");        // read
  mail("*li-0-0-0*", "0");        // never sent
  mail("*lin-0-0-0*li-0-0-0*", "1");
  mail("*li%-0-0-0*", "1");       // a wildcard in the stored list is text
  const auto u = pw::unreadMail(db(), "li");
  EXPECT_EQ(u.count, 1);
  EXPECT_EQ(u.firstKey, 5);
  EXPECT_EQ(pw::unreadMail(db(), "li%").count, 1);
  EXPECT_EQ(pw::unreadMail(db(), "l_").count, 0);
}

TEST_F(PendingCounts, DueEventsOwnedOrSharedRingingOnlyWhenAcknowledgedNot) {
  signIn("li");
  event("li", "", {2026, 1, 6, 15, 0}, {2026, 1, 6, 16, 0}, 1, "d");           // due, rings
  event("wang", ";zhao;li;", {2026, 1, 5, 8, 0}, {2026, 1, 5, 9, 0}, 0, "n", "0");  // under way, li silenced it
  exec("INSERT INTO ZQ_CalendarAware (ZQID, UserName) VALUES (2, 'li')");
  event("wang", ";li;", {2026, 1, 5, 8, 0}, {2026, 1, 5, 9, 0}, 0, "n", "0");  // the owner's silence is his own
  event("wang", ";ali;", {2026, 1, 5, 8, 0}, {2026, 1, 5, 9, 0}, 0, "n");      // another account
  event("li", ";li;", {2026, 1, 5, 8, 0}, {2026, 1, 5, 9, 0}, 0, "n", "0");    // owned and shared: once
  event("li", "", {2026, 1, 9, 8, 0}, {2026, 1, 9, 9, 0}, 1, "d");            // too far
  exec("INSERT INTO ZQ_Calendar (UserName, Year, Month, Day, Hour, Minute, AwareTime, AwareUnit)"
       " VALUES ('li', 2026, 1, 5, 8, 4, 10, 'n')");                          // no end: never due
  const auto d = due("li");
  EXPECT_EQ(d.due, 4);
  EXPECT_EQ(d.ringing, 2);
}

struct Decision {
  int form, row, stage;
  std::string checker, passedOn;
};
struct FormCase {
  std::string name;
  std::vector<int> stages;  // the WorkStag of rows 1, 2, ...
  std::vector<Decision> decisions;
  long long expected;
};

// Form 7 decides at nodes 1 and 2 by position 5, not at node 3. Whether the
// queue or the decisions are the longer side, the count is the same.
TEST_F(PendingCounts, FormApplicationsWaitingAtTheNodesNotPassedOn) {
  std::vector<FormCase> cases = {
      {"NoDecision", {1, 1, 2, 3}, {}, 3},
      {"FewDecisionsOfALongQueue", {1, 1, 1, 2}, {{7, 1, 1, "li", "1"}}, 3},
      {"LongHistoryOfAShortQueue",
       {1, 3, 3, 3},
       {{7, 1, 1, "li", "1"}, {7, 2, 1, "li", "1"}, {7, 3, 2, "li", "1"}, {7, 4, 1, "li", "1"}},
       0},
      {"PassedAnEarlierNodeOfTheRow", {2, 1}, {{7, 1, 1, "li", "1"}}, 2},
      {"SavedOnlyOrSomeoneElses", {1, 1}, {{7, 1, 1, "li", "0"}, {7, 2, 1, "wang", "1"}}, 2},
      {"AnotherFormsDecision", {1, 1}, {{8, 1, 1, "li", "1"}}, 2},
      {"TwoDecisionsOnOneRow", {1, 1, 1}, {{7, 1, 1, "li", "1"}, {7, 1, 1, "li", "1"}}, 2},
  };
  FormCase many{"ManyDecisionsOverSeveralLookups", std::vector<int>(1200, 1), {}, 100};
  for (int row = 1; row <= 1100; ++row) many.decisions.push_back({7, row, 1, "li", "1"});
  cases.push_back(many);

  exec("INSERT INTO OA_ApplyType (TypeName) VALUES ('请假')");
  exec("INSERT INTO OA_CheckProSet (ApplyType, ProcessName, CurrentUsrID) VALUES (1, 'p', 7)");
  exec("INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, AuthorDuty) VALUES (1, 1, '*5*'), (1, 2, '*4*5*'),"
       " (1, 3, '*6*')");
  const pw::Person li{"li", "1", {5}};
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (db().tableExists(db::userTableName(7))) exec("DROP TABLE OA_Lumora_7");
    db().createTable(db::userTableName(7), {{"UsrID", db::ColumnType::Identity}, {"WorkStag", db::ColumnType::Int}});
    exec("DELETE FROM OA_CheckProcess");
    std::string rows, decisions;
    for (int stage : c.stages) rows += (rows.empty() ? "(" : ", (") + std::to_string(stage) + ")";
    exec("INSERT INTO OA_Lumora_7 (WorkStag) VALUES " + rows);
    runtime::waiting::rebuild(db());
    for (const Decision& d : c.decisions)
      decisions += std::string(decisions.empty() ? "" : ", ") + "(" + std::to_string(d.form) + ", " +
                   std::to_string(d.row) + ", " + std::to_string(d.stage) + ", '" + d.checker + "', '" + d.passedOn +
                   "')";
    if (!decisions.empty())
      exec("INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, CurrentStag, Checker, ContinueNext) VALUES " +
           decisions);
    EXPECT_EQ(inPage([&](runtime::PageContext& ctx) { return pw::formApplications(ctx, li); }), c.expected);
  }
}

// Only events ending today or later are read; the end day compares as a
// date, so a long event whose end month or day is below today's still runs.
TEST_F(PendingCounts, RunningEventsAreFoundWhateverTheirEndDaysParts) {
  signIn("li");
  event("li", "", {2025, 12, 20, 8, 0}, {2026, 1, 5, 23, 0}, 0, "n");   // ends later today
  event("li", "", {2025, 6, 1, 8, 0}, {2027, 1, 1, 0, 0}, 0, "n");      // ends next year, in an earlier month
  event("wang", ";li;", {2025, 2, 9, 8, 0}, {2026, 2, 1, 9, 0}, 0, "n");  // shared, ends next month on day 1
  event("li", "", {2025, 12, 20, 8, 0}, {2026, 1, 4, 23, 59}, 0, "n");  // ended yesterday
  event("li", "", {2025, 12, 20, 8, 0}, {2026, 1, 5, 8, 2}, 0, "n");    // ended a minute ago
  EXPECT_EQ(due("li").due, 3);
}

TEST_F(PendingCounts, ABadEventCostsOnlyItselfAndIsLoggedOnce) {
  signIn("li");
  event("li", "", {2026, 4, 31, 8, 0}, {2026, 5, 1, 9, 0}, 1, "d");  // 31 April
  event("li", "", {2026, 1, 5, 8, 10}, {2026, 1, 5, 9, 0}, 1, "s");  // no such unit
  event("li", "", {2026, 1, 5, 8, 10}, {2026, 1, 5, 9, 0}, 1, "h");
  EXPECT_EQ(due("li").due, 1);
  const auto lines = log_.errors().size();
  EXPECT_EQ(due("li").due, 1);
  EXPECT_EQ(log_.errors().size(), lines);
}

}  // namespace
}  // namespace lumora::testkit
