// The department form and its save: the modes, the scope of a holder of
// CHKHRS02 alone, a department that has gone, and what the save stores.
#include <gmock/gmock.h>

#include "tests/core/departments/org_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class DepartmentForm : public OrgTest {};

// One request for the form with the text it must show.
struct FormCase {
  std::string name;
  Rights rights;  // empty: "sa"
  Fields query;
  std::string shown;  // "" for an empty page
};
using lumora::testkit::PrintTo;  // a failing case reports its name
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

// Separate from DepartmentForm because TEST_P needs a fixture with a parameter interface.
class FormCases : public OrgTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(FormCases, ShowsTheFormOnlyForAModeAndAKeyInScope) {
  const FormCase& c = GetParam();
  // "hr" is placed in department 1, which is what the OwnScope cases are measured against.
  if (c.rights.empty()) signIn("sa"); else signIn("hr", c.rights, 1);
  const Reply reply = get("/Department.asp", c.query);
  // The empty case has to leave early: HasSubstr("") matches any body, so the check below would
  // pass whatever the page wrote.
  if (c.shown.empty()) {
    EXPECT_EQ(reply.body, "");
    EXPECT_FALSE(reply.location);
    return;
  }
  EXPECT_THAT(reply.body, HasSubstr(c.shown));
}

// For an add the scope is judged by the parent, for an edit by the department itself. A holder of
// CHKHRS02 in department 1 may thus add under 1 but not edit 1, and may edit 3, which lies below
// it. Parent 0 is the top level, which that right does not reach; its title shows the company name
// in place of a department. The mode is compared exactly, so "Add" gives an empty page.
INSTANTIATE_TEST_SUITE_P(
    Departments, FormCases,
    ::testing::Values(
        FormCase{"AddTopLevel", {}, {{"AddOrEdit", "add"}, {"ParentID", "0"}},
                 "<font color=\"#ffffff\">新建(Lumora软件)子部门</font>"},
        FormCase{"AddUnderParent", {}, {{"AddOrEdit", "add"}, {"ParentID", "1"}}, "新建(总部)子部门"},
        FormCase{"AddUnderEncodedName", {}, {{"AddOrEdit", "add"}, {"ParentID", "2"}},
                 "新建(R&amp;D &quot;&lt;b&gt;')子部门"},
        FormCase{"Edit", {}, {{"AddOrEdit", "edit"}, {"DepartMentID", "3"}},
                 R"(<input type="text" name="DepartName" class="longtext" maxlength="15" value="会计科">)"},
        FormCase{"EditEncoded", {}, {{"AddOrEdit", "edit"}, {"DepartMentID", "2"}},
                 R"(value="R&amp;D &quot;&lt;b&gt;&#39;">)"},
        FormCase{"ModeInOtherCase", {}, {{"AddOrEdit", "Add"}, {"ParentID", "0"}}, ""},
        FormCase{"NoMode", {}, {{"ParentID", "0"}}, ""},
        FormCase{"KeyIsNoNumber", {}, {{"AddOrEdit", "add"}, {"ParentID", "0 OR 1=1"}}, ""},
        FormCase{"NoRight", {"CHKHRS04"}, {{"AddOrEdit", "add"}, {"ParentID", "0"}}, ""},
        FormCase{"OwnScopeAddUnderOwn", {"CHKHRS02"}, {{"AddOrEdit", "add"}, {"ParentID", "1"}}, "新建(总部)子部门"},
        FormCase{"OwnScopeAddBelow", {"CHKHRS02"}, {{"AddOrEdit", "add"}, {"ParentID", "4"}}, "新建(出纳组)子部门"},
        FormCase{"OwnScopeEditBelow", {"CHKHRS02"}, {{"AddOrEdit", "edit"}, {"DepartMentID", "3"}}, "修改部门"},
        FormCase{"OwnScopeEditOwn", {"CHKHRS02"}, {{"AddOrEdit", "edit"}, {"DepartMentID", "1"}}, ""},
        FormCase{"OwnScopeAddTop", {"CHKHRS02"}, {{"AddOrEdit", "add"}, {"ParentID", "0"}}, ""},
        FormCase{"OwnScopeOutside", {"CHKHRS02"}, {{"AddOrEdit", "edit"}, {"DepartMentID", "2"}}, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(DepartmentForm, EditOfADepartmentThatHasGoneSaysSo) {
  signIn("sa");
  // No department has the number 42. The rights cover it, so the answer is a message and not the
  // empty page of a refusal.
  const Reply reply = get("/Department.asp", {{"AddOrEdit", "edit"}, {"DepartMentID", "42"}});
  EXPECT_EQ(reply.location, box("该部门不存在，可能已被删除！", "departmentlist.asp"));
}

TEST_F(DepartmentForm, CarriesTheKeysAsReceivedAndChecksTheOrderNumberInTheBrowser) {
  signIn("sa");
  const std::string body = get("/Department.asp", {{"AddOrEdit", "add"}, {"ParentID", "1"}}).body;
  // The empty DepartMentID matters: it is how the save tells a new department from an update.
  EXPECT_THAT(body, HasSubstr(R"(<input type="hidden" name="ParentID" value="1"><input type="hidden" name="DepartMentID" value="">)"));
  // The raw string needs its own delimiter because the text contains a closing parenthesis
  // followed by a quote, which would end a plain raw string early.
  EXPECT_THAT(body, HasSubstr(R"~(<form name="form1" method="post" action="DepartMentDo.asp" onsubmit="return check()">)~"));
  // The last three messages are also the ones the save sends back, so a browser without scripts
  // gets the same words from the server.
  for (const char* alert : {"请填写部门名称", "请输入合法部门序号。", "请输入合法部门序号，部门序号必须是数字形式。",
                            "请输入合法部门序号，部门序号不能为负数。"})
    EXPECT_THAT(body, HasSubstr(std::string("alert(\"") + alert + "\")"));
}

// Posts straight to the save page, without going through the form, so the tests can send values
// the form's own script would stop.
class DepartmentSave : public OrgTest {
 protected:
  Reply save(const Fields& form) { return post("/DepartMentDo.asp", form); }
  // Compared before and after a refused save to show that no row was added.
  long long departments() { return scalar("SELECT COUNT(*) FROM ZQ_Department").toInt64(); }
};

TEST_F(DepartmentSave, NewDepartmentGoesUnderThePostedParent) {
  signIn("sa");
  // Parent 0 names no row and stands for the top level, so it must pass although 77 is refused in
  // a later test; 3 is an ordinary parent.
  for (const std::string parent : {"0", "3"}) {
    SCOPED_TRACE(parent);
    // The blanks around the name and the angle brackets must reach the table unchanged: the save
    // neither trims nor encodes, and encoding is left to the pages that show the name.
    const Reply reply = save({{"DepartMentID", ""}, {"ParentID", parent}, {"DepartName", " 新<部> "},
                              {"OrderNumber", "12"}, {"Remark", "r"}});
    EXPECT_EQ(reply.location, box("新建部门成功", "departmentlist.asp"));
    // The newest row is found by its highest key. The columns are joined into one text, so for
    // parent 3 the row must read " 新<部> |3|12|r". A NULL in any of them would make the whole text
    // NULL and fail the comparison.
    EXPECT_THAT(column("SELECT DepartName || '|' || ParentID || '|' || OrderNumber || '|' || Remark"
                       " FROM ZQ_Department WHERE DepartMentID = (SELECT MAX(DepartMentID) FROM ZQ_Department)"),
                ElementsAre(" 新<部> |" + parent + "|12|r"));
  }
}

TEST_F(DepartmentSave, UpdateKeepsTheParent) {
  signIn("sa");
  // Parent 2 is posted on purpose. Department 3 lies under 1 and must stay there, so an update
  // cannot move a department. Order number 0 is accepted; the refusal begins below zero.
  const Reply reply = save({{"DepartMentID", "3"}, {"ParentID", "2"}, {"DepartName", "核算科"},
                            {"OrderNumber", "0"}, {"Remark", ""}});
  EXPECT_EQ(reply.location, box("更新部门成功", "departmentlist.asp"));
  EXPECT_THAT(column("SELECT DepartName || '|' || ParentID || '|' || OrderNumber FROM ZQ_Department"
                     " WHERE DepartMentID = 3"),
              ElementsAre("核算科|1|0"));
}

TEST_F(DepartmentSave, NothingIsAddedForAGoneDepartmentOrParent) {
  signIn("sa");
  const long long before = departments();
  // An update that matches no row must not turn into an insert, so the unknown key gets a message
  // and the count stays the same.
  EXPECT_EQ(save({{"DepartMentID", "42"}, {"DepartName", "x"}, {"OrderNumber", "1"}}).location,
            box("该部门不存在，可能已被删除！", "departmentlist.asp"));
  // The unknown parent has a message of its own. Storing the row would leave a department hanging
  // from nothing.
  EXPECT_EQ(save({{"DepartMentID", ""}, {"ParentID", "77"}, {"DepartName", "x"}, {"OrderNumber", "1"}}).location,
            box("上级部门不存在，可能已被删除！", "departmentlist.asp"));
  EXPECT_EQ(departments(), before);
}

// Two kinds of refusal: a bad order number returns the user to the form with a reason, while a key
// that is no number gives an empty page. The cases without a DepartMentID are treated as new
// departments.
TEST_F(DepartmentSave, ValuesTheColumnsCannotTakeStoreNothing) {
  signIn("sa");
  const long long before = departments();
  const std::string back = "MessageBoxReturn.asp?msg=";
  const struct {
    std::string name;
    Fields form;
    std::optional<std::string> location;  // nullopt: an empty page
  } cases[] = {
      {"OrderLetters", {{"ParentID", "0"}, {"OrderNumber", "abc"}},
       back + url::param("请输入合法部门序号，部门序号必须是数字形式。")},
      {"OrderFraction", {{"ParentID", "0"}, {"OrderNumber", "1.5"}},
       back + url::param("请输入合法部门序号，部门序号必须是数字形式。")},
      {"OrderEmpty", {{"ParentID", "0"}, {"OrderNumber", ""}}, back + url::param("请输入合法部门序号。")},
      {"OrderNegative", {{"ParentID", "0"}, {"OrderNumber", "-3"}},
       back + url::param("请输入合法部门序号，部门序号不能为负数。")},
      {"KeyIsNoNumber", {{"DepartMentID", "3 OR 1=1"}, {"OrderNumber", "1"}}, std::nullopt},
      {"ParentIsNoNumber", {{"ParentID", "1;"}, {"OrderNumber", "1"}}, std::nullopt},
      {"NothingPosted", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fields form = c.form;
    // Each form gets a name, so a missing name cannot be the cause of a refusal. In
    // "NothingPosted" it is the only field sent, which leaves the page without a parent.
    form.push_back({"DepartName", "x"});
    const Reply reply = save(form);
    EXPECT_EQ(reply.location, c.location);
    if (!c.location) EXPECT_EQ(reply.body, "");
    // Nothing may be logged either: the values have to be turned away by a check and not by a
    // statement that fails in the database.
    EXPECT_TRUE(reply.logLines.empty());
  }
  EXPECT_EQ(departments(), before);
  // The count would not notice an update, so the name of department 3, the number at the start of
  // "3 OR 1=1", is checked as well.
  EXPECT_EQ(scalar("SELECT DepartName FROM ZQ_Department WHERE DepartMentID = 3").toText(), "会计科");
}

// The key fields of one save and whether it may go through; the name and order number are added by
// the test.
struct SaveScopeCase {
  std::string name;
  Fields form;
  bool stored;
};
void PrintTo(const SaveScopeCase& c, std::ostream* os) { *os << c.name; }
class SaveScope : public DepartmentSave, public ::testing::WithParamInterface<SaveScopeCase> {};

TEST_P(SaveScope, HolderOfTheOwnDepartmentRightSavesOnlyInsideItsSubtree) {
  const SaveScopeCase& c = GetParam();
  signIn("hr", {"CHKHRS02"}, 1);
  Fields form = c.form;
  // The name occurs nowhere else in the table, so counting it tells whether this save stored
  // something, be it an insert or an update.
  form.insert(form.end(), {{"DepartName", "新名"}, {"OrderNumber", "1"}});
  const Reply reply = save(form);
  EXPECT_EQ(reply.location.has_value(), c.stored);
  if (!c.stored) EXPECT_EQ(reply.body, "");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Department WHERE DepartName = '新名'").toInt64(), c.stored ? 1 : 0);
}

// The same limits as for the form, tested again because a post can arrive without the form. An
// edit needs no ParentID, since the update does not read a parent from it.
INSTANTIATE_TEST_SUITE_P(
    Departments, SaveScope,
    ::testing::Values(SaveScopeCase{"AddUnderOwn", {{"DepartMentID", ""}, {"ParentID", "1"}}, true},
                      SaveScopeCase{"AddBelowOwn", {{"DepartMentID", ""}, {"ParentID", "3"}}, true},
                      SaveScopeCase{"EditBelowOwn", {{"DepartMentID", "4"}}, true},
                      SaveScopeCase{"EditOwn", {{"DepartMentID", "1"}}, false},
                      SaveScopeCase{"AddTop", {{"DepartMentID", ""}, {"ParentID", "0"}}, false},
                      SaveScopeCase{"EditOutside", {{"DepartMentID", "2"}}, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(DepartmentSave, WithoutTheRightNothingIsStored) {
  // CHKHRS04 opens neither the form nor the save. Department 3 exists, so the refusal comes from
  // the right and not from the key.
  signIn("clerk", {"CHKHRS04"});
  const Reply reply = save({{"DepartMentID", "3"}, {"DepartName", "x"}, {"OrderNumber", "1"}});
  EXPECT_EQ(reply.body, "");
  EXPECT_EQ(scalar("SELECT DepartName FROM ZQ_Department WHERE DepartMentID = 3").toText(), "会计科");
}

}  // namespace
}  // namespace lumora::testkit
