// The plan tree: the gate, the full view of the administrators, the blocks
// of the token holders, and stored trees that loop or use wide keys.
#include <gmock/gmock.h>

#include "tests/workplan/support/plan_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Stores a small plan tree, signs in users with different right lists and reads the HTML that the
// tree page returns for them. The same six plans are in place before each test body runs, so a
// test that changes the tree starts from a known shape. The checks recognise plans by their links:
// an edit link stands for a plan listed in a row, a head link for the plan that opens a block.
// Tests that read the tree sign in first, because the page's content depends on the session.
class PlanTree : public PlanTest {
 protected:
  // 5 holds 12, which holds 13 (holding 14) and 30 below 13; 7 stands apart.
  void SetUp() override {
    PlanTest::SetUp();
    plan(5, 0, "五");
    plan(12, 5, "十二");
    plan(13, 12, "十三");
    plan(14, 13, "十四");
    plan(30, 14, "三十");
    plan(7, 0, "七<b>");
  }
  Reply tree() { return get("/workplan/CatlogList.asp"); }
  // The search resumes one byte after a hit, so overlapping hits count too: "aa" is found twice in
  // "aaa".
  static std::size_t count(const std::string& body, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = body.find(what); at != std::string::npos; at = body.find(what, at + 1)) ++n;
    return n;
  }
  // The closing quote ends the key, so the link of 12 does not match inside that of 120.
  static std::string editLink(long long key) { return "CatLog.asp?AddOrEdit=edit&ZQID=" + std::to_string(key) + "'"; }
  // In the full view the root link has this same form with key 0.
  static std::string headLink(int key) { return "ParentID=" + std::to_string(key) + "' title='新建下级计划'"; }
};

TEST_F(PlanTree, WithoutTheMenuFlagThePageStaysBlankEvenForSa) {
  // The menu flag is checked even for this user, and its value by exact case: YES leaves the page
  // as blank as no flag, while the stream test gets the tree with yes.
  signIn("sa");
  const Reply r = tree();
  EXPECT_THAT(r.body, Not(HasSubstr("计划列表管理")));
  // A missing flag gives an empty page without a redirect, unlike a missing right, which leads to
  // the message page.
  EXPECT_FALSE(r.location);
  session().set("WorkPlanAuthor", "YES");
  EXPECT_THAT(tree().body, Not(HasSubstr("计划列表管理")));
}

TEST_F(PlanTree, AdministratorsSeeTheWholeTreeUnderTheRoot) {
  // The list also holds a token for plan 12, yet no block for 12 appears: the full view takes
  // precedence over the blocks.
  signInLists("boss", {"CHKPMM07*CHKPMC12*"});
  const Reply r = tree();
  EXPECT_THAT(r.body, HasSubstr("<a href='CatLog.asp?AddOrEdit=add&ParentID=0' title='新建下级计划' >"
                                "<font color=green>计划列表阶梯图</font> ︻<br>新建计划<br>︼ </a>"));
  for (int key : {5, 12, 13, 14, 30, 7}) EXPECT_THAT(r.body, HasSubstr(editLink(key)));
  EXPECT_THAT(r.body, Not(HasSubstr(headLink(12))));  // the full view has no blocks
  EXPECT_THAT(r.body, HasSubstr("七&lt;b&gt;"));
  // The name is encoded by where it stands: entities in the cell text, percent-encoded UTF-8 in
  // the query value, where %3C is the less-than sign.
  EXPECT_THAT(r.body, HasSubstr("DelCatlog.asp?ZQID=7&amp;Name=%E4%B8%83%3Cb%3E"));
  // Indentation: top plans 30, their children 90, then 120.
  EXPECT_THAT(r.body, HasSubstr("<td width=30 nowrap></td><td width='100%' class=DepartListCell><table border=0 "
                                "cellpadding=0 cellspacing=0 width='100%'><tr><td nowrap><font color=red><img "
                                "align=middle src='../images/tree_OFolder.gif' id=Out5i"));
  EXPECT_THAT(r.body, HasSubstr("<td width=90 nowrap></td><td width='100%' class=DepartListCell><table border=0 "
                                "cellpadding=0 cellspacing=0 width='100%'><tr><td nowrap><font color=red><img "
                                "align=middle src='../images/tree_OFolder.gif' id=Out12i"));
  EXPECT_THAT(r.body, HasSubstr("<td width=120 nowrap></td><td width='100%' class=DepartListCell><table border=0 "
                                "cellpadding=0 cellspacing=0 width='100%'><tr><td nowrap><font color=red><img "
                                "align=middle src='../images/tree_OFolder.gif' id=Out13i"));
  EXPECT_THAT(r.logLines, IsEmpty());
}

struct BlockCase {
  std::string name;
  // One entry per position of the user, each a run of tokens closed by stars.
  std::vector<std::string> lists;
  std::vector<int> heads;      // block heads, in page order
  std::vector<int> editable;   // plans with an edit link
  std::vector<int> fixed;      // plans without one
};
using lumora::testkit::PrintTo;  // a failing case reports its name
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }
class PlanBlocks : public PlanTree, public ::testing::WithParamInterface<BlockCase> {};

// Tokens for 30 and 12 give the single head 12, because 30 hangs below 12 through 14 and 13. Plan
// 30 then appears as an editable row inside that block, while the head itself has no edit link.
TEST_P(PlanBlocks, OneBlockPerTopmostGrantedPlan) {
  const BlockCase& c = GetParam();
  signInLists("u1", c.lists);
  const Reply r = tree();
  std::size_t last = 0;
  for (int head : c.heads) {
    const std::size_t at = r.body.find(headLink(head));
    ASSERT_NE(at, std::string::npos) << head;
    EXPECT_GT(at, last);
    last = at;
  }
  // The title is counted without a key, so a head that the case does not list, or a root link,
  // makes the total too large.
  EXPECT_EQ(count(r.body, "title='新建下级计划'"), c.heads.size());
  // Exactly one link also shows that a plan covered by two tokens is not listed twice.
  for (int key : c.editable) EXPECT_EQ(count(r.body, editLink(key)), 1u) << key;
  for (int key : c.fixed) EXPECT_THAT(r.body, Not(HasSubstr(editLink(key)))) << key;
  EXPECT_THAT(r.logLines, IsEmpty());
}

// Heads follow the keys and not the order of the tokens, so a list naming 12 before 7 still gives
// 7 first. CHKPMS5* gives no head for 5, and CHKPMC120* adds none either.
INSTANTIATE_TEST_SUITE_P(Tokens, PlanBlocks, ::testing::Values(
    BlockCase{"SubPlanToken", {"CHKPMC12*"}, {12}, {13, 14, 30}, {5, 12, 7}},
    BlockCase{"TokenBelowAnotherThroughPlansWithout", {"CHKPMC30*CHKPMC12*"}, {12}, {13, 14, 30}, {5, 12}},
    BlockCase{"UnrelatedPlansAscending", {"CHKPMC12*", "CHKPMC7*"}, {7, 12}, {13}, {5, 7, 12}},
    BlockCase{"SameTokenFromTwoPositions", {"CHKPMC12*", "CHKFOU01*CHKPMC12*"}, {12}, {13}, {5, 12}},
    BlockCase{"ViewTokenAndLongerKeyAreNoMaintainToken", {"CHKPMS5*CHKPMC120*CHKPMC12*"}, {12}, {13}, {5}}),
    [](const auto& info) { return info.param.name; });

TEST_F(PlanTree, ABlockWithoutChildrenHasItsHeadAlone) {
  signInLists("u1", {"CHKPMC30*"});
  const Reply r = tree();
  EXPECT_THAT(r.body, HasSubstr(headLink(30) + " ><font color=green>三十</font> ︻<br>新<br>︼ </a>"));
  EXPECT_THAT(r.body, Not(HasSubstr("CatLog.asp?AddOrEdit=edit")));
}

TEST_F(PlanTree, OnlyATokenOfADeletedPlanIsNoRight) {
  // No plan 99 is stored, so the token leaves the user with nothing to maintain.
  signInLists("u1", {"CHKPMC99*"});
  const Reply r = tree();
  // The assertion ends the test here if there is no redirect, because the next check dereferences
  // the location.
  ASSERT_TRUE(r.location);
  EXPECT_EQ(*r.location, "../MessageboxNone.asp?Msg=%E5%AF%B9%E4%B8%8D%E8%B5%B7%EF%BC%8C%E6%82%A8%E6%B2%A1%E6%9C%89"
                         "%E8%AF%A5%E6%9D%83%E9%99%90%EF%BC%81");
}

TEST_F(PlanTree, ALoopInTheStoredTreeStopsTheBranch) {
  exec("UPDATE OA_Work_Plan SET ParentID = 30 WHERE ZQID = 12");  // 12 → 13 → 14 → 30 → 12
  signInLists("u1", {"CHKPMC13*"});
  const Reply r = tree();
  // From 13 the walk goes to 14, 30 and 12, whose child is 13 again. It must stop there, so the
  // head and the three rows appear once each and the page still reaches its closing tag.
  EXPECT_EQ(count(r.body, headLink(13)), 1u);
  for (int key : {14, 30, 12}) EXPECT_EQ(count(r.body, editLink(key)), 1u) << key;
  EXPECT_THAT(r.body, HasSubstr("</html>"));
}

TEST_F(PlanTree, WideKeysAreWholeNumbers) {
  // 40000 is above the 16-bit limit of 32767, and 2000000000 still fits a signed 32-bit integer.
  plan(40000, 5, "宽");
  plan(2000000000LL, 40000, "更宽");
  signInLists("u1", {"CHKPMC40000*"});
  const Reply r = tree();
  EXPECT_THAT(r.body, HasSubstr(headLink(40000)));
  EXPECT_THAT(r.body, HasSubstr(editLink(2000000000LL)));
  EXPECT_THAT(r.logLines, IsEmpty());
}

TEST_F(PlanTree, WaitPageLoadsTheTree) {
  const Reply r = get("/workplan/CatlogListWait.asp");
  EXPECT_THAT(r.body, HasSubstr("<meta http-equiv=\"refresh\" content=\"0;url=CatlogList.asp\">"));
  EXPECT_THAT(r.body, HasSubstr("系统正在组织计划列表结构<br><br>请稍后...."));
}

}  // namespace
}  // namespace lumora::testkit
