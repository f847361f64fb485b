// Department and request-type option lists and descendant lists: golden
// options for a small tree, the chosen key, and loops in stored data.
#include <gmock/gmock.h>

#include <utility>
#include <vector>

#include "runtime/frame/descendants.h"
#include "runtime/output/trees.h"
#include "tests/support/lookup_fixture.h"

namespace lumora::testing_lookups {
namespace {

using ::testing::HasSubstr;

// A (1) with children B (2) and C (3); B has D (4). Request types mirror it
// with other names, so a mixed-up table shows.
class OptionTrees : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID) VALUES"
         " (1, 'A', 0), (2, 'B<i>&\"', 1), (3, 'C', 1), (4, 'D', 2)");
    exec("INSERT INTO ZQ_ReqType (ReqTypeID, ReqTypeName, ParentID) VALUES"
         " (1, 'r1', 0), (2, 'r2', 1), (3, NULL, 2), (7, 'r7', 0), (8, 'r8', 7), (9, 'r9', 7)");
  }
};

TEST_F(OptionTrees, DepthFirstIndentedOneMarkedSelected) {
  const auto r = run([](runtime::PageContext& ctx) { runtime::tabshowdepartmentchild(ctx, 1, 0, 4); });
  EXPECT_EQ(r.body,
            "<OPTION value=2>|--B&lt;i&gt;&amp;&quot;</OPTION>"
            "<OPTION selected value=4>|--|--D</OPTION>"
            "<OPTION value=3>|--C</OPTION>");
}

TEST_F(OptionTrees, NoSelectedKeyMarksNoneAndLevelSetsTheIndent) {
  for (const Value& none : {Value(), Value(""), Value(99)}) {
    SCOPED_TRACE(none.toText());
    const auto r = run([&](runtime::PageContext& ctx) { runtime::tabshowdepartmentchild(ctx, 2, 3, none); });
    EXPECT_EQ(r.body, "<OPTION value=4>|--|--|--|--D</OPTION>");
  }
}

TEST_F(OptionTrees, RequestTypesReadTheirOwnTableAndEmptyNameKeepsTheIndent) {
  const auto r = run([](runtime::PageContext& ctx) {
    runtime::tabshowreqtypechild(ctx, 1, 0, "3");
    ctx.response.write("|");
    runtime::tabshowreqtypechild(ctx, 3, 0, Value());  // a leaf writes nothing
  });
  EXPECT_EQ(r.body, "<OPTION value=2>|--r2</OPTION><OPTION selected value=3>|--|--</OPTION>|");
}

TEST_F(OptionTrees, CollectorsExtendTheirOwnListOnly) {
  const auto r = run([](runtime::PageContext& ctx) {
    runtime::departmentchild(ctx, 1);
    ctx.response.write("[" + ctx.departmentChildList + "][" + ctx.reqTypeChildList + "]");
    ctx.departmentChildList.clear();
    runtime::departmentchild(ctx, 4);  // a leaf gives its own key
    ctx.reqTypeChildList = "5";
    runtime::reqtypechild(ctx, 7);  // a list in use does not get the starting key
    ctx.response.write("[" + ctx.departmentChildList + "][" + ctx.reqTypeChildList + "]");
  });
  EXPECT_EQ(r.body, "[1,2,4,3][][4][5,8,9]");
}

// A large organisation's list is read in one statement, not one per
// department, and comes out as the walk by parent wrote it: depth first,
// siblings in key order.
TEST_F(OptionTrees, WholeTreeIsReadOnceAndKeepsTheWalksOrder) {
  for (int k = 20; k < 80; ++k)
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID) VALUES (?, ?, ?)",
         {k, "d" + std::to_string(k), k % 3 == 0 ? 3 : (k < 50 ? 1 : k - 30)});
  long long statements = 0;
  const auto r = run([&](runtime::PageContext& ctx) {
    const long long before = ctx.db().statements();
    runtime::tabshowdepartmentchild(ctx, 1, 0, Value());
    statements = ctx.db().statements() - before;
  });
  EXPECT_EQ(statements, 1);
  // 3's children (multiples of 3) follow C; 50..79 not under 3 hang below 20..49.
  EXPECT_THAT(r.body, HasSubstr("<OPTION value=3>|--C</OPTION><OPTION value=21>|--|--d21</OPTION>"
                                "<OPTION value=24>|--|--d24</OPTION>"));
  EXPECT_THAT(r.body, HasSubstr("<OPTION value=20>|--d20</OPTION><OPTION value=50>|--|--d50</OPTION>"
                                "<OPTION value=22>|--d22</OPTION>"));
  EXPECT_THAT(r.body, ::testing::Not(HasSubstr("Error")));
}

// A page writing the options below many top departments reads the tree
// once for all of them; each call writes what it writes alone, a loop in
// the rows stopped as alone.
TEST_F(OptionTrees, RowsReadOnceServeEveryCallAlike) {
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID) VALUES"
       " (5, 'E', 0), (6, 'F', 5), (10, 'X', 11), (11, 'Y', 10)");
  const std::vector<std::pair<Value, Value>> calls = {{1, 4}, {5, Value()}, {10, Value()}, {4, Value()}};
  const auto alone = run([&](runtime::PageContext& ctx) {
    for (const auto& [parent, selected] : calls) runtime::tabshowdepartmentchild(ctx, parent, 1, selected);
  });
  long long statements = 0;
  const auto shared = run([&](runtime::PageContext& ctx) {
    const long long before = ctx.db().statements();
    const runtime::DepartmentRows rows(ctx);
    for (const auto& [parent, selected] : calls) runtime::tabshowdepartmentchild(ctx, rows, parent, 1, selected);
    statements = ctx.db().statements() - before;
  });
  EXPECT_EQ(statements, 1);
  EXPECT_EQ(shared.body, alone.body);
  EXPECT_THAT(shared.body, HasSubstr("<OPTION selected value=4>|--|--|--D</OPTION>"));
  EXPECT_THAT(shared.body, HasSubstr("<OPTION value=6>|--|--F</OPTION><OPTION value=11>|--|--Y</OPTION>"));
}

TEST_F(OptionTrees, LoopInParentIdStopsTheWalk) {
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID) VALUES"
       " (10, 'X', 11), (11, 'Y', 10), (12, 'Self', 12)");
  const auto r = run([](runtime::PageContext& ctx) {
    runtime::tabshowdepartmentchild(ctx, 10, 0, Value());
    runtime::tabshowdepartmentchild(ctx, 12, 0, Value());
    runtime::departmentchild(ctx, 10);
    ctx.response.write("[" + ctx.departmentChildList + "]");
  });
  EXPECT_EQ(r.body, "<OPTION value=11>|--Y</OPTION>[10,11]");
  EXPECT_TRUE(r.logLines.empty());
}

TEST_F(OptionTrees, TreeDeeperThanTheLimitIsReportedNotFollowed) {
  for (int k = 100; k < 180; ++k)
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID) VALUES (?, 'n', ?)", {k + 1, k});
  const auto r = run([](runtime::PageContext& ctx) {
    runtime::tabshowdepartmentchild(ctx, 100, 0, Value());
    ctx.response.write("[end]");
  });
  EXPECT_THAT(r.body, HasSubstr("Out of stack space"));
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQhost.tabshowdepartmentchild[end]"));
  EXPECT_EQ(r.logLines.size(), 1u);
}

TEST_F(OptionTrees, ParentThatIsNoNumberIsReported) {
  const auto r = run([](runtime::PageContext& ctx) {
    runtime::tabshowdepartmentchild(ctx, "1 OR 1=1", 0, Value());
    ctx.response.write("[next]");
  });
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQhost.tabshowdepartmentchild[next]"));
  EXPECT_THAT(r.body, ::testing::Not(HasSubstr("<OPTION")));
}

}  // namespace
}  // namespace lumora::testing_lookups
