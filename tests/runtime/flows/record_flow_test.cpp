// The record flow on both modules' tables: the point after a passed one
// (ties by key, idle points passed by when asked), the move of a passed
// point, and the ended flow that closes to changes only where its tables
// say so.
#include "runtime/flows/record_flow.h"

#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora::runtime::flows::record_flow {
namespace {

using lumora::testkit::PrintTo;

// Q1 and D1 give each module one record to work on. D1 already stands at -1, the value nextPoint
// returns for the end of a flow, while Q1 starts at 0.
class RecordFlow : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    addUser("wang", "x");
    addUser("li", "x");
    addUser("zhao", "x", "0");  // departed
    exec("INSERT INTO QA_Manage (QANumber, Author, ODSubject, CurrentStag) VALUES ('Q1', 'wang', 's', 0)");
    exec("INSERT INTO OD_Manage (ODNumber, Author, ODSubject, CurrentStag) VALUES ('D1', 'wang', 's', -1)");
  }
  // Table and column names come from the FlowTables, so one helper serves both modules; they are
  // joined into the text because SQL parameters can carry only values. The highest key is taken as
  // that of the new row, which holds while a single connection inserts and keys grow.
  long long point(const FlowTables& t, const std::string& number, const std::string& users, long long order) {
    exec("INSERT INTO " + std::string(t.points) + " (" + std::string(t.number) +
             ", WorkStag, UserList, IsInsert, ContinueType, OrderNumber) VALUES (?, 1, ?, '1', '0', ?)",
         {Value(number), Value(users), Value(order)});
    return scalar("SELECT MAX(" + std::string(t.key) + ") FROM " + std::string(t.points)).toInt64();
  }
};

// Points are named by their index in the list, since the keys are known only after the inserts.
// They are inserted in list order, so a higher index also means a higher key.
struct NextCase {
  std::string name;
  std::vector<std::pair<std::string, long long>> points;  // handlers and order, keys in this order
  long long fromOrder;
  std::size_t fromPoint;  // index of the point passed, or points.size() for the head
  IdlePoints idle;
  int expected;           // index of the next point, -1 for the end
};

class NextPoints : public RecordFlow, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextPoints, FollowOrderThenKey) {
  const NextCase& c = GetParam();
  std::vector<long long> keys;
  for (const auto& [users, order] : c.points) keys.push_back(point(kRequestFlow, "Q1", users, order));
  // An index past the end means that no point has been passed yet, and key 0 stands for that. With
  // order 0 the search then begins ahead of the first point, so HeadIsTheLowest picks order 1
  // although it was inserted second.
  const long long fromKey = c.fromPoint < keys.size() ? keys[c.fromPoint] : 0;
  const long long next = nextPoint(db(), kRequestFlow, Value("Q1"), c.fromOrder, fromKey, c.idle);
  // The -1 is tested first because it must not be used as an index into keys.
  EXPECT_EQ(next, c.expected < 0 ? -1 : keys[c.expected]);
}

// In TieGoesByKey both points have order 2, so the one with the higher key follows the first.
// IdleWaitedOn and IdlePassedBy use the same three points and differ only in the last argument:
// Wait stops at the departed zhao, PassBy goes on to li. An unknown account makes a point idle
// too, while one active account in a mixed list, in whatever case, keeps it from being skipped.
INSTANTIATE_TEST_SUITE_P(
    RecordFlow, NextPoints,
    ::testing::Values(
        NextCase{"NextGreaterOrder", {{"wang", 2}, {"li", 3}, {"wang", 5}}, 3, 1, IdlePoints::Wait, 2},
        NextCase{"LastEnds", {{"wang", 2}, {"li", 3}}, 3, 1, IdlePoints::Wait, -1},
        NextCase{"TieGoesByKey", {{"wang", 2}, {"li", 2}}, 2, 0, IdlePoints::Wait, 1},
        NextCase{"HeadIsTheLowest", {{"li", 4}, {"wang", 1}}, 0, 2, IdlePoints::Wait, 1},
        NextCase{"IdleWaitedOn", {{"wang", 1}, {"zhao", 2}, {"li", 3}}, 1, 0, IdlePoints::Wait, 1},
        NextCase{"IdlePassedBy", {{"wang", 1}, {"zhao", 2}, {"li", 3}}, 1, 0, IdlePoints::PassBy, 2},
        NextCase{"EmptyListPassedBy", {{"wang", 1}, {"", 2}, {"*ghost*", 3}}, 1, 0, IdlePoints::PassBy, -1},
        NextCase{"ActiveInAMixedList", {{"wang", 1}, {"zhao*LI", 2}}, 1, 0, IdlePoints::PassBy, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(RecordFlow, PassedPointMovesTheRecordPastIdlePoints) {
  const long long first = point(kRequestFlow, "Q1", "wang*li", 1);
  point(kRequestFlow, "Q1", "zhao", 2);
  const long long third = point(kRequestFlow, "Q1", "li", 3);
  exec("UPDATE QA_Manage SET CurrentStag = ? WHERE QANumber = 'Q1'", {Value(first)});
  exec("INSERT INTO QA_Accept (QANumber, Acceptor, CurrentStag, ContinueNext) VALUES ('Q1', 'WANG', ?, '1')",
       {Value(first)});
  // The point is read once and handed to both attempts below; only the accept rows change between
  // them.
  const auto at = currentPoint(db(), kRequestFlow, Value("Q1"));
  ASSERT_TRUE(at.has_value());
  {
    auto step = stepAt(db(), kRequestFlow, Value("Q1"), first);
    // Only wang has passed on, so the answer is false and this step ends without a commit. Its
    // block closes before the next step is opened on the same connection.
    EXPECT_FALSE(advanceWhenPassed(db(), kRequestFlow, step, Value("Q1"), *at, IdlePoints::PassBy));
  }
  exec("INSERT INTO QA_Accept (QANumber, Acceptor, CurrentStag, ContinueNext) VALUES ('Q1', 'li', ?, '1')",
       {Value(first)});
  {
    auto step = stepAt(db(), kRequestFlow, Value("Q1"), first);
    EXPECT_TRUE(advanceWhenPassed(db(), kRequestFlow, step, Value("Q1"), *at, IdlePoints::PassBy));
    // advanceWhenPassed makes the move inside the step, but committing it is left to the caller.
    step.commit();
  }
  // The result is the third point and not the second, because the second lists only the departed
  // zhao and PassBy was asked for.
  EXPECT_EQ(scalar("SELECT CurrentStag FROM QA_Manage WHERE QANumber = 'Q1'").toInt64(), third);
}

TEST_F(RecordFlow, EndedFlowClosesOnlyWhereItsTablesSaySo) {
  point(kRequestFlow, "Q1", "li", 2);
  // D1 stands at -1 from the set-up, so now both flows have ended and the different answers below
  // can come only from their table descriptions.
  exec("UPDATE QA_Manage SET CurrentStag = -1 WHERE QANumber = 'Q1'");
  point(kDocumentFlow, "D1", "li", 2);
  const auto request = flowEditOf(db(), kRequestFlow, Value("Q1"), "WANG");
  const auto document = flowEditOf(db(), kDocumentFlow, Value("D1"), "wang");
  // Both results are optional, so they are checked before they are dereferenced.
  ASSERT_TRUE(request && document);
  EXPECT_TRUE(request->editor);
  EXPECT_FALSE(request->mayChange(2));
  EXPECT_FALSE(request->mayInsertAfter(2));
  EXPECT_TRUE(document->mayChange(2));
  EXPECT_FALSE(flowEditOf(db(), kRequestFlow, Value("Q2"), "wang").has_value());
  // Locking depends on the record being there, not on the flow being open: the ended Q1 can be
  // locked, the absent Q2 cannot.
  EXPECT_TRUE(lockFlow(db(), kRequestFlow, Value("Q1")));
  EXPECT_FALSE(lockFlow(db(), kRequestFlow, Value("Q2")));
}

TEST_F(RecordFlow, HandlerRowsHoldEachListedAccountOnce) {
  const long long key = point(kRequestFlow, "Q1", "", 1);
  // Five pieces come to two rows: the blank one, the repeat WANG and the name of 51 characters are
  // left out, and wang and li remain.
  writeHandlers(db(), kRequestFlow, key, "wang**WANG*li*" + std::string(51, 'x'));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QA_PointHandler WHERE PointID = ?", {Value(key)}).toInt64(), 2);
  // A second write replaces the rows of the point and does not add to them.
  writeHandlers(db(), kRequestFlow, key, "zhao");
  EXPECT_EQ(scalar("SELECT Account FROM QA_PointHandler WHERE PointID = ?", {Value(key)}).toText(), "zhao");
  removeHandlers(db(), kRequestFlow, key);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QA_PointHandler").toInt64(), 0);
  writeHandlers(db(), kDocumentFlow, key, "wang");  // the documents keep no rows
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QA_PointHandler").toInt64(), 0);
}

// Both ways of finding waiting records, the list text and the handler rows,
// agree on the same flows.
TEST_F(RecordFlow, WaitingRecordsAgreeWithAndWithoutHandlerRows) {
  exec("INSERT INTO OD_Manage (ODNumber, Author, ODSubject, CurrentStag) VALUES ('D2', 'wang', 's', 0)");
  exec("INSERT INTO QA_Manage (QANumber, Author, ODSubject, CurrentStag) VALUES ('Q2', 'wang', 's', 0)");
  for (const FlowTables* t : {&kDocumentFlow, &kRequestFlow}) {
    const std::string one = t == &kDocumentFlow ? "D1" : "Q1", two = t == &kDocumentFlow ? "D2" : "Q2";
    const long long a = point(*t, one, "li*WANG*", 1);
    // The account wangli begins with the name searched for, so a plain substring match would count
    // this record as well. Only a whole entry between stars may match, which keeps the count at 1.
    const long long b = point(*t, two, "wangli", 1);
    writeHandlers(db(), *t, a, "li*WANG*");
    writeHandlers(db(), *t, b, "wangli");
    exec("UPDATE " + std::string(t->records) + " SET CurrentStag = ? WHERE " + std::string(t->number) + " = ?",
         {Value(a), Value(one)});
    exec("UPDATE " + std::string(t->records) + " SET CurrentStag = ? WHERE " + std::string(t->number) + " = ?",
         {Value(b), Value(two)});
    // The query is built once and run twice, so the drop from 1 to 0 comes from the accept row
    // alone; the record still stands at the same point.
    const auto q = waitingFor(*t, "wang");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + q.from + " WHERE " + q.where, q.params).toInt64(), 1) << t->records;
    exec("INSERT INTO " + std::string(t->accepts) + " (" + std::string(t->number) +
             ", Acceptor, CurrentStag, ContinueNext) VALUES (?, 'Wang', ?, '1')",
         {Value(one), Value(a)});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + q.from + " WHERE " + q.where, q.params).toInt64(), 0) << t->records;
  }
}

}  // namespace
}  // namespace lumora::runtime::flows::record_flow
