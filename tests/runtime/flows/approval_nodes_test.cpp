// The approval-node helpers: who decides at a node, who has passed an
// application on, and the type name of a table's process.
#include "runtime/flows/approval_nodes.h"

#include <gmock/gmock.h>

#include "tests/support/lookup_fixture.h"

namespace lumora::testing_lookups {
namespace {

using ::testing::HasSubstr;

// Table 30 is bound to process 5 of type 报销; -1 is the vehicle process.
class ApprovalNodes : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    exec("INSERT INTO OA_ApplyType (OAID, TypeName) VALUES (2, '报销')");
    exec("INSERT INTO OA_CheckProSet (OAID, CurrentUsrID, ApplyType) VALUES"
         " (5, 30, 2), (6, 32, 99), (7, 33, NULL)");
    exec("INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, AuthorDuty) VALUES"
         " (5, 1, '*12*14*'), (5, 2, '12*14'), (5, 3, '*'), (5, 4, ''), (5, 5, NULL), (-1, 1, '*14*')");
    addUser("clerk1", "pw", "1", "14*3");
    addUser("clerk2", "pw", "1", "141*3");
    addUser("clerk3", "pw", "1", "");
    exec("INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, CurrentStag, Checker, ContinueNext) VALUES"
         " (30, 100, 1, 'clerk1', '1'), (30, 101, 1, 'clerk1', '0'), (30, 102, 1, 'clerk1', NULL),"
         " (30, 103, 1, 'clerk1', 'x')");
  }
};

struct PowerCase {
  const char* user;
  Value table, node;
  bool answer, reported;
};

TEST_F(ApprovalNodes, DecidersAreThePositionsOfTheNode) {
  const PowerCase cases[] = {
      {"clerk1", 30, 1, true, false},
      {"clerk2", 30, 1, false, false},  // "*141*" holds no "*14*"
      {"clerk1", 30, 2, true, false},   // without enclosing "*"
      {"clerk1", 30, 3, false, false},
      {"clerk1", 30, 4, false, false},
      {"ghost", 30, 3, false, false},   // no position to test: the account is not read
      {"clerk1", 31, 1, false, false},  // no process set
      {"clerk3", 30, 1, false, false},  // no positions
      {"clerk1", -1, 1, true, false},
      {"clerk1", "-1", 1, true, false},
      {"clerk1", 30, 5, false, true},   // Null AuthorDuty
      {"clerk1", "x", 1, false, true},
      {"ghost", 30, 1, false, true},    // no account row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.table.toText() + "/" + c.node.toText());
    const auto r = run([&](runtime::PageContext& ctx) {
      ctx.response.write(runtime::localhaspower(ctx, c.table, c.node, c.user) ? "[true]" : "[false]");
    });
    EXPECT_THAT(r.body, ::testing::EndsWith(c.answer ? "[true]" : "[false]"));
    EXPECT_EQ(!r.logLines.empty(), c.reported) << r.body;
  }
}

TEST_F(ApprovalNodes, SessionUserUnlessTheHostNamesAnother) {
  session().set("UserName", "clerk2");
  const auto r = run([](runtime::PageContext& ctx) {
    ctx.response.write(std::string(runtime::localhaspower(ctx, 30, 1, "clerk1") ? "T" : "F") +
                       (runtime::myhaschecked(ctx, 30, 100, 1, "clerk1") ? "T" : "F") +
                       (runtime::myhaschecked(ctx, 30, 100, 1) ? "T" : "F"));
  });
  EXPECT_EQ(r.body, "TTF");
}

struct CheckedCase {
  const char* user;
  int row, node;
  bool answer, reported;
};

TEST_F(ApprovalNodes, PassedOnOnlyWhenContinueNextIsOne) {
  const CheckedCase cases[] = {
      {"clerk1", 100, 1, true, false},
      {"CLERK1", 100, 1, true, false},  // the database's text comparison
      {"clerk1", 101, 1, false, false},  // saved, not passed on
      {"clerk1", 102, 1, false, false},
      {"clerk1", 100, 2, false, false},
      {"clerk2", 100, 1, false, false},
      {"clerk1", 103, 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.row));
    const auto r = run([&](runtime::PageContext& ctx) {
      ctx.response.write(runtime::myhaschecked(ctx, 30, c.row, c.node, c.user) ? "[true]" : "[false]");
    });
    EXPECT_THAT(r.body, ::testing::EndsWith(c.answer ? "[true]" : "[false]"));
    EXPECT_EQ(!r.logLines.empty(), c.reported) << r.body;
  }
}

TEST_F(ApprovalNodes, TypeNameOfTheProcessSet) {
  const auto r = run([](runtime::PageContext& ctx) {
    using runtime::gettypename;
    ctx.response.write("[" + gettypename(ctx, 30).toText() + "][" + gettypename(ctx, -1).toText() + "][" +
                       gettypename(ctx, 31).toText() + "][" + gettypename(ctx, 32).toText() + "]");
    ctx.response.write("[" + gettypename(ctx, 33).toText() + "]");
  });
  EXPECT_THAT(r.body, ::testing::StartsWith("[报销][][][] Error Invalid use of Null"));
  EXPECT_THAT(r.body, ::testing::EndsWith(" Routine : PQhost.gettypename[]"));
}

TEST_F(ApprovalNodes, PositionListOfAnAccount) {
  exec("UPDATE ZQ_UserInfor SET Duty = '12*3,14*3' WHERE UserName = 'clerk1'");
  exec("UPDATE ZQ_UserInfor SET Duty = NULL WHERE UserName = 'clerk3'");
  const auto r = run([](runtime::PageContext& ctx) {
    using runtime::dutylist;
    ctx.response.write("[" + dutylist(ctx, "clerk1").toText() + "][" + dutylist(ctx, "clerk2").toText() + "]");
    ctx.response.write("[" + dutylist(ctx, "clerk3").toText() + "]");
  });
  EXPECT_THAT(r.body, ::testing::StartsWith("[*12*14*][*141*] Error Invalid use of Null"));
  EXPECT_THAT(r.body, ::testing::EndsWith(" Routine : PQhost.dutylist[]"));
}

}  // namespace
}  // namespace lumora::testing_lookups
