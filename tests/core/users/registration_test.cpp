// The application review form and its save: which rows they open and
// change, the positions they accept, and that no password is ever shown.
#include <gmock/gmock.h>

#include "runtime/access/password.h"
#include "testkit/page_test.h"
#include "tests/core/users/users_fixture.h"

namespace lumora::core::users {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Rights;

// Opens the application review form and posts its save, then compares the answer and the stored
// row with what the case allows. SetUp adds positions in two departments, two waiting applications
// and one active account. Tests build a post with form(), send it, and read the row back with
// row(), because a refused save may answer with an empty page and the table alone shows that
// nothing changed.
class Registration : public UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    // A position is posted as its ZQID and department, each followed by a star: row 12 of
    // department 1 is 12*1*. The expected option values and Duty strings below depend on these
    // numbers.
    exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName, FunList)"
         " VALUES (12, 1, '经理', ''), (2, 1, '助理', ''), (15, 3, '主管', '')");
    addUser("apply1", "secret1", "0", "12*1*", 1, "孙申");
    addUser("applyfar", "pw", "0", "", 3, "周申");
    addUser("active1", "pw", "1", "", 1, "赵");
  }
  // Both password fields start empty, which on an edit means keep the stored password. The posted
  // name 新名 differs from the seeded names, so a save that should have been refused shows up in
  // TureName.
  Fields form(const std::string& mode, const std::string& name, const std::string& state,
              const std::string& dept, const std::string& duty) {
    return {{"AddOrEdit", mode}, {"UserName", name},   {"AccountState", state},
            {"TureName", "新名"}, {"UserPassWord", ""}, {"PassWord", ""},
            {"DepartMentID", dept}, {"Duty", duty},      {"sex", "女"},
            {"Zip", "100000"}};
  }
  db::Recordset row(const std::string& name) {
    return query("SELECT * FROM ZQ_UserInfor WHERE UserName = ?", {name});
  }
};

TEST_F(Registration, ReviewFormShowsTheApplicationWithoutItsPassword) {
  signIn("sa");
  const auto r = get("/PeopleRegisterInfor.asp", {{"AddOrEdit", "edit"}, {"UserName", "apply1"}});
  EXPECT_THAT(r.body, HasSubstr("value=\"0\" checked>账号禁用（申请状态）"));
  EXPECT_THAT(r.body, HasSubstr("value=\"apply1\" readonly>"));
  // Positions come in numeric order of their id, 2 before 12, although 12 was inserted first and
  // would also come first as text.
  EXPECT_THAT(r.body, HasSubstr("<option value=\"2*1*\">助理</option><option selected value=\"12*1*\">经理</option>"));
  EXPECT_THAT(r.body, HasSubstr("<option selected value=\"1\">总部</option>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"15*3*\">主管</option></select>"));  // Dutytotal
  EXPECT_THAT(r.body, Not(HasSubstr("secret1")));
  EXPECT_THAT(r.body, Not(HasSubstr("$argon2")));
  EXPECT_THAT(r.body, Not(HasSubstr("kadeb")));
  EXPECT_THAT(r.body, HasSubstr("name=\"Zip\" class=\"longtext\" maxlength=\"6\""));
}

// CHKHRS01 opens the queue but not this form, and the mode is compared with its exact case. An
// existing account must be an application inside the administrator's scope, whereas an unknown
// name still opens the form, and add ignores the name it is given.
TEST_F(Registration, ReviewFormOpensOnlyApplicationsOfTheScope) {
  const struct {
    const char* name;
    Rights rights;
    Fields query;
    bool opens;
  } cases[] = {
      {"NoRight", {"CHKHRS01"}, {{"AddOrEdit", "edit"}, {"UserName", "apply1"}}, false},
      {"ModeCase", {"CHKHRS03"}, {{"AddOrEdit", "Edit"}, {"UserName", "apply1"}}, false},
      {"ActiveAccount", {"CHKHRS03"}, {{"AddOrEdit", "edit"}, {"UserName", "active1"}}, false},
      {"OtherDepartment", {"CHKHRS04"}, {{"AddOrEdit", "edit"}, {"UserName", "applyfar"}}, false},
      {"OwnDepartment", {"CHKHRS04"}, {{"AddOrEdit", "edit"}, {"UserName", "apply1"}}, true},
      {"Missing", {"CHKHRS04"}, {{"AddOrEdit", "edit"}, {"UserName", "ghost"}}, true},
      {"Add", {"CHKHRS04"}, {{"AddOrEdit", "add"}, {"UserName", "apply1"}}, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("admin" + std::to_string(++n), c.rights, 1);
    const auto r = get("/PeopleRegisterInfor.asp", c.query);
    EXPECT_EQ(r.body.find("<form id=\"form1\"") != std::string::npos, c.opens);
  }
  // The add form leaves the account empty and editable.
  const auto r = get("/PeopleRegisterInfor.asp", {{"AddOrEdit", "add"}, {"UserName", "apply1"}});
  EXPECT_THAT(r.body, HasSubstr("maxlength=\"16\" value=\"\">"));
  EXPECT_THAT(r.body, HasSubstr("新建用户"));
}

struct SaveCase {
  const char* name;
  Rights rights;
  Fields post;
  const char* location;  // "" for an empty page
};

// The order matters: Saved comes last and edits apply1, which works only while that account is
// still an application. Had an earlier case wrongly activated it, this one would be refused like
// EditActive. ForgedItem joins the real id 12 with department 3, where that position does not
// belong; DepartmentOutsideScope tries to move an account the administrator may edit into a
// department beyond reach.
TEST_F(Registration, SaveOutcomes) {
  const SaveCase cases[] = {
      {"NoRight", {"CHKHRS03"}, form("edit", "apply1", "1", "1", "12*1*"), ""},
      {"NoMode", {"CHKHRS01"}, form("", "apply1", "1", "1", "12*1*"), ""},
      {"AddTaken", {"CHKHRS01"}, form("add", "active1", "1", "1", ""), "对不起，系统已经存在该用户名"},
      {"EditGone", {"CHKHRS01"}, form("edit", "ghost", "1", "1", ""), "对不起，您要修改的记录不存在。"},
      {"EditActive", {"CHKHRS01"}, form("edit", "active1", "2", "1", ""), ""},
      {"EditOtherDepartment", {"CHKHRS02"}, form("edit", "applyfar", "1", "3", ""), ""},
      {"PositionOfAnotherDepartment", {"CHKHRS01"}, form("edit", "apply1", "1", "1", "15*3*"), ""},
      {"ForgedItem", {"CHKHRS01"}, form("edit", "apply1", "1", "1", "12*3*"), ""},
      {"DepartmentOutsideScope", {"CHKHRS02"}, form("edit", "apply1", "1", "3", ""), ""},
      {"Sa", {"CHKHRS01"}, form("add", "sa", "1", "1", ""), ""},
      {"BadName", {"CHKHRS01"}, form("add", "a b", "1", "1", ""), "用户账号含有非法字符"},
      {"Saved", {"CHKHRS02"}, form("edit", "apply1", "1", "1", "12*1*, 2*1*"), "更新用户信息成功"},
  };
  int n = 0;
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("admin" + std::to_string(++n), c.rights, 1);
    const auto r = post("/PepoleRegisterInforDo.asp", c.post);
    if (std::string(c.location).empty()) {
      EXPECT_FALSE(r.location);
      EXPECT_EQ(r.body, "");
    } else {
      ASSERT_TRUE(r.location);
      EXPECT_THAT(urlDecode(*r.location), HasSubstr(c.location));
    }
  }
  const auto saved = row("apply1");
  EXPECT_EQ(saved["AccountState"].toText(), "1");
  // The list was posted with a space after the comma and is stored without it.
  EXPECT_EQ(saved["Duty"].toText(), "12*1*,2*1*");
  EXPECT_EQ(saved["Sex"].toText(), "女");
  EXPECT_EQ(saved["ZIP"].toText(), "100000");
  EXPECT_TRUE(runtime::verifyPassword("secret1", saved["UserPassWord"].toText()));  // left empty: kept
  EXPECT_EQ(row("active1")["AccountState"].toText(), "1");
  // Still the seeded name and not 新名, so the refused edit wrote nothing.
  EXPECT_EQ(row("applyfar")["TureName"].toText(), "周申");
}

TEST_F(Registration, StateAndPasswordOfASave) {
  signIn("sa");
  // A state the form does not offer keeps the application waiting.
  auto f = form("edit", "apply1", "3", "1", "");
  post("/PepoleRegisterInforDo.asp", f);
  EXPECT_EQ(row("apply1")["AccountState"].toText(), "0");

  // A new account without a password gets the default one, hashed.
  env_.settings.defaultUserPassword = "dflt_9";
  auto r = post("/PepoleRegisterInforDo.asp", form("add", "staff2", "2", "1", "2*1*"));
  ASSERT_TRUE(r.location);
  EXPECT_THAT(urlDecode(*r.location), HasSubstr("新建用户信息成功"));
  auto added = row("staff2");
  EXPECT_EQ(added["AccountState"].toText(), "2");
  EXPECT_TRUE(runtime::verifyPassword("dflt_9", added["UserPassWord"].toText()));

  // A typed password must match its repeat and keep to its characters.
  const struct {
    const char* password;
    const char* repeat;
    const char* refusal;
  } cases[] = {{"ab-c", "ab-c", "密码中含有非法字符。"},
               {"New_1", "New_2", "两次输入的密码不一致"},
               {"New_1", "New_1", "更新用户信息成功"}};
  // The cases build on one another: the two refusals must leave apply1 as it was, and the last
  // case stores the password. Each posts state 0, so the account stays an application and can be
  // edited again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    f = with(with(form("edit", "apply1", "0", "1", ""), "UserPassWord", c.password), "PassWord",
             c.repeat);
    r = post("/PepoleRegisterInforDo.asp", f);
    ASSERT_TRUE(r.location);
    EXPECT_THAT(urlDecode(*r.location), HasSubstr(c.refusal));
  }
  // New_1 was typed, yet the check passes with new_1: letter case does not survive between typing
  // a password and verifying it.
  EXPECT_TRUE(runtime::verifyPassword("new_1", row("apply1")["UserPassWord"].toText()));
}

}  // namespace
}  // namespace lumora::core::users
