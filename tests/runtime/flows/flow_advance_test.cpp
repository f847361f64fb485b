// The flow-advance rule: when a point is passed, the refusal of a decision
// made on a point the record has left, and one move under two deciders.
#include "runtime/flows/flow_advance.h"

#include <latch>
#include <thread>

#include <gmock/gmock.h>

#include "testkit/page_test.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

using runtime::flow::FlowRecord;
using runtime::flow::FlowStep;
using runtime::flow::isPassed;
using runtime::flow::PassRule;

// Every test starts from one car application, key 7, standing at point 5, and from four accounts
// of which only wang and li count as active. Tests that expect the record not to move compare
// against that 5, so changing it here changes their meaning.
class FlowAdvance : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    addUser("wang", "x");
    addUser("li", "x");
    addUser("zhao", "x", "0");  // departed
    addUser("chen", "x", "2");  // not yet approved
    exec("INSERT INTO OA_Car_Apply (OAID, UserName, WorkStag) VALUES (7, 'zhou', 5)");
  }
  // Names a record by table, key column, key value and stage column. The key stays a parameter so
  // that a test can also point at a row that does not exist, as key 8 does below.
  static FlowRecord car(long long key) { return {"OA_Car_Apply", "OAID", Value(key), "WorkStag"}; }
  long long stageOf(long long key) {
    return scalar("SELECT WorkStag FROM OA_Car_Apply WHERE OAID = ?", {key}).toInt64();
  }
};

// The rule gets two lists of bare account names: whom the point lists, and whose pass is recorded.
// The second may hold accounts that are not in the first.
struct PassCase {
  std::string name;
  PassRule rule;
  std::vector<std::string> handlers, passedBy;
  bool passed;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class PassCases : public FlowAdvance, public ::testing::WithParamInterface<PassCase> {};

// Only names are handed over, so whether an account is still active has to come from the user rows
// that the fixture put into db().
TEST_P(PassCases, PassedWhenEveryActiveHandlerHasPassedOn) {
  const PassCase& c = GetParam();
  EXPECT_EQ(isPassed(db(), c.rule, c.handlers, c.passedBy), c.passed);
}

// Under Every, accounts that are not active are not waited for: {wang, zhao} is passed once wang
// has passed, and {zhao} alone leaves nobody to wait for. Under AnyOne the same filter works the
// other way, as a pass by the departed zhao does not count and the point stays open. Names match
// without regard to case, so WANG settles both wang and Wang.
INSTANTIATE_TEST_SUITE_P(
    Flow, PassCases,
    ::testing::Values(
        PassCase{"EveryAllPassed", PassRule::Every, {"wang", "li"}, {"li", "wang"}, true},
        PassCase{"EveryOneMissing", PassRule::Every, {"wang", "li"}, {"wang"}, false},
        PassCase{"DepartedDoesNotHoldUp", PassRule::Every, {"wang", "zhao"}, {"wang"}, true},
        PassCase{"UnapprovedDoesNotHoldUp", PassRule::Every, {"wang", "chen"}, {"wang"}, true},
        PassCase{"ListedTwiceCountsOnce", PassRule::Every, {"wang", "wang", "Wang"}, {"WANG"}, true},
        PassCase{"UnknownAccountDoesNotHoldUp", PassRule::Every, {"wang", "ghost"}, {"wang"}, true},
        PassCase{"PassOfUnlistedCountsNothing", PassRule::Every, {"wang", "li"}, {"wang", "zhou"},
                 false},
        PassCase{"NoActiveHandlerLeft", PassRule::Every, {"zhao"}, {}, true},
        PassCase{"AnyOneHasPassed", PassRule::AnyOne, {"wang", "li"}, {"li"}, true},
        PassCase{"AnyOneNobody", PassRule::AnyOne, {"wang", "li"}, {}, false},
        PassCase{"AnyOneOnlyDepartedPassed", PassRule::AnyOne, {"wang", "zhao"}, {"zhao"}, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(FlowAdvance, StepOnTheCurrentPointMovesOnCommit) {
  {
    // The inner block destroys the step before the stage is read, so the check sees only what was
    // committed.
    FlowStep step(db(), car(7), 5);
    ASSERT_TRUE(step.isCurrent());
    step.moveTo(6);
    step.commit();
  }
  EXPECT_EQ(stageOf(7), 6);
}

TEST_F(FlowAdvance, StepNotCommittedLeavesEverythingAsItWas) {
  {
    FlowStep step(db(), car(7), 5);
    // This row is not written through the step, yet it must vanish with the uncommitted move: the
    // count below is 0 again.
    exec("INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, CurrentStag, Checker) VALUES (-1, 7, 5, 'wang')");
    step.moveTo(9998);
  }
  EXPECT_EQ(stageOf(7), 5);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_CheckProcess").toInt64(), 0);
}

TEST_F(FlowAdvance, DecisionOnALeftOrMissingPointIsNotCurrent) {
  struct Case {
    const char* name;
    long long key, at;
  } cases[] = {{"PointLeft", 7, 4}, {"RecordMissing", 8, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A record at 5 refuses a decision made at 4, and key 8 has no row at all. Both come back as
    // not current instead of as an exception.
    FlowStep step(db(), car(c.key), c.at);
    EXPECT_FALSE(step.isCurrent());
  }
  EXPECT_EQ(stageOf(7), 5);
}

// Two approvers of a point that waits for both pass on at the same moment,
// each on its own connection: the second to run sees the first's decision,
// so the record moves exactly once.
TEST_F(FlowAdvance, TwoDecidersAtOnceMoveTheRecordOnce) {
  // How the two threads interleave is left to chance, so the race is run eight times, each round
  // from a cleared decision table and stage 5.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    exec("DELETE FROM OA_CheckProcess");
    exec("UPDATE OA_Car_Apply SET WorkStag = 5 WHERE OAID = 7");
    std::atomic<int> moves = 0, stale = 0;
    std::latch start(2);
    auto decide = [&](const std::string& me) {
      auto conn = env_.dbFactory->open(connectString_);
      // Both connections are open before the latch releases, so the time taken to connect does not
      // put the deciders one after the other.
      start.arrive_and_wait();
      FlowStep step(*conn, car(7), 5);
      if (!step.isCurrent()) {
        // Neither decider may end here: the first to run finds one pass of two and leaves the
        // record at 5, so the second still finds its point current.
        ++stale;
        return;
      }
      conn->execute("INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, CurrentStag, Checker, ContinueNext)"
                    " VALUES (-1, 7, 5, ?, '1')",
                    {me});
      std::vector<std::string> passed;
      for (const db::Row& r : conn->query("SELECT Checker FROM OA_CheckProcess"
                                          " WHERE CurrentUsrID = -1 AND UsrID = 7 AND CurrentStag = 5"
                                          " AND ContinueNext = '1'"))
        passed.push_back(r["Checker"].toText());
      // The first to run reads one name and does not move; the second reads both and moves to 6.
      // Had both read before either committed, each would see only its own pass and moves would
      // stay 0.
      if (isPassed(*conn, PassRule::Every, {"wang", "li"}, passed)) {
        step.moveTo(6);
        ++moves;
      }
      // The commit also runs when nothing moved, because the other decider needs to find this
      // decision.
      step.commit();
    };
    std::thread a(decide, "wang"), b(decide, "li");
    a.join();
    b.join();
    EXPECT_EQ(moves.load(), 1);
    EXPECT_EQ(stale.load(), 0);
    EXPECT_EQ(stageOf(7), 6);
  }
}

}  // namespace
}  // namespace lumora
