// Dropping a received document: the handler's work at the current point
// becomes one finished "未处理" record, the flow moves by the shared rule,
// earlier points keep their history, and a drop for a point the document
// has left changes nothing.
#include <gmock/gmock.h>

#include <thread>

#include "runtime/frame/page_runner.h"

#include "runtime/text/html.h"
#include "tests/documents/handling/handling_fixture.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Adds the drop request and a compact view of the records to the shared handling fixture.
class Drop : public testkit::HandlingTest {
 protected:
  // The point is passed by the test and not read from the document, so a test can drop for a point
  // that the document has already left.
  Reply drop(const std::string& number, long long at) {
    return get("/OD_AcceptDel.asp", {{"ODNumber", number}, {"CurrentStag", std::to_string(at)}});
  }
  // Gives account@point:finished:subject in the order of the record keys. A replaced record
  // therefore moves to the end of the list.
  std::vector<std::string> records() {
    std::vector<std::string> out;
    for (const auto& r : query("SELECT Acceptor, CurrentStag, ContinueNext, ODSubject FROM OD_Accept ORDER BY ODID"))
      out.push_back(r["Acceptor"].toText() + "@" + r["CurrentStag"].toText() + ":" + r["ContinueNext"].toText() + ":" +
                    r["ODSubject"].toText());
    return out;
  }
};

// One flow point and its state before the drop. Names in finishedBefore get a record with
// ContinueNext 1, those in savedOnly one with 0, and departed accounts are set to AccountState 3.
struct RouteCase {
  std::string name, userList, continueType;
  std::vector<std::string> finishedBefore, savedOnly, departed;
  std::string dropper;
  // Whether the dropper's finish completes the point and the document goes on to the second one.
  bool moves;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class DropRouting : public Drop, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(DropRouting, MovesWhenEveryDistinctActiveHandlerHasFinished) {
  const RouteCase& c = GetParam();
  handlers({"a", "b", "c"});
  for (const std::string& d : c.departed) exec("UPDATE ZQ_UserInfor SET AccountState = '3' WHERE UserName = ?", {d});
  document("GW-1");
  // point() returns the key of the flow row, and CurrentStag holds that key, not the order number
  // 1 or 2.
  const long long first = point("GW-1", 1, c.userList, c.continueType);
  const long long second = point("GW-1", 2, "z");
  at("GW-1", first);
  for (const std::string& f : c.finishedBefore) record("GW-1", f, first, "1");
  for (const std::string& s : c.savedOnly) record("GW-1", s, first, "0");
  signIn(c.dropper);
  const Reply r = drop("GW-1", first);
  ASSERT_TRUE(r.location);
  // The reply is the same whether the flow moves or waits, so the move has to be read from the
  // document.
  EXPECT_EQ(*r.location, "MessageBoxURL.asp?msg=" + url::param("删除公文成功！") + "&url=OD_Acceptlist.asp");
  EXPECT_EQ(stag("GW-1"), c.moves ? second : first);
}

// ContinueType 1 moves on the first finish; 0, and also an empty value, wait for all handlers. In
// a*b*a the distinct handlers are a and b, so with b finished the drop by a moves it. In *a**b*
// the empty parts are skipped, and a and b are enough.
INSTANTIATE_TEST_SUITE_P(Handling, DropRouting, ::testing::Values(
    RouteCase{"OneOfThreeMovesAnyOnePoint", "a*b*c", "1", {}, {}, {}, "a", true},
    RouteCase{"FirstOfThreeWaits", "a*b*c", "0", {}, {}, {}, "a", false},
    RouteCase{"SecondOfThreeWaits", "a*b*c", "0", {"a"}, {}, {}, "b", false},
    RouteCase{"LastOfThreeMoves", "a*b*c", "0", {"a", "b"}, {}, {}, "c", true},
    RouteCase{"AccountListedTwiceCountsOnce", "a*b*a", "0", {"b"}, {}, {}, "a", true},
    RouteCase{"DepartedHandlerDoesNotHoldThePoint", "a*b*c", "0", {"a"}, {}, {"c"}, "b", true},
    RouteCase{"EmptyPartsAreNoHandlers", "*a**b*", "0", {"a"}, {}, {}, "b", true},
    RouteCase{"SavedWithoutPassingOnIsNotFinished", "a*b", "0", {}, {"b"}, {}, "a", false},
    RouteCase{"OtherValueMeansEveryHandler", "a*b", "", {}, {}, {}, "a", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(Drop, AtTheLastPointEndsTheFlow) {
  handlers({"a"});
  document("GW-1");
  point("GW-1", 1, "x");
  const long long last = point("GW-1", 2, "a");
  at("GW-1", last);
  signIn("a");
  ASSERT_TRUE(drop("GW-1", last).location);
  // With no point after the last one, CurrentStag becomes -1, the mark of a finished flow.
  EXPECT_EQ(stag("GW-1"), -1);
}

TEST_F(Drop, ReplacesOnlyTheCurrentPointsWorkAndKeepsTheHistory) {
  handlers({"a", "b"});
  document("GW-1");
  const long long first = point("GW-1", 1, "a");
  const long long second = point("GW-1", 2, "a*b");
  at("GW-1", second);
  // The same handler has worked at both points, so a removal by account alone would also destroy
  // the finished record of the first.
  const long long earlier = record("GW-1", "a", first, "1", "初审");
  const long long now = record("GW-1", "a", second, "0", "草改");
  record("GW-1", "b", second, "0", "乙");
  attachment(earlier, 1, "e-A-1.doc");
  attachment(now, 1, "n-A-1.doc");
  attachment(now, 2, "gone-A-2.doc", "OD", false);
  attachment(now, 3, "qa-A-3.doc", "QA");  // a help-desk record with the same key
  signIn("a");
  const Reply r = drop("GW-1", second);
  ASSERT_TRUE(r.location);
  EXPECT_THAT(r.logLines, ::testing::IsEmpty());
  const std::string f = std::to_string(first), s = std::to_string(second);
  // The saved draft of a is gone and its replacement stands last, after b, because it is a new
  // row. It counts as finished, with ContinueNext 1.
  EXPECT_THAT(records(), ElementsAre("a@" + f + ":1:初审", "b@" + s + ":0:乙",
                                     "a@" + s + ":1:<font color=red>未处理</font>"));
  const db::Recordset mark = query("SELECT ODIdea, ODContent, ImpDegree FROM OD_Accept WHERE Acceptor = 'a' AND CurrentStag = ?", {second});
  EXPECT_EQ(mark["ODIdea"].toText(), "<font color=red>未处理</font>");
  EXPECT_EQ(mark["ODContent"].toText(), "<font color=red>未处理</font>");
  EXPECT_EQ(mark["ImpDegree"].toText(), "A");
  EXPECT_TRUE(stored("e-A-1.doc"));
  EXPECT_FALSE(stored("n-A-1.doc"));
  EXPECT_TRUE(stored("qa-A-3.doc"));
  // Of the four rows, the two of the dropped record's own module are removed. The earlier record's
  // file and the help-desk file remain.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_XingWenAttach").toInt64(), 2);
  EXPECT_EQ(stag("GW-1"), second);  // b has not finished
}

// The point is a string here, so that a case can post an empty or malformed one.
struct RefusedCase {
  std::string name, number, at, user;
};

class DropRefused : public Drop, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(DropRefused, ChangesNothing) {
  const RefusedCase& c = GetParam();
  handlers({"a", "b"});
  document("GW-1");
  // The keys are fixed so that the cases can name points 70 and 71 as text. Account a handles
  // both, so when a drop for 70 is refused, the reason is the point and not the person.
  exec("INSERT INTO OD_Sequence (ODID, ODNumber, WorkStag, UserList, ContinueType, OrderNumber)"
       " VALUES (70, 'GW-1', 1, 'a', '1', 1), (71, 'GW-1', 1, 'a*b', '1', 2)");
  at("GW-1", 71);  // moved on from 70, where only a handled
  record("GW-1", "a", 70, "1");
  signIn(c.user);
  const Reply r = get("/OD_AcceptDel.asp", {{"ODNumber", c.number}, {"CurrentStag", c.at}});
  EXPECT_FALSE(r.location);
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(stag("GW-1"), 71);
  // The finished record at point 70 must survive unchanged, and no 未处理 record may be added beside
  // it.
  EXPECT_THAT(records(), ElementsAre("a@70:1:改稿"));
}

// The last case uses aa, which contains the handler a: names must match whole. In the case with
// OR, the text starts with a valid 71 and must still be refused as a whole.
INSTANTIATE_TEST_SUITE_P(Handling, DropRefused, ::testing::Values(
    RefusedCase{"EmptyNumber", "", "71", "a"},
    RefusedCase{"UnknownNumber", "GW-9", "71", "a"},
    RefusedCase{"NoPoint", "GW-1", "", "a"},
    RefusedCase{"PointNotANumber", "GW-1", "71 OR 1=1", "a"},
    RefusedCase{"PointTheDocumentHasLeft", "GW-1", "70", "a"},
    RefusedCase{"NotAHandlerOfThePoint", "GW-1", "71", "stranger"},
    RefusedCase{"HandlerNameInsideAnother", "GW-1", "71", "aa"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Drop, BeforeTheStartAndAfterTheEndNothingIsDropped) {
  handlers({"a"});
  document("GW-1");
  const long long p = point("GW-1", 1, "a");
  signIn("a");
  // 0 stands for a flow not yet started and -1 for one that has ended.
  for (long long s : {0LL, -1LL}) {
    at("GW-1", s);
    EXPECT_FALSE(drop("GW-1", p).location);
    // Here the posted point equals the stored state, so a test for equality alone would let the
    // drop through. The state must also be a real point of the flow.
    EXPECT_FALSE(get("/OD_AcceptDel.asp", {{"ODNumber", "GW-1"}, {"CurrentStag", std::to_string(s)}}).location);
    EXPECT_EQ(stag("GW-1"), s);
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_Accept").toInt64(), 0);
}

// Handlers who finish an all-handlers point at the same moment take turns
// on the document: each sees the others' finishes, so the last one moves
// the flow, once.
TEST_F(Drop, HandlersFinishingTogetherMoveTheFlowOnce) {
  const std::vector<std::string> accounts{"h1", "h2", "h3", "h4"};
  handlers(accounts);
  document("GW-1");
  const long long first = point("GW-1", 1, "h1*h2*h3*h4");
  const long long second = point("GW-1", 2, "z");
  // A third point makes a double move visible: two moves would end here and not at the second.
  point("GW-1", 3, "y");
  at("GW-1", first);
  std::vector<std::thread> threads;
  for (const std::string& account : accounts) {
    threads.emplace_back([&, account] {
      // Each handler needs a session of their own, since the account is read from it. The values
      // are set by hand because the threads go straight to the dispatcher.
      Session session("DROP-" + account);
      session.set("UserName", account);
      session.set("islongin", "true");
      Request::Init init;
      init.method = "GET";
      init.path = "/OD_AcceptDel.asp";
      init.rawQuery = "ODNumber=GW-1&CurrentStag=" + std::to_string(first);
      Request request(std::move(init));
      Response response;
      runtime::Dispatcher(env_, *env_.pages).run(request, response, session);
    });
  }
  // The threads use locals by reference, and the result is final only when all of them have ended.
  for (auto& t : threads) t.join();
  EXPECT_EQ(stag("GW-1"), second);
  // All four finishes must be kept, including those that did not move the flow.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_Accept WHERE CurrentStag = ? AND ContinueNext = '1'", {first}).toInt64(), 4);
  EXPECT_THAT(log_.errors(), ::testing::IsEmpty());
}

TEST_F(Drop, ConfirmAndWaitCarryTheDocumentAndItsPoint) {
  // The subject and the number hold markup characters, because the box prints one as text and puts
  // the other into a hidden field.
  const Reply box = get("/OD_AcceptDelAlert.asp", {{"ODNumber", "A&\"1"}, {"ODSubject", "<b>紧急</b>"}, {"CurrentStag", "71"}});
  EXPECT_THAT(box.body, HasSubstr("您确信要删除公文：&lt;b&gt;紧急&lt;/b&gt;"));
  EXPECT_THAT(box.body, Not(HasSubstr("<b>紧急</b>")));
  EXPECT_THAT(box.body, HasSubstr("action=\"OD_AcceptDelWait.asp\""));
  EXPECT_THAT(box.body, HasSubstr("<li>该公文的所有附件及公文反馈记录</li>"));
  EXPECT_THAT(box.body, HasSubstr("name=\"ODNumber\" value=\"A&amp;&quot;1\""));
  // The point goes with the number through the box and the waiting page to the drop itself.
  // Without it the drop could not tell that the document has moved on in the meantime.
  EXPECT_THAT(box.body, HasSubstr("name=\"CurrentStag\" value=\"71\""));
  EXPECT_THAT(box.body, HasSubstr("<input type=\"submit\" name=\"Submit2\" id=\"Submit1\" value=\"删除\""));
  const Reply wait = post("/OD_AcceptDelWait.asp", {{"ODNumber", "A&1"}, {"CurrentStag", "71"}});
  // Two encodings meet here: the & inside the number becomes %26 for the URL, and the & between
  // the parameters becomes &amp; for the HTML.
  EXPECT_THAT(wait.body, HasSubstr("OD_AcceptDel.asp?ODNumber=A%261&amp;CurrentStag=71"));
}

}  // namespace
}  // namespace lumora
