// The per-plan rights window and its save: the boxes show exact tokens, and
// the save grants and removes one plan's tokens, writing only the lists
// that change, all of them or none.
#include <gmock/gmock.h>

#include "tests/workplan/support/plan_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Stores plans, departments and positions with right lists, then opens the rights window and posts
// its save as an administrator. The two sides use different numbers: a box or a posted entry is
// named after the position, while the token kept in that position's list carries the plan. The
// window is checked in the returned HTML, the save by reading the lists back from the database.
class RoleList : public PlanTest {
 protected:
  void SetUp() override {
    PlanTest::SetUp();
    plan(1, 0, "一");
    plan(10, 0, "十");
    // Department 53 names a parent that is not stored, so it and its position 63 fall outside the
    // tree. Department 54 has a lower order number than 51 and must come first.
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES"
         " (51, '总部<', 0, 2), (52, '分部', 51, 1), (53, '孤立', 99, 1), (54, '空', 0, 1)");
    // CHKPMC10* starts like a token of plan 1 but belongs to plan 10, and position 62 starts with
    // a null list.
    exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName, FunList) VALUES"
         " (61, 51, '经理', 'CHKPMC10*CHKPMS1*'), (62, 52, '职员', NULL), (63, 53, '外人', 'CHKPMC1*')");
    signInLists("boss", {"CHKPMM07*"});
  }
  // A null list comes back as empty text, which is what the tests expect of an untouched position
  // 62.
  std::string list(int position) { return scalar("SELECT FunList FROM ZQ_DutyPower WHERE ZQID = ?", {position}).toText(); }
};

TEST_F(RoleList, BoxesShowTheTokensOfThisPlanOnly) {
  const Reply r = get("/workplan/RoleList.asp", {{"type", "DOC"}, {"ZQID", "1"}});
  // Position 61 holds CHKPMC10* and CHKPMS1*. For plan 1 that ticks the second box alone, since 10
  // must not pass for 1.
  EXPECT_THAT(r.body, HasSubstr("<input type=checkbox name=CHKPMC61>目录维护 <input type=checkbox name=CHKPMS61 checked>查阅"));
  EXPECT_THAT(r.body, HasSubstr("<input type=checkbox name=CHKPMC62>目录维护 <input type=checkbox name=CHKPMS62>查阅"));
  EXPECT_THAT(r.body, Not(HasSubstr("CHKPMC63")));  // its department lies outside the tree
  EXPECT_THAT(r.body, HasSubstr("&nbsp;总部&lt;"));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"ProID\" value=\"1\">"));
  // Departments by their order; a child indented 60.
  EXPECT_LT(r.body.find("id=Out54i"), r.body.find("id=Out51i"));
  EXPECT_THAT(r.body, HasSubstr("<td width=60>&nbsp;</td><td class=DepartListCell width='100%'><table border=0 "
                                "bgcolor=gold><tr><td><font color=red><img align=middle src='images/tree_OFolder.gif' id=Out52i"));
  EXPECT_THAT(r.logLines, IsEmpty());
}

TEST_F(RoleList, ALoopInTheDepartmentTreeStopsTheBranch) {
  exec("UPDATE ZQ_Department SET ParentID = 52 WHERE DepartMentID = 51");
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID) VALUES (55, '顶', 0)");
  exec("UPDATE ZQ_Department SET ParentID = 55 WHERE DepartMentID = 52");
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID) VALUES (56, '环', 51)");
  exec("UPDATE ZQ_Department SET ParentID = 56 WHERE DepartMentID = 52");  // 51 → 52 → 56 → 51, none at the top
  const Reply r = get("/workplan/RoleList.asp", {{"ZQID", "1"}});
  // The closing tag shows that the page was written to its end in spite of the loop.
  EXPECT_THAT(r.body, HasSubstr("</html>"));
}

// The list of position 62 before the save, the posted entries, and the list expected afterwards,
// with plan 1 as the edited plan.
struct SaveCase {
  std::string name, stored, roleList, saved;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }
class RoleSave : public RoleList, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(RoleSave, GrantsAndRemovesThisPlansTokens) {
  const SaveCase& c = GetParam();
  exec("UPDATE ZQ_DutyPower SET FunList = ? WHERE ZQID = 62", {c.stored});
  const Reply r = post("/workplan/RoleListDo.asp", {{"roleList", c.roleList}, {"ProID", "1"}});
  EXPECT_THAT(r.body, HasSubstr("window.location.href = \"../MessageBoxCLose.asp?msg="));
  EXPECT_EQ(list(62), c.saved);
}

// In OtherPlansTokensStay the post ticks CHKPMS62 and has no entry for CHKPMC62. So CHKPMC1* is
// removed, CHKPMS1* is added at the end, and the tokens of plans 10 and 21 keep their order.
// Entries for 620 or 6 do not count for position 62, and a list without its closing star gets one
// before a token is added.
INSTANTIATE_TEST_SUITE_P(Lists, RoleSave, ::testing::Values(
    SaveCase{"EmptyListGetsTheTokenAlone", "", "*CHKPMC62#1*CHKPMS62#0*", "CHKPMC1*"},
    SaveCase{"HeldTokenIsNotDoubled", "CHKPMC1*", "*CHKPMC62#1*", "CHKPMC1*"},
    SaveCase{"UntickedLosesEveryCopy", "CHKPMS1*A01*CHKPMS1*", "*CHKPMC62#0*CHKPMS62#0*", "A01*"},
    SaveCase{"OtherPlansTokensStay", "CHKPMC10*CHKPMS10*CHKPMC1*CHKPMS21*", "*CHKPMS62#1*", "CHKPMC10*CHKPMS10*CHKPMS21*CHKPMS1*"},
    SaveCase{"NoListRemovesBoth", "CHKPMC1*CHKPMS1*", "", ""},
    SaveCase{"AnotherPositionsEntryGrantsNothing", "", "*CHKPMC620#1*CHKPMC6#1*", ""},
    SaveCase{"ListWithoutClosingStar", "A01", "*CHKPMS62#1*", "A01*CHKPMS1*"}),
    [](const auto& info) { return info.param.name; });

TEST_F(RoleList, OnlyChangedListsAreWrittenAllOrNone) {
  // Any write to 63 fails; a save that leaves its list alone goes through.
  failOn("ZQ_DutyPower", "UPDATE", "OLD.ZQID = 63");
  // Both entries confirm tokens that are already held, so no list changes and the trigger on 63 is
  // not reached.
  const Reply unchanged = post("/workplan/RoleListDo.asp", {{"roleList", "*CHKPMC63#1*CHKPMS61#1*"}, {"ProID", "1"}});
  EXPECT_THAT(unchanged.body, HasSubstr("MessageBoxCLose.asp"));
  // 62 is written first, then 63 fails: 62 keeps its old list.
  const Reply changed = post("/workplan/RoleListDo.asp", {{"roleList", "*CHKPMC62#1*CHKPMS61#1*"}, {"ProID", "1"}});
  // This post has no entry for 63, which therefore loses CHKPMC1* and hits the trigger. The write
  // to 62 is undone along with it.
  EXPECT_THAT(changed.body, HasSubstr(" Routine : PQWorrolelistdo.I_init"));
  EXPECT_THAT(changed.body, Not(HasSubstr("MessageBoxCLose.asp")));
  EXPECT_EQ(list(62), "");
  EXPECT_EQ(list(61), "CHKPMC10*CHKPMS1*");
  EXPECT_EQ(list(63), "CHKPMC1*");
}

TEST_F(RoleList, AKeyThatIsNoWholeNumberBuildsNoToken) {
  // Pasted into a token, the third key would give CHKPMC1*CHKPMM07*, which is two tokens, the
  // second being the one the administrator here signs in with.
  for (const std::string key : {"", "1.0", "1*CHKPMM07", "abc"}) {
    const Reply r = post("/workplan/RoleListDo.asp", {{"roleList", "*CHKPMC62#1*"}, {"ProID", key}});
    EXPECT_EQ(list(62), "");
    EXPECT_THAT(r.body, Not(HasSubstr("MessageBoxCLose.asp")));
  }
}

}  // namespace
}  // namespace lumora::testkit
