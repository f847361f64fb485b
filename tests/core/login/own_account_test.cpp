// The own information form and save, the self-registration form and save,
// and the settings page.
#include <gmock/gmock.h>

#include "runtime/access/password.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;

// Builds the redirect target that a message page is expected to get. Only msg is encoded; page
// goes in as it stands, and a caller that expects a further parameter appends it to the result, as
// the successful save does with "&URL=myinfor.asp".
std::string box(const std::string& page, const std::string& msg) {
  return page + "?msg=" + urlEncode(msg);
}

// Two accounts matter here: clerk, whose row is seeded and edited, and other, whose row has to
// stay untouched. SetUp ends signed in as other, so a test that acts as clerk calls asClerk()
// first.
class OwnInfo : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("clerk");
    // The name, address and remark carry quotes, an ampersand, angle brackets and a closing
    // textarea tag, so a form that prints them raw breaks its own markup. DepartMentID and Duty
    // have no field in form(); they are set so that a save can be seen to leave them alone.
    exec("UPDATE ZQ_UserInfor SET TureName = ?, Sex = ?, birthday = ?, Address = ?,"
         " UserRemark = ?, DepartMentID = 7, Duty = '3*7' WHERE UserName = 'clerk'",
         {"王\"五'", "女", Date{1980, 3, 7}, "a&b<c>", "</textarea><b>"});
    signIn("other");
  }

  // The form as the browser posts it.
  Fields form(Fields changes = {}) {
    // These defaults pass every check of the save page. The empty password pair means "keep the
    // password".
    Fields f{{"UserName", "clerk"},  {"TureName", "王五"},     {"UserPassWord", ""},
             {"UserPassWordOK", ""}, {"IDCard", "110"},      {"sex", "男"},
             {"birthday", "1981-4-5"}, {"Telphone", "010-1"}, {"Mobile", "139"},
             {"BP", "2"},            {"Email", "w@x.cn"},     {"Address", "路"},
             {"SpeTech", "画"},      {"Zip", "100000"},       {"UserRemark", "备注"}};
    // A change replaces the value of a field already in the list; a name that isn't there is
    // silently ignored. So changes can empty a field but neither add nor drop one.
    for (const auto& [k, v] : changes)
      for (auto& [fk, fv] : f)
        if (fk == k) fv = v;
    return f;
  }

  // Writes the session keys directly, with no request to the sign-in page.
  void asClerk() {
    session().set("UserName", "clerk");
    session().set("islongin", "true");
  }
};

TEST_F(OwnInfo, FormShowsTheOwnRowEncoded) {
  asClerk();
  const Reply reply = get("/myinfor.asp");
  EXPECT_THAT(reply.body, HasSubstr("name=\"TureName\" class=\"longtext\" maxlength=\"15\" "
                                    "value=\"王&quot;五&#39;\""));
  EXPECT_THAT(reply.body, HasSubstr("value=\"a&amp;b&lt;c&gt;\""));
  EXPECT_THAT(reply.body, HasSubstr("&lt;/textarea&gt;&lt;b&gt;</textarea>"));
  EXPECT_THAT(reply.body, HasSubstr("name=\"birthday\" class=\"middletext\" value=\"1980-3-7\""));
  // The seeded sex is 女, so the second radio button carries "checked" and the first must not.
  EXPECT_THAT(reply.body, HasSubstr("value=\"男\">男&nbsp;<input type=\"radio\" name=\"sex\" "
                                    "value=\"女\" checked>女"));
  // A stored hash holds a password of any length: the field cuts none.
  EXPECT_THAT(reply.body, HasSubstr("<input type=\"password\" name=\"UserPassWord\" class=\"longtext\" "
                                    "title=\"字母、数字或下划线，最多64个字符\" autocomplete=\"new-password\">"));
  EXPECT_THAT(reply.body, HasSubstr("action=\"MyInforDo.asp\""));
}

// The answer is a page whose script moves the top window, so the test reads the body and not a
// redirect location.
TEST_F(OwnInfo, FormWithoutLoginSendsToEntryPage) {
  newSession();
  EXPECT_THAT(get("/MyInfor.asp").body, HasSubstr("top.location.href =\"default.htm\""));
}

// The posted UserName names another account, while the session says clerk. The row to write must
// come from the session: clerk's row takes the new values and other's name doesn't become 王五.
TEST_F(OwnInfo, SaveWritesTheSessionsRowOnly) {
  asClerk();
  const Reply reply = post("/MyInforDo.asp", form({{"UserName", "other"}}));
  EXPECT_EQ(reply.location, box("MessageBoxURL.asp", "更新用户信息成功") + "&URL=myinfor.asp");
  const auto row = query("SELECT * FROM ZQ_UserInfor WHERE UserName = 'clerk'");
  EXPECT_EQ(row["TureName"].toText(), "王五");
  EXPECT_EQ(row["Sex"].toText(), "男");
  EXPECT_EQ(row["ZIP"].toText(), "100000");
  // The date was posted as "1981-4-5", so months and days of one digit are accepted. The extra
  // parentheses keep the macro from splitting its arguments at the commas inside the braces.
  EXPECT_EQ(row["birthday"].toDate(), (Date{1981, 4, 5}));
  EXPECT_EQ(row["DepartMentID"].toInt64(), 7);
  EXPECT_EQ(row["Duty"].toText(), "3*7");
  EXPECT_EQ(row["AccountState"].toText(), "1");
  // The form posted an empty password pair, so the password from before the save still has to
  // verify.
  EXPECT_TRUE(runtime::verifyPassword("pw-clerk", row["UserPassWord"].toText()));
  EXPECT_NE(scalar("SELECT TureName FROM ZQ_UserInfor WHERE UserName = 'other'").toText(), "王五");
}

TEST_F(OwnInfo, PasswordChangesOnlyWhenTyped) {
  asClerk();
  post("/MyInforDo.asp", form({{"UserPassWord", "NewPw_1"}, {"UserPassWordOK", "NewPw_1"}}));
  const std::string stored = scalar("SELECT UserPassWord FROM ZQ_UserInfor WHERE UserName = 'clerk'").toText();
  EXPECT_NE(stored, "NewPw_1");
  // "NewPw_1" was typed and "newpw_1" verifies: letter case doesn't count in a password.
  EXPECT_TRUE(runtime::verifyPassword("newpw_1", stored));
  post("/MyInforDo.asp", form());
  // The second save posts an empty pair and must leave the stored text exactly as the first one
  // wrote it.
  EXPECT_EQ(scalar("SELECT UserPassWord FROM ZQ_UserInfor WHERE UserName = 'clerk'").toText(), stored);
}

TEST_F(OwnInfo, EmptyBirthdayAndNoSexStoreNullAndEmpty) {
  asClerk();
  Fields f = form({{"birthday", ""}});
  // A browser sends nothing at all for a radio group with no choice, so the field is removed here
  // rather than emptied, which form() could not do.
  std::erase_if(f, [](const auto& kv) { return kv.first == "sex"; });
  post("/MyInforDo.asp", f);
  const auto row = query("SELECT birthday, Sex FROM ZQ_UserInfor WHERE UserName = 'clerk'");
  EXPECT_TRUE(row["birthday"].isNull());
  EXPECT_EQ(row["Sex"].toText(), "");
}

// Each case spoils one thing in a form that is otherwise valid, so the message shows which check
// refused it. A confirmation filled in alone counts as a mismatch, not as "no new password".
TEST_F(OwnInfo, ServerRepeatsTheFormsChecks) {
  struct Case {
    std::string name;
    Fields changes;
    std::string msg;
  };
  for (const Case& c : std::vector<Case>{
           {"NoName", {{"TureName", ""}}, "请填写用户姓名"},
           {"Mismatch", {{"UserPassWord", "a"}, {"UserPassWordOK", "b"}}, "密码与确定密码不一致"},
           {"ConfirmOnly", {{"UserPassWordOK", "b"}}, "密码与确定密码不一致"},
           // The sign-in form takes no other characters.
           {"PasswordChars", {{"UserPassWord", "a-b"}, {"UserPassWordOK", "a-b"}}, "密码中含有非法字符。"},
           {"NoSuchDay", {{"birthday", "1999-02-30"}}, "请输入正确的日期格式，格式为：YYYY-MM-DD"},
           {"OtherSeparator", {{"birthday", "1999/1/2"}}, "请输入正确的日期格式，格式为：YYYY-MM-DD"},
           {"Email", {{"Email", "not-an-address"}}, "请填写正确的电子信箱！"}}) {
    SCOPED_TRACE(c.name);
    asClerk();
    const Reply reply = post("/MyInforDo.asp", form(c.changes));
    EXPECT_EQ(reply.location, box("MessageBoxReturn.asp", c.msg));
    // form() posts 路 as the address, so finding the seeded value shows that the refused save wrote
    // nothing.
    EXPECT_EQ(scalar("SELECT Address FROM ZQ_UserInfor WHERE UserName = 'clerk'").toText(), "a&b<c>");
  }
}

// The session counts as logged in but its name has no row, which takes the request past the login
// check to the missing record.
TEST_F(OwnInfo, MissingRowShowsTheButtonlessBox) {
  session().set("UserName", "gone");
  session().set("islongin", "true");
  EXPECT_EQ(post("/MyInforDo.asp", form()).location,
            box("MessageboxNone.asp", "对不起，您要修改的记录不存在。"));
}

class Register : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // Siblings are listed by OrderNumber, not by id: 4 comes before 1 at the top level. Department
    // 2 hangs under 1 and 3 under 2, which gives one and two "|--" marks in the form's list.
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES"
         " (1, '总部', 0, 2), (2, '研发<部>', 1, 1), (3, '测试', 2, 1), (4, '分部', 0, 1)");
    // One account in each of three states, since a name is taken whatever the state of its
    // account.
    addUser("Clerk", "pw", "1");
    addUser("waiting", "pw", "0");
    addUser("left", "pw", "3");
  }

  Fields form(Fields changes = {}) {
    // Here PassWord is the confirmation of UserPassWord; the own information form calls it
    // UserPassWordOK.
    Fields f{{"UserName", "newbie"}, {"TureName", "新人"}, {"birthday", "2004-2-9"},
             {"UserPassWord", "Pw_123"}, {"PassWord", "Pw_123"}, {"DepartMentID", "2"},
             {"IDCard", ""}, {"sex", "女"}, {"Telphone", ""}, {"Mobile", ""}, {"BP", ""},
             {"Email", ""}, {"Address", "路"}, {"SpeTech", ""}, {"Zip", "100000"}};
    for (const auto& [k, v] : changes)
      for (auto& [fk, fv] : f)
        if (fk == k) fv = v;
    return f;
  }

  // Counts all rows of the user table, whatever their state, so tests compare it before and after
  // a post.
  long long applications() { return scalar("SELECT COUNT(*) FROM ZQ_UserInfor").toInt64(); }
};

TEST_F(Register, FormListsTheDepartmentTreeAndEndsALogin) {
  signIn("staff");
  const Reply reply = get("/NewRegister.asp");
  EXPECT_THAT(reply.body,
              HasSubstr("<option value=\"\">----选择部门----</option><option value=\"4\">分部</option>"
                        "<option value=\"1\">总部</option><OPTION value=2>|--研发&lt;部&gt;</OPTION>"
                        "<OPTION value=3>|--|--测试</OPTION></select>"));
  EXPECT_THAT(reply.body, HasSubstr("action=\"NewRegisterDo.asp\""));
  // Merely opening the form ends the login that signIn() made.
  EXPECT_EQ(session().get("islongin").toText(), "false");
}

TEST_F(Register, StoresAnApplication) {
  signIn("staff");
  const long long before = applications();
  const Reply reply = post("/NewRegisterDo.asp", form());
  EXPECT_EQ(reply.location, box("MessageBoxClose.asp",
                                "恭喜您注册成功!经管理员审查合格后您就可以正式使用该帐号,请耐心等待!"));
  EXPECT_EQ(applications(), before + 1);
  const auto row = query("SELECT * FROM ZQ_UserInfor WHERE UserName = 'newbie'");
  // The form sends no state; a new row waits at "0" until it is approved.
  EXPECT_EQ(row["AccountState"].toText(), "0");
  EXPECT_EQ(row["DepartMentID"].toInt64(), 2);
  EXPECT_EQ(row["Sex"].toText(), "女");
  EXPECT_EQ(row["ZIP"].toText(), "100000");
  EXPECT_EQ(row["birthday"].toDate(), (Date{2004, 2, 9}));
  EXPECT_NE(row["UserPassWord"].toText(), "Pw_123");
  EXPECT_TRUE(runtime::verifyPassword("Pw_123", row["UserPassWord"].toText()));
  EXPECT_EQ(session().get("islongin").toText(), "false");
}

TEST_F(Register, EmptyBirthdayStoresNull) {
  post("/NewRegisterDo.asp", form({{"birthday", ""}}));
  EXPECT_TRUE(scalar("SELECT birthday FROM ZQ_UserInfor WHERE UserName = 'newbie'").isNull());
}

// The password is the right one, so the refusal comes from the account's state.
TEST_F(Register, ApplicationCannotSignIn) {
  post("/NewRegisterDo.asp", form());
  const Reply reply = post("/loginverify.asp", {{"UserName", "newbie"}, {"password", "Pw_123"}});
  EXPECT_THAT(reply.location.value_or(""), HasSubstr("MessageBoxURL.asp"));
  EXPECT_NE(session().get("islongin").toText(), "true");
}

// Letter case doesn't make a name free, and "sa" is refused although the fixture adds no such
// account. The name of 17 letters gets the same message as one with bad characters. 2003 is no
// leap year, so 2003-2-29 is no date, and "2 OR 1=1" must be refused whole rather than read as
// department 2.
TEST_F(Register, RefusesTakenReservedAndInvalidInput) {
  const std::string kTaken = "对不起，系统已经存在该用户名，请重新输入。";
  const std::string kBadName = "用户账号含有非法字符！合法字符只能是字母(a-z,A-Z)，数字(0-9)，下划线(_)。";
  struct Case {
    std::string name;
    Fields changes;
    std::string msg;
  };
  for (const Case& c : std::vector<Case>{
           {"Taken", {{"UserName", "Clerk"}}, kTaken},
           {"TakenOtherCase", {{"UserName", "cLERK"}}, kTaken},
           {"TakenPending", {{"UserName", "WAITING"}}, kTaken},
           {"TakenDeparted", {{"UserName", "left"}}, kTaken},
           {"Sa", {{"UserName", "sa"}}, kTaken},
           {"SaUpper", {{"UserName", "SA"}}, kTaken},
           {"NoName", {{"UserName", ""}}, "请填写用户账号"},
           {"NameChars", {{"UserName", "new bie"}}, kBadName},
           {"NamePath", {{"UserName", "../x"}}, kBadName},
           {"NameTooLong", {{"UserName", "abcdefghijklmnopq"}}, kBadName},
           {"NoPassword", {{"UserPassWord", ""}, {"PassWord", ""}}, "请填写密码"},
           {"PasswordChars", {{"UserPassWord", "a-b"}, {"PassWord", "a-b"}}, "密码中含有非法字符。"},
           {"Mismatch", {{"PassWord", "other"}}, "两次输入的密码不一致,请重新输入!"},
           {"NoTrueName", {{"TureName", ""}}, "请填写用户姓名"},
           {"BadDate", {{"birthday", "2003-2-29"}}, "请输入正确的日期格式，格式为：YYYY-MM-DD"},
           {"NoDepartment", {{"DepartMentID", ""}}, "请选择所在部门！"},
           {"DepartmentText", {{"DepartMentID", "2 OR 1=1"}}, "请选择所在部门！"},
           {"Email", {{"Email", "a@"}}, "请填写正确的电子信箱！"}}) {
    SCOPED_TRACE(c.name);
    const long long before = applications();
    const Reply reply = post("/NewRegisterDo.asp", form(c.changes));
    EXPECT_EQ(reply.location, box("MessageBoxReturn.asp", c.msg));
    EXPECT_EQ(applications(), before);
  }
  // After all the attempts on its name, the existing account still has its state; an application
  // written over it would have left "0".
  EXPECT_EQ(scalar("SELECT AccountState FROM ZQ_UserInfor WHERE UserName = 'Clerk'").toText(), "1");
}

TEST_F(Register, SettingsPageWritesNothing) {
  signIn("staff");
  const Reply reply = get("/myconfig.asp");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "");
  newSession();
  EXPECT_THAT(get("/myconfig.asp").body, HasSubstr("default.htm"));
}

// With the Fullscreen key present, the page offers to close the mode and has no call that opens it
// again. The key must still read as empty after the request.
TEST_F(Register, FullScreenWindowLeavesNoSessionKey) {
  session().set("Fullscreen", "");
  const Reply reply = get("/meetingroom/FullScreen.asp");
  EXPECT_THAT(reply.body, HasSubstr("title=\"关闭全屏幕编辑模式\""));
  EXPECT_THAT(reply.body, Not(HasSubstr("FullScreen('FullScreen.asp')")));
  EXPECT_THAT(reply.body, HasSubstr("<iframe src=\"textbox.asp\" id=\"message\" name=\"message\" "
                                    "width=\"640\" height=\"400\"></iframe>"));
  EXPECT_EQ(session().get("Fullscreen").toText(), "");
}

}  // namespace
}  // namespace lumora
