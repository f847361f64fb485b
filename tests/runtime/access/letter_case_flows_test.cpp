// One account in any letter case through the flows: a list, a row or a
// presence mark that spells the account otherwise than its account row
// still reaches the signed-in user, on the test engine.
#include <gmock/gmock.h>

#include <functional>

#include "runtime/calendar/event_dates.h"
#include "runtime/flows/flow_advance.h"
#include "runtime/flows/pending_work.h"
#include "runtime/messages/mail_store.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora::runtime {
namespace {

using lumora::testkit::PrintTo;
using ::testing::HasSubstr;

// Checks that mail, documents, shared events, presence marks and approvals reach the account
// Clerk1 when their rows spell it in another letter case. The fixture signs Clerk1 in and offers
// small helpers that write one row set each; every table entry is a function that calls such a
// helper, then reads a page or a count and returns text. One parameterised test looks for the
// expected piece in that text. Rows must be written before the page is read.
class LetterCase : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (1, '总部', 0, 1)");
    // helper, in state 2, sends the mail and writes the document and the event, so what Clerk1
    // sees comes from someone else. gone, in state 3, is used in the approval case.
    addUser("helper", "pw", "2");
    addUser("gone", "pw", "3");
    signIn("Clerk1");
  }

 public:
  // Public, as are the helpers below, because the lambdas in the table are not members of the
  // fixture and could not call protected ones.
  std::string page(const std::string& path) { return get(path).body; }
  db::Connection& database() { return db(); }
  // Stores the mail through storeMail and not by SQL, so the recipient text passes through
  // RecipientList as it stands.
  void mail(const std::string& to) {
    storeMail(db(), {.subject = Value("mixedmail"), .content = Value("x"), .from = Value("helper"),
                     .impDegree = Value("C"), .status = Value("1"), .date = Value(Date{2026, 1, 4, 9, 5, 0}),
                     .to = RecipientList(to)});
  }
  // The three rows hang together by number: the step's WorkStag 1 is the ODID of the stage, and
  // the document's CurrentStag 5 is the ODID of the step. Without that link the document would not
  // be at the step that names the handlers.
  void document(const std::string& handlers) {
    exec("INSERT INTO OD_WorkStag (ODID, StagName, OrderNumber) VALUES (1, '审核', 1)");
    exec("INSERT INTO OD_Sequence (ODID, ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
         " VALUES (5, 'GW-1', 1, ?, '0', '0', 1)", {handlers});
    exec("INSERT INTO OD_Manage (ODNumber, ODSubject, Author, CurrentStag) VALUES ('GW-1', 'mixeddoc', 'helper', 5)");
  }
  void sharedEvent(const std::string& lists) {
    exec("INSERT INTO ZQ_Calendar (UserName, Subject, Message, Year, Month, Day, Hour, Minute, EYear, EMonth,"
         " EDay, EHour, EMinute, AwareTime, AwareUnit, IsPublic, UserLists)"
         " VALUES ('helper', 'mixedevent', 'b', 2026, 1, 5, 8, 0, 2026, 1, 5, 9, 0, 0, 'd', '1', ?)", {lists});
    // The event is inserted by plain SQL, so the shares have to be rebuilt from UserLists
    // afterwards; the call must follow the insert.
    events::rebuildShares(db());
  }
  // Turns the yes or no of isPassed into text, since every flow case is compared as text.
  static std::string passed(bool p) { return p ? "[passed]" : "[waiting]"; }
};

struct FlowCase {
  std::string name;
  // Takes the running fixture, so each case prepares its own data after SetUp and not when the
  // table is built.
  std::function<std::string(LetterCase&)> run;
  std::string shown;
};

class LetterCaseFlows : public LetterCase, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(LetterCaseFlows, ReachTheAccount) {
  // The test instance hands itself to the function, and only part of the returned text has to
  // match, which lets whole pages be checked by one word.
  EXPECT_THAT(GetParam().run(*this), HasSubstr(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, LetterCaseFlows,
    ::testing::Values(
        FlowCase{"MailRecipientInTheInbox",
                 [](LetterCase& t) {
                   t.mail("*CLERK1-0-0-0*");
                   return t.page("/messagelist.asp");
                 },
                 "mixedmail"},
        FlowCase{"MailRecipientCounted",
                 [](LetterCase& t) {
                   t.mail("*clerk1-0-0-0*");
                   // The account is asked as Clerk1 while the mail names clerk1, so the count is
                   // reached only if letter case is ignored.
                   return std::to_string(pending::unreadMail(t.database(), "Clerk1").count);
                 },
                 "1"},
        FlowCase{"DocumentHandlerInTheWaitingList",
                 [](LetterCase& t) {
                   // The handler stands last in the list here and first in the counting case
                   // below, which covers both ends of a list that has no closing star.
                   t.document("helper*CLERK1");
                   return t.page("/OD_AcceptList.asp");
                 },
                 "mixeddoc"},
        FlowCase{"DocumentHandlerCounted",
                 [](LetterCase& t) {
                   t.document("CLERK1*helper");
                   return std::to_string(pending::waitingForHandler(t.database(), "Clerk1", pending::Flow::Documents));
                 },
                 "1"},
        FlowCase{"ScheduleShareOnTheCurrentTab",
                 [](LetterCase& t) {
                   t.sharedEvent(";CLERK1;");
                   return t.page("/CalendarBottom1.asp");
                 },
                 "mixedevent"},
        FlowCase{"PresenceOnline",
                 [](LetterCase& t) {
                   // The presence row says CLERK1, but the page must show Clerk1, the spelling the
                   // user signed in with.
                   t.database().execute("INSERT INTO ZQ_PersonOnLine (UserName, LineTime) VALUES ('CLERK1', ?)",
                                  {Value(Date{2026, 1, 5, 8, 3, 0})});
                   return t.page("/OnLinePeopleList.asp");
                 },
                 "title='账号：Clerk1 IP地址：' src='image/face/1.gif'  border=0   class='face' "},
        FlowCase{"ApprovalHandlerHasPassed",
                 [](LetterCase& t) {
                   // The first list names the handlers, the second those who have passed. Under
                   // Every, only clerk1 has passed, yet the step is done: helper in state 2 and
                   // gone in state 3 are not waited for, and CLERK1 is matched with clerk1.
                   return t.passed(
                       flow::isPassed(t.database(), flow::PassRule::Every, {"CLERK1", "helper", "gone"}, {"clerk1"}));
                 },
                 "[passed]"},
        FlowCase{"ApprovalHandlerStillWaited",
                 [](LetterCase& t) {
                   // One pass is enough under AnyOne, but it must come from a listed handler;
                   // helper is not on the list, so clerk1 is still waited for.
                   return t.passed(
                       flow::isPassed(t.database(), flow::PassRule::AnyOne, {"clerk1"}, {"helper"}));
                 },
                 "[waiting]"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::runtime
