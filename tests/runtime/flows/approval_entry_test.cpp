// The approval entry: the entry-condition parser over exact position items,
// and the choice of the entry node over the process graph, loops included.
#include <gmock/gmock.h>

#include "runtime/flows/approval_entry.h"
#include "runtime/frame/startup.h"
#include "testkit/page_test.h"

namespace lumora::runtime {
namespace {

struct ConditionCase {
  std::string condition;
  bool holds;  // for position 12 of department 3
};

TEST(EntryCondition, ReadsTheBuildersFormAndNothingElse) {
  const HeldPosition p{12, 3};
  const ConditionCase cases[] = {
      {" zqid = 12 ", true},
      {" zqid = 1 ", false},
      {" zqid <> 12 ", false},
      {" department = 3 ", true},
      {" department <> 0 ", true},
      {" zqid = 1 or department = 3 ", true},
      {" zqid = 1 and department = 3 ", false},
      {" zqid = 1 and department = 4 or zqid = 12 ", true},  // and binds tighter
      {" zqid = 1 and ( department = 4 or zqid = 12 ) ", false},
      {" ( ( zqid = 12 ) ) ", true},
      {"zqid=12 AND (department=3)", true},
      {"", false},
      {" zqid = 12 or ", false},
      {" zqid = 12 ) ", false},
      {" ( zqid = 12 ", false},
      {" zqid = 12; DELETE FROM ZQ_UserInfor ", false},
      {" zqid = 12 or 1 = 1 ", false},
      {" name = 12 ", false},
      {" zqid > 1 ", false},
      {" zqid = -12 ", false},
      {" zqid = '12' ", false},
      {std::string(200, '(') + " zqid = 12 " + std::string(200, ')'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition.substr(0, 60));
    EXPECT_EQ(entryConditionHolds(c.condition, p), c.holds);
  }
}

class EntryNode : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("li");
    // Positions 12 and 112, both of department 3.
    exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName) VALUES (12, 3, 'p')");
    exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName) VALUES (112, 3, 'p')");
    exec("INSERT INTO OA_CheckProSet (ProcessName, CurrentUsrID) VALUES ('请假', 7)");
    process_ = scalar("SELECT OAID FROM OA_CheckProSet").toInt64();
  }
  void holds(const std::string& duty) { exec("UPDATE ZQ_UserInfor SET Duty = ? WHERE UserName = 'li'", {duty}); }
  // A node: number, its predecessors on agreement and disagreement, whether it is final.
  void node(long long process, int n, int agree, int notAgree, bool final, const std::string& condition) {
    exec("INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, AgreeNode, NotAgreeNode, AgreeFinished,"
         " DisAgreeFinished, EnterCondition) VALUES (?, ?, ?, ?, ?, ?, ?)",
         {process, n, agree, notAgree, final ? "1" : "0", final ? "1" : "0", condition});
  }
  std::optional<long long> entry(const std::string& table = "7");
  long long process_ = 0;
};

// Runs the search inside a page, as the save page does.
class EntryProbe final : public Page {
 public:
  static inline std::string table;
  static inline std::optional<long long> result;
  void I_init(PageContext& ctx) override {
    PQdbconnI_init(ctx);
    result = entryNode(ctx, Value(table), ctx.session.get("UserName"));
  }
};

std::optional<long long> EntryNode::entry(const std::string& table) {
  EntryProbe::table = table;
  EntryProbe::result.reset();
  PageRegistry pages;
  pages.add<EntryProbe>("QuellinSystemThree.PQentryprobe", "/entryprobe.asp");
  env_.pages = &pages;
  get("/entryprobe.asp");
  env_.pages = &testkit::allPages();
  return EntryProbe::result;
}

TEST_F(EntryNode, PositionItemsAreComparedWhole) {
  node(process_, 1, 0, 0, true, " zqid = 12 ");
  holds("112*3");
  EXPECT_EQ(entry(), std::nullopt);
  holds("112*3,12*3*");
  EXPECT_EQ(entry(), 1);
  holds("12*4");  // position 12 belongs to department 3
  EXPECT_EQ(entry(), std::nullopt);
}

TEST_F(EntryNode, FinalNodesFirstThenTheWalkBackThenStartNodes) {
  holds("12*3");
  //  1 (start) --agree--> 2 --agree--> 4 (final)
  //                        3 --disagree--> 4
  node(process_, 1, 0, 0, false, " zqid = 12 ");
  node(process_, 2, 1, 0, false, " zqid = 12 ");
  node(process_, 3, 0, 0, false, " zqid = 12 ");
  node(process_, 4, 2, 3, true, " zqid = 99 ");
  EXPECT_EQ(entry(), 3);  // the disagreement branch before the agreement branch
  exec("UPDATE OA_ProcessNode SET EnterCondition = ' zqid = 12 ' WHERE NodeNumber = 4");
  EXPECT_EQ(entry(), 4);
  exec("UPDATE OA_ProcessNode SET EnterCondition = '' WHERE NodeNumber IN (3, 4)");
  EXPECT_EQ(entry(), 2);
  exec("UPDATE OA_ProcessNode SET EnterCondition = '' WHERE NodeNumber <> 1");
  EXPECT_EQ(entry(), 1);
  // A start node that no final node reaches.
  exec("DELETE FROM OA_ProcessNode");
  node(process_, 1, 0, 0, false, " department = 3 ");
  node(process_, 2, 0, 0, true, "");
  EXPECT_EQ(entry(), 1);
}

TEST_F(EntryNode, ALoopInTheGraphEndsTheWalk) {
  holds("12*3");
  node(process_, 1, 2, 3, false, "");
  node(process_, 2, 1, 1, false, "");
  node(process_, 3, 2, 9, true, "");   // 9 was deleted
  EXPECT_EQ(entry(), std::nullopt);
  node(process_, 4, 0, 0, false, " zqid = 12 ");
  EXPECT_EQ(entry(), 4);
}

TEST_F(EntryNode, EachProcessUsesItsOwnNodes) {
  holds("12*3");
  node(-1, 5, 0, 0, true, " zqid = 12 ");
  node(-2, 6, 0, 0, true, " zqid = 12 ");
  node(process_, 7, 0, 0, true, " zqid = 12 ");
  EXPECT_EQ(entry("-1"), 5);
  EXPECT_EQ(entry("-2"), 6);
  EXPECT_EQ(entry("7"), 7);
  EXPECT_EQ(entry("8"), std::nullopt);  // a table without a process set
}

}  // namespace
}  // namespace lumora::runtime
