// The department tree: who sees which part of it, the order of its nodes,
// and names that must show and travel exactly as stored.
#include <gmock/gmock.h>

#include "tests/core/departments/org_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// An empty shown list means that the page must be empty altogether.
struct ScopeCase {
  std::string name, user;
  Rights rights;
  std::vector<std::string> shown, hidden;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
void PrintTo(const ScopeCase& c, std::ostream* os) { *os << c.name; }

class DepartmentTree : public OrgTest {};
class TreeScope : public OrgTest, public ::testing::WithParamInterface<ScopeCase> {};

// The root line for the whole organisation, with its link to add a top department. It must be a
// raw string: JavaScript reads \x3Ca as "<" followed by "a", because its escape takes two digits,
// whereas an ordinary C++ literal would take all three.
const std::string kWholeRoot =
    R"(foldersTree = gFld("Lumora软件 \x3Ca href=\"Department.asp?AddOrEdit=add\x26ParentID=0\"\x3E)";

TEST_P(TreeScope, ShowsThePartOfTheTreeTheRightsReach) {
  const ScopeCase& c = GetParam();
  // Department 1 is the own department in every case, though only CHKHRS02 makes the page depend
  // on it.
  signIn(c.user, c.rights, 1);
  const Reply reply = get("/DepartMentlist.asp");
  for (const auto& s : c.shown) EXPECT_THAT(reply.body, HasSubstr(s));
  for (const auto& s : c.hidden) EXPECT_THAT(reply.body, Not(HasSubstr(s)));
  if (c.shown.empty()) EXPECT_EQ(reply.body, "");
}

// The number in auxN is the depth below the root. In the whole tree 会计科 is aux2 under 总部; when 总部
// is itself the root, the same department moves up to aux1 and the add link carries ParentID=1.
// "sa" needs no rights for the whole tree, and 孤儿 stays out even there.
INSTANTIATE_TEST_SUITE_P(
    Departments, TreeScope,
    ::testing::Values(
        ScopeCase{"NoRight", "clerk", {"CHKHRS03"}, {}, {}},
        ScopeCase{"SaWithoutPosts", "sa", {},
                  {kWholeRoot, R"(aux1 = generateTree(foldersTree, "总部")",
                   R"(aux2 = generateTree(aux1, "会计科")", R"(aux3 = generateTree(aux2, "出纳组")"},
                  {"孤儿"}},
        ScopeCase{"WholeOrganisation", "hr1", {"CHKHRS01"}, {kWholeRoot, "总部"}, {"孤儿"}},
        ScopeCase{"OwnDepartment", "hr2", {"CHKHRS02"},
                  {R"(foldersTree = gFld("总部\x3Ca href=\"Department.asp?AddOrEdit=add\x26ParentID=1\"\x3E)",
                   R"(aux1 = generateTree(foldersTree, "会计科")", R"(aux2 = generateTree(aux1, "出纳组")",
                   R"(insDoc(aux1, gLnk("S", "R\x26amp;D)"},
                  // Neither the other top department nor the own department's posts.
                  {"ParentID=2", "经理", "岗位hr2", "Lumora软件"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(DepartmentTree, TopLevelByOrderNumberAndPostsAfterSubDepartments) {
  signIn("sa");
  const std::string body = get("/DepartMentlist.asp").body;
  const auto at = [&](std::string_view s) { return body.find(s); };
  ASSERT_NE(at(R"(aux1 = generateTree(foldersTree, "R\x26amp;D)"), std::string::npos);
  EXPECT_LT(at(R"(aux1 = generateTree(foldersTree, "R\x26amp;D)"),
            at(R"(aux1 = generateTree(foldersTree, "总部")"));
  // The posts of a department follow everything below it: 出纳组 comes first, then the post of its
  // parent 会计科, and last 经理, the post of 总部.
  EXPECT_LT(at(R"(aux3 = generateTree(aux2, "出纳组")"), at(R"(insDoc(aux2, gLnk("S", "R\x26amp;D)"));
  EXPECT_LT(at(R"(insDoc(aux2, gLnk("S", "R\x26amp;D)"), at(R"(insDoc(aux1, gLnk("S", "经理)"));
}

TEST_F(DepartmentTree, NamesShowAsStoredAndTheDeleteLinkCarriesTheWholeName) {
  // Together the two statements leave the name in place whether or not Usr_Init has a row: the
  // update changes a row that exists, and the insert adds one only when there is none.
  exec("UPDATE Usr_Init SET IncName = ?", {"A&B <公司>"});
  exec("INSERT INTO Usr_Init (IncName) SELECT ? WHERE NOT EXISTS (SELECT 1 FROM Usr_Init)", {"A&B <公司>"});
  signIn("sa");
  const std::string body = get("/DepartMentlist.asp").body;
  // Encoded for the markup, then escaped for the script string.
  EXPECT_THAT(body, HasSubstr(R"(gFld("A\x26amp;B \x26lt;公司\x26gt; \x3Ca)"));
  EXPECT_THAT(body, HasSubstr(R"(generateTree(foldersTree, "R\x26amp;D \x26quot;\x26lt;b\x26gt;\'", )"));
  // The name inside the link is encoded for the address, with the space as a plus and the single
  // quote as %27. Only the ampersand between the parameters is then escaped for the script. An
  // unencoded ampersand would cut the name off after "R".
  EXPECT_THAT(body, HasSubstr(R"(DelDepartMent.asp?DepartMentID=2\x26DepartName=R%26D+%22%3Cb%3E%27\")"));
  EXPECT_THAT(body, HasSubstr(R"(gLnk("S", "R\x26amp;D \x26quot;\x26lt;b\x26gt;\'\x26nbsp;)"));
  EXPECT_THAT(body, Not(HasSubstr("<b>")));
}

TEST_F(DepartmentTree, LoopInStoredParentsIsDrawnOnce) {
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID) VALUES (6, '甲', 7), (7, '乙', 6)");
  // The own department is 6, so 6 becomes the root and 7 its child. The child of 7 is 6 again, and
  // the walk must stop there.
  signIn("hr2", {"CHKHRS02"}, 6);
  const std::string body = get("/DepartMentlist.asp").body;
  EXPECT_THAT(body, HasSubstr(R"(aux1 = generateTree(foldersTree, "乙")"));
  EXPECT_THAT(body, Not(HasSubstr(R"(generateTree(aux1, "甲")")));
}

TEST_F(DepartmentTree, OwnDepartmentThatIsNoNumberShowsNothingBelowTheRoot) {
  signIn("hr2", {"CHKHRS02"}, 1);
  // Must follow signIn, which gives the account department 1. An empty number must match nothing
  // and must not widen the view to the whole tree.
  session().set("DepartMentID", "");
  const std::string body = get("/DepartMentlist.asp").body;
  EXPECT_THAT(body, HasSubstr("foldersTree = gFld("));
  EXPECT_THAT(body, Not(HasSubstr("generateTree(foldersTree")));
}

TEST_F(DepartmentTree, TreeWithoutDepartmentsHasTheRootAlone) {
  // With no rows to draw, the root must still appear, because its link is the way to add the first
  // department.
  exec("DELETE FROM ZQ_Department");
  signIn("sa");
  const std::string body = get("/DepartMentlist.asp").body;
  EXPECT_THAT(body, HasSubstr(kWholeRoot));
  EXPECT_THAT(body, Not(HasSubstr("generateTree(foldersTree")));
}

}  // namespace
}  // namespace lumora::testkit
