// The user-group page: the grouping mode it stores (the other flags kept),
// the group it selects, the member save over one own group only, and the
// data script of the member editor.
#include <gmock/gmock.h>

#include <optional>
#include <string>

#include "platform/db/statement_count.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using lumora::testkit::PrintTo;

// Drives the user-group page through its requests and checks both the stored rows and the script
// it writes. GroupModes covers the grouping mode kept as one character of the settings text. The
// Groups fixture seeds accounts, two groups of the signed-in user and one of another user; the
// selection and save suites build on it and read members back through one helper. The remaining
// tests look at encoding, at the lists of available and chosen users, at the number of statements
// a view needs, and at a save that fails.
struct ModeCase {
  std::string name, groupType;
  std::optional<std::string> stored;  // nullopt: no settings row
  std::string after;                  // SysConfig afterwards
};

class GroupModes : public PageTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(GroupModes, StoresTheModeKeepingTheOtherFlags) {
  const ModeCase& c = GetParam();
  signIn("me");
  // Without a stored text no row is inserted, so these cases also show that the page creates the
  // settings row itself.
  if (c.stored) exec("INSERT INTO SA_SysPersonal (UserName, SysConfig) VALUES ('me', ?)", {*c.stored});
  get("/QQGroup.asp", {{"GroupType", c.groupType}});
  EXPECT_EQ(scalar("SELECT SysConfig FROM SA_SysPersonal WHERE UserName = 'me'").toText(), c.after);
}

// Twenty characters with a letter in second place, the one the mode is written to; the other
// characters show whether the rest of the text survives.
const std::string k20 = "1x345678901234567890";
// The second character becomes 0 for tree, 1 for depart and 2 for user: 1x345... turns into
// 12345... for user. Mode names are matched with their case, so Tree counts as unknown and leaves
// a full text alone. A text that is too short is replaced, not padded: 12345 with user gives 02
// followed by eighteen zeros, and even an unknown mode repairs it.
INSTANTIATE_TEST_SUITE_P(
    Tools, GroupModes,
    ::testing::Values(ModeCase{"TreeNoRow", "tree", std::nullopt, "00000000000000000000"},
                      ModeCase{"DepartNoRow", "depart", std::nullopt, "01000000000000000000"},
                      ModeCase{"UserNoRow", "user", std::nullopt, "02000000000000000000"},
                      ModeCase{"OtherCaseNoRowStillWritten", "Tree", std::nullopt, "00000000000000000000"},
                      ModeCase{"UnknownNoRow", "x", std::nullopt, "00000000000000000000"},
                      ModeCase{"TreeKeepsFlags", "tree", k20, "10345678901234567890"},
                      ModeCase{"DepartKeepsFlags", "depart", k20, "11345678901234567890"},
                      ModeCase{"UserKeepsFlags", "user", k20, "12345678901234567890"},
                      ModeCase{"OtherCaseKeepsAll", "Tree", k20, k20},
                      ModeCase{"UnknownKeepsAll", "x", k20, k20},
                      ModeCase{"ShortRepaired", "user", "12345", "02000000000000000000"},
                      ModeCase{"ShortUnknownRepaired", "x", "12345", "00000000000000000000"}),
    [](const auto& info) { return info.param.name; });

// Shared data for the page tests. Order numbers, letter case and account states are chosen so that
// a missing owner filter or a comparison that minds case changes an expected result.
class Groups : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    addUser("a", "pw", "1", "", 1, "甲");
    addUser("b", "pw", "1", "", 2, "乙");
    addUser("c", "pw", "1", "", 1, "丙");
    // The state 3 marks an account that the list of available users must leave out.
    addUser("gone", "pw", "3", "", 1, "离");
    signIn("me", {}, 1);
    mine_ = group("me", "组一", 2);
    second_ = group("me", "组二", 5);
    // Order number 1 is lower than both own groups have, so a selection that ignored the owner
    // would pick this group first.
    theirs_ = group("other", "他组", 1);
    // The member A belongs to account a, so matching members to accounts must ignore case. Account
    // c is a member of the foreign group only and therefore stays available to me.
    exec("INSERT INTO OA_QQGroupUser (GroupID, UserName) VALUES (?, 'A'), (?, 'c'), (?, 'b')",
         {mine_, theirs_, theirs_});
  }
  long long group(const std::string& owner, const std::string& name, int order) {
    exec("INSERT INTO OA_QQGroup (UserName, GroupName, OrderNumber) VALUES (?, ?, ?)", {owner, name, order});
    return db().lastInsertId("OA_QQGroup").toInt64();
  }
  // Flattens a group's members into one text such as A;b; so that a single comparison covers
  // names, spelling, duplicates and extra rows. The sort makes it independent of insertion order.
  std::string members(long long g) {
    std::string out;
    for (const auto& row : query("SELECT UserName FROM OA_QQGroupUser WHERE GroupID = ? ORDER BY UserName", {g}))
      out += row["UserName"].toText() + ";";
    return out;
  }
  long long mine_ = 0, second_ = 0, theirs_ = 0;
};

TEST_F(Groups, FirstGroupIsSelectedWithoutAChoice) {
  // Mode 2 makes the page check the third radio button, show the cust table and hide the treegroup
  // table, as asserted below.
  exec("INSERT INTO SA_SysPersonal (UserName, SysConfig) VALUES ('me', '02000000000000000000')");
  const Reply r = get("/QQGroup.asp");
  const std::string k = std::to_string(mine_);
  EXPECT_THAT(r.body, HasSubstr("onclick=\"window.location.href='QQGroup.asp?ftype=" + k +
                                "'\" style=\"background:#08246b; color:#ffffff\">"));
  EXPECT_THAT(r.body, HasSubstr("QQGroupInfor.asp?action=editclass&OAID=" + k + "','','width=250,height=110,top=130,"
                                "left=250')\">"));
  EXPECT_THAT(r.body, HasSubstr("<input type=radio name=groupUser id=groupUser value=2 checked"));
  EXPECT_THAT(r.body, HasSubstr("<table id=cust name=cust width=\"100%\" height=\"85%\" cellspacing=5>"));
  EXPECT_THAT(r.body, HasSubstr("<table id=treegroup name=treegroup width=\"100%\" height=\"85%\" cellspacing=5 "
                                "style=\"display: none\">"));
  EXPECT_THAT(r.body, Not(HasSubstr("他组")));
}

// One way of naming a group in ftype; second tells whether the second own group is to be selected,
// otherwise the page must fall back to the first.
struct SelectCase {
  std::string name;
  int which;  // 0 own second group, 1 another user's, 2 deleted, 3.. literal text
  std::string text;
  bool second;
};

class GroupSelect : public Groups, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(GroupSelect, OnlyAnOwnGroupIsSelected) {
  const SelectCase& c = GetParam();
  std::string ftype = c.text;
  if (c.which == 0) ftype = std::to_string(second_);
  if (c.which == 1) ftype = std::to_string(theirs_);
  if (c.which == 2) {
    // The group is created and deleted again, so its key was valid once and belonged to the user,
    // unlike the foreign key.
    const long long gone = group("me", "去", 9);
    exec("DELETE FROM OA_QQGroup WHERE OAID = ?", {gone});
    ftype = std::to_string(gone);
  }
  // Case 4 sends no ftype at all, which differs from sending an empty one.
  const Reply r = c.which == 4 ? get("/QQGroup.asp") : get("/QQGroup.asp", {{"ftype", ftype}});
  const std::string chosen = std::to_string(c.second ? second_ : mine_);
  EXPECT_THAT(r.body, HasSubstr("ftype=" + chosen + "'\" style=\"background:#08246b"));
  // The key set for the save form must agree with the highlighted row, or a save would go to a
  // group other than the one shown.
  EXPECT_THAT(r.body, HasSubstr("GroupID.value = \"" + chosen + "\""));
}

INSTANTIATE_TEST_SUITE_P(Tools, GroupSelect,
                         ::testing::Values(SelectCase{"Own", 0, "", true}, SelectCase{"Foreign", 1, "", false},
                                           SelectCase{"Deleted", 2, "", false}, SelectCase{"Zero", 3, "0", false},
                                           SelectCase{"Text", 3, "abc", false}, SelectCase{"Absent", 4, "", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Groups, NoGroupDisablesTheEditor) {
  // The foreign group stays in the table, so the page must judge by the user's own groups and not
  // by an empty table.
  exec("DELETE FROM OA_QQGroup WHERE UserName = 'me'");
  const Reply r = get("/QQGroup.asp");
  EXPECT_THAT(r.body, HasSubstr("没有对用户分组"));
  EXPECT_THAT(r.body, HasSubstr("action=editclass&OAID=0','','width=250,height=110,top=130,left=250')\" disabled>"));
  EXPECT_THAT(r.body, HasSubstr("id=SourceUser name=SourceUser size=12 style=\"width: 160px\" "
                                "ondblclick=\"doSeleOne()\" disabled>"));
  // The tag closes without disabled: the department list stays usable while the editor controls
  // are switched off.
  EXPECT_THAT(r.body, HasSubstr("<select id=DepartMentID name=DepartMentID onchange=\"ChangeDepart()\">"));
  EXPECT_THAT(r.body, Not(HasSubstr("TargetUser.options.add")));
}

TEST_F(Groups, NamesAreEncodedWhereTheyLand) {
  exec("UPDATE OA_QQGroup SET GroupName = '<b>x' WHERE OAID = ?", {mine_});
  // The name combines a quote, a closing script tag and a line break, since it lands inside a
  // script string: the first and last would end the string, the tag would end the whole script
  // block.
  addUser("q", "pw", "1", "", 1, "O\"Neil</script>\nx");
  session().set("TureName", "<i>me");
  const Reply r = get("/QQGroup.asp");
  EXPECT_THAT(r.body, HasSubstr("align=absmiddle>&lt;b&gt;x</td>"));
  EXPECT_THAT(r.body, HasSubstr("<b>&lt;i&gt;me</b>"));
  EXPECT_THAT(r.body, Not(HasSubstr("</script>\nx")));
  EXPECT_THAT(r.body, Not(HasSubstr("O\"Neil")));
}

TEST_F(Groups, AvailableUsersLeaveOutMembersOfOwnGroupsAndInactive) {
  const Reply r = get("/QQGroup.asp");
  const std::size_t data = r.body.find("var TotalCount");
  ASSERT_NE(data, std::string::npos);
  // Cutting the page at the first data variable keeps the checks below from matching text in the
  // markup before it.
  const std::string script = r.body.substr(data);
  EXPECT_THAT(script, HasSubstr("var TotalCount = 3;"));  // b, c and me; a is in my group, gone departed
  // The value joins account and department, here b and 2, and the numbering starts at 1.
  EXPECT_THAT(script, HasSubstr("addUser(1, \"b#2\", \"乙\");"));
  EXPECT_THAT(script, HasSubstr("addUser(2, \"c#1\", \"丙\");"));
  EXPECT_THAT(script, HasSubstr("addUser(3, \"me#1\""));
  // The label comes from the account, the value from the member row, which keeps its stored
  // spelling A.
  EXPECT_THAT(script, HasSubstr("TargetUser.options.add(new Option(\"甲\", \"A\"));"));
  EXPECT_THAT(script, Not(HasSubstr("离")));
}

TEST_F(Groups, UserWithoutDepartmentHasAnEmptyDepartmentPart) {
  // A NULL department must not drop the account or shift the numbering: c keeps place 2 and its
  // value simply ends after the number sign.
  exec("UPDATE ZQ_UserInfor SET DepartMentID = NULL WHERE UserName = 'c'");
  const Reply r = get("/QQGroup.asp");
  EXPECT_THAT(r.body, HasSubstr("addUser(2, \"c#\", \"丙\");"));
}

// The department select reads the tree once, however many top departments
// there are, and writes each one's sub-departments below it.
TEST_F(Groups, DepartmentSelectReadsTheTreeOnce) {
  // Measures one page view as the difference of a running counter. The counter belongs to this
  // thread, so the figure relies on the page being served on it.
  const auto statementsOfPage = [&](std::string* body) {
    const long long before = db::statementsOnThisThread();
    *body = get("/QQGroup.asp").body;
    return db::statementsOnThisThread() - before;
  };
  // Adds a pair for each k, a top department 100+k and its child 200+k. k has to stay below 100,
  // or the keys of tops and children would collide.
  const auto addTops = [&](int from, int to) {
    for (int k = from; k < to; ++k)
      exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (?, ?, 0, ?), (?, ?, ?, 0)",
           {100 + k, "T" + std::to_string(k), k, 200 + k, "C" + std::to_string(k), 100 + k});
  };
  addTops(0, 2);
  std::string few, many;
  // The first view also reads the account's sign-in generation, which the
  // host then keeps.
  get("/QQGroup.asp");
  const long long fewStatements = statementsOfPage(&few);
  addTops(2, 30);
  const long long manyStatements = statementsOfPage(&many);
  // The second view has 28 more top departments; one statement per department would raise the
  // count by at least that many.
  EXPECT_EQ(manyStatements, fewStatements);
  EXPECT_THAT(few, HasSubstr("<option value=\"101\">T1</option><OPTION value=201>|--C1</OPTION>"));
  EXPECT_THAT(many, HasSubstr("<option value=\"129\">T29</option><OPTION value=229>|--C29</OPTION>"));
}

// One posted member list with the members expected in both groups, so that a save reaching the
// wrong group shows up too.
struct SaveCase {
  std::string name;
  bool inForm;     // IsSave in the form (else only in the query)
  bool ownGroup;   // GroupID names my group (else another user's)
  std::string list;
  std::string mineAfter, theirsAfter;
};

class GroupSaves : public Groups, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(GroupSaves, SavesExactlyThePostedMembers) {
  const SaveCase& c = GetParam();
  const std::string target = std::to_string(c.ownGroup ? mine_ : theirs_);
  Fields form{{"GroupID", target}, {"UserList", c.list}};
  // ftype names my group in every case, so in the foreign case the selected group and the posted
  // GroupID differ and neither may change.
  Fields query{{"ftype", std::to_string(mine_)}};
  (c.inForm ? form : query).emplace_back("IsSave", "true");
  post("/QQGroup.asp", form, query);
  EXPECT_EQ(members(mine_), c.mineAfter);
  EXPECT_EQ(members(theirs_), c.theirsAfter);
}

// Posting a;b to a group holding A gives A;b; because a matches the stored A, whose spelling
// stays. Of b;B the first spelling is kept, once. Empty items are skipped, an empty list clears
// the group, and a name without an account is stored as it is. IsSave in the query alone saves
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Tools, GroupSaves,
    ::testing::Values(SaveCase{"Empty", true, true, "", "", "b;c;"},
                      SaveCase{"Two", true, true, "a;b", "A;b;", "b;c;"},
                      SaveCase{"Twice", true, true, "b;b", "b;", "b;c;"},
                      SaveCase{"OtherCaseOnce", true, true, "b;B", "b;", "b;c;"},
                      SaveCase{"StoredSpellingStays", true, true, "a", "A;", "b;c;"},
                      SaveCase{"EmptyItemsSkipped", true, true, "a;;b;", "A;b;", "b;c;"},
                      SaveCase{"Unchanged", true, true, "A", "A;", "b;c;"},
                      SaveCase{"UnknownAccountStored", true, true, "nobody", "nobody;", "b;c;"},
                      SaveCase{"OnlyInQuery", false, true, "b", "A;", "b;c;"},
                      SaveCase{"ForeignGroup", true, false, "a", "A;", "b;c;"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Groups, SaveFailingHalfWayKeepsTheOldMembers) {
  // The posted list drops A and adds b and c. With the insert failing, A is still there only if
  // its removal is undone as well.
  failOn("OA_QQGroupUser", "INSERT");
  const Reply r = post("/QQGroup.asp", {{"IsSave", "true"}, {"GroupID", std::to_string(mine_)}, {"UserList", "b;c"}});
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQqqgroup.I_init"));
  EXPECT_EQ(members(mine_), "A;");
}

TEST_F(Groups, SaveShowsTheStoredMembersAfterwards) {
  // The reply to the save itself is checked: it must be built after the rows changed, so b has
  // moved to the chosen list and a is available again.
  const Reply r = post("/QQGroup.asp", {{"IsSave", "true"}, {"GroupID", std::to_string(mine_)}, {"UserList", "b"}},
                       {{"ftype", std::to_string(mine_)}});
  const std::string script = r.body.substr(r.body.find("var TotalCount"));
  EXPECT_THAT(script, HasSubstr("TargetUser.options.add(new Option(\"乙\", \"b\"));"));
  EXPECT_THAT(script, HasSubstr("addUser(1, \"a#1\", \"甲\");"));
  EXPECT_THAT(script, Not(HasSubstr("\"b#2\"")));
}

}  // namespace
}  // namespace lumora::testkit
