// The group form: add, edit and delete touch only groups of the signed-in
// user, a key of no such group answers the gone message, and the values are
// checked before any statement on both engines alike.
#include <gmock/gmock.h>

#include <string>

#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using lumora::testkit::PrintTo;

// Posts the group form as user me and compares the reply script with the rows left in OA_QQGroup
// and OA_QQGroupUser. The GroupForm fixture seeds one group of that user and one of somebody else,
// each with one member, so the tests start from two groups and two member rows. Two case tables
// drive the parameterised suites, one over action and owner, one over the submitted values; single
// tests cover adding, a failing delete and the edit form.
const std::string kGone = "alert(\"该用户组不存在，可能已被删除！\")";

class GroupForm : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("me");
    // Stored as ME while the session belongs to me, so the cases on this group pass only if
    // ownership is compared without regard to case.
    mine_ = group("ME", "组一");
    theirs_ = group("other", "他组");
    exec("INSERT INTO OA_QQGroupUser (GroupID, UserName) VALUES (?, 'a'), (?, 'b')", {mine_, theirs_});
  }
  long long group(const std::string& owner, const std::string& name) {
    exec("INSERT INTO OA_QQGroup (UserName, GroupName, OrderNumber) VALUES (?, ?, 1)", {owner, name});
    // Must follow the insert directly, before another insert changes what lastInsertId returns.
    return db().lastInsertId("OA_QQGroup").toInt64();
  }
  long long groups() { return scalar("SELECT COUNT(*) FROM OA_QQGroup").toInt64(); }
  long long memberRows() { return scalar("SELECT COUNT(*) FROM OA_QQGroupUser").toInt64(); }
  long long mine_ = 0, theirs_ = 0;
};

struct ActionCase {
  std::string name, action;
  int owner;  // 0 mine, 1 another user's, 2 missing
  std::string alert;
  // Names expected afterwards; an empty text means the row is gone, as the query then finds
  // nothing.
  std::string nameOfMine, nameOfTheirs;
  long long groupsAfter, membersAfter;
};

class GroupActions : public GroupForm, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(GroupActions, ChangeOnlyOwnGroups) {
  const ActionCase& c = GetParam();
  const std::string key = c.owner == 0 ? std::to_string(mine_) : c.owner == 1 ? std::to_string(theirs_) : "999";
  // The second argument is the form, the third the query string: key and values travel in the
  // body, action and save in the address.
  const Reply r = post("/QQGroupInfor.asp", {{"OAID", key}, {"GroupName", "新名"}, {"OrderNumber", "3"}},
                       {{"action", c.action}, {"save", "true"}});
  EXPECT_THAT(r.body, HasSubstr("window.moveTo(-8000,-100);\r\nalert(\"" + c.alert + "\");\r\nwindow.close();\r\n"
                                "opener.location.reload();\r\n"));
  EXPECT_EQ(scalar("SELECT GroupName FROM OA_QQGroup WHERE OAID = ?", {mine_}).toText(), c.nameOfMine);
  EXPECT_EQ(scalar("SELECT GroupName FROM OA_QQGroup WHERE OAID = ?", {theirs_}).toText(), c.nameOfTheirs);
  EXPECT_EQ(groups(), c.groupsAfter);
  EXPECT_EQ(memberRows(), c.membersAfter);
}

// DeleteOwn goes from 2 groups and 2 member rows to 1 and 1, so members must go with their group.
// A foreign key and a missing one give the same alert, so the answer does not reveal that the
// foreign group exists.
INSTANTIATE_TEST_SUITE_P(
    Tools, GroupActions,
    ::testing::Values(ActionCase{"EditOwn", "editclass", 0, "更新组成功", "新名", "他组", 2, 2},
                      ActionCase{"EditForeign", "editclass", 1, "该用户组不存在，可能已被删除！", "组一", "他组", 2, 2},
                      ActionCase{"EditMissing", "editclass", 2, "该用户组不存在，可能已被删除！", "组一", "他组", 2, 2},
                      ActionCase{"DeleteOwn", "delclass", 0, "删除成功", "", "他组", 1, 1},
                      ActionCase{"DeleteForeign", "delclass", 1, "该用户组不存在，可能已被删除！", "组一", "他组", 2, 2},
                      ActionCase{"DeleteMissing", "delclass", 2, "该用户组不存在，可能已被删除！", "组一", "他组", 2, 2}),
    [](const auto& info) { return info.param.name; });

TEST_F(GroupForm, AddStoresAGroupOfTheUserAndReloadsThePane) {
  const Reply r = post("/QQGroupInfor.asp", {{"GroupName", " 十个字的组名称十个 "}, {"OrderNumber", "0"}},
                       {{"action", "addclass"}, {"save", "true"}});
  EXPECT_THAT(r.body, HasSubstr("alert(\"添加组成功\")"));
  EXPECT_THAT(r.body, HasSubstr("try { opener.opener.frames['list'].location.reload(); } catch (e) {}"));
  EXPECT_EQ(scalar("SELECT UserName FROM OA_QQGroup WHERE GroupName = ' 十个字的组名称十个 '").toText(), "me");
}

TEST_F(GroupForm, DeleteFailingLeavesGroupAndMembers) {
  // Failing the member delete alone leaves the counting queries below usable; both counts staying
  // at 2 shows that group and members are deleted together or not at all.
  failOn("OA_QQGroupUser", "DELETE");
  const Reply r = get("/QQGroupInfor.asp", {{"action", "delclass"}, {"OAID", std::to_string(mine_)}});
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQqqgroupinfor.I_init"));
  EXPECT_EQ(groups(), 2);
  EXPECT_EQ(memberRows(), 2);
}

struct ValueCase {
  std::string name, groupName, order;
  bool stored;
};

class GroupValues : public GroupForm, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(GroupValues, CheckedBeforeAnyStatement) {
  const ValueCase& c = GetParam();
  for (const std::string action : {"addclass", "editclass"}) {
    SCOPED_TRACE(action);
    const Reply r = post("/QQGroupInfor.asp",
                         {{"OAID", std::to_string(mine_)}, {"GroupName", c.groupName}, {"OrderNumber", c.order}},
                         {{"action", action}, {"save", "true"}});
    // Both sides are booleans: no error report in the reply must coincide with a case that is to
    // be stored.
    EXPECT_EQ(r.body.find(" Routine : PQqqgroupinfor.I_init") == std::string::npos, c.stored);
  }
  // Of the two requests in the loop only the add can create a row, so accepted values give 2 + 1 =
  // 3 groups and refused ones leave 2.
  EXPECT_EQ(groups(), c.stored ? 3 : 2);
  EXPECT_EQ(scalar("SELECT GroupName FROM OA_QQGroup WHERE OAID = ?", {mine_}).toText(), c.stored ? c.groupName : "组一");
}

// The cases sit on both sides of each limit: order 99999 passes and 100000 fails, a name of 50
// characters passes and 51 fails.
INSTANTIATE_TEST_SUITE_P(
    Tools, GroupValues,
    ::testing::Values(ValueCase{"Zero", "g", "0", true}, ValueCase{"Largest", "g", "99999", true},
                      ValueCase{"FiftyCharacters", std::string(50, 'x'), "1", true},
                      ValueCase{"TooLarge", "g", "100000", false}, ValueCase{"Fraction", "g", "2.5", false},
                      ValueCase{"Negative", "g", "-1", false}, ValueCase{"Empty", "g", "", false},
                      ValueCase{"Letters", "g", "abc", false},
                      ValueCase{"FiftyOneCharacters", std::string(51, 'x'), "1", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(GroupForm, EditFormShowsOnlyAnOwnGroupEncoded) {
  exec("UPDATE OA_QQGroup SET GroupName = '\"<b>' WHERE OAID = ?", {mine_});
  const Reply own = get("/QQGroupInfor.asp", {{"action", "editclass"}, {"OAID", std::to_string(mine_)}});
  EXPECT_THAT(own.body, HasSubstr("name=GroupName size=20 maxlength=10 value=\"&quot;&lt;b&gt;\""));
  EXPECT_THAT(own.body, HasSubstr("<legend><b><font color=orange>修改组</font></b></legend>"));
  // Opening a foreign group for editing still writes the form, but with an empty name. Without a
  // key, or with no known action, the loop below expects no form at all.
  const Reply foreign = get("/QQGroupInfor.asp", {{"action", "editclass"}, {"OAID", std::to_string(theirs_)}});
  EXPECT_THAT(foreign.body, HasSubstr("name=GroupName size=20 maxlength=10 value=\"\""));
  EXPECT_THAT(foreign.body, Not(HasSubstr("他组")));
  for (const Fields& q : {Fields{{"action", "editclass"}}, Fields{}, Fields{{"action", "x"}}}) {
    const Reply empty = get("/QQGroupInfor.asp", q);
    EXPECT_THAT(empty.body, Not(HasSubstr("<form")));
  }
  EXPECT_THAT(get("/QQGroupInfor.asp", {{"action", "addclass"}}).body,
              HasSubstr("action=\"?action=addclass&save=true\" onsubmit=\"return check()\">"));
}

}  // namespace
}  // namespace lumora::testkit
