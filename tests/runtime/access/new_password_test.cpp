// A password is kept as it was typed, or refused with the bound named:
// never cut. Every page where one is chosen takes passwords of each length
// through its save, and the sign-in then takes the same text back; the
// forms write no field that would cut one, and no sign-in holds a stored
// password to the bound.
#include <gmock/gmock.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "runtime/access/password.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;

// A password of the legal characters, in both letter cases, `length` long.
std::string passwordOf(std::size_t length) {
  static const std::string kChars = "Harbour_2027_Quay";
  std::string p;
  while (p.size() < length) p += kChars[p.size() % kChars.size()];
  return p;
}

std::string refusal(int bound) {
  return "MessageBoxReturn.asp?msg=" + urlEncode("对不起，密码最多只能有" + std::to_string(bound) + "个字符。");
}

enum class SignIn { Staff, Customer };

class NewPassword : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (1, '总部', 0, 1)");
  }

  bool signsIn(SignIn kind, const std::string& account, const std::string& password) {
    newSession();
    Request::Init init;
    init.method = "POST";
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.path = kind == SignIn::Staff ? "/loginverify.asp" : "/customerhome/systemfile/login.asp";
    init.body = testkit::encodeFields({{"username", account}, {"password", password}, {"action", "login"}});
    const Reply r = send(std::move(init));
    if (kind == SignIn::Staff) return r.location == "main.asp";
    return r.location && r.location->find(urlEncode("登录成功！")) != std::string::npos;
  }


 public:
  // The saves, each choosing `password` for `account` as its form posts it.
  Reply newRegister(const std::string& account, const std::string& password) {
    newSession();
    const Reply r = post("/NewRegisterDo.asp", {{"UserName", account}, {"TureName", "新人"}, {"birthday", ""},
                                                {"UserPassWord", password}, {"PassWord", password},
                                                {"DepartMentID", "1"}, {"sex", "男"}, {"Email", ""}});
    // An administrator approves the application.
    exec("UPDATE ZQ_UserInfor SET AccountState = '1' WHERE UserName = ?", {account});
    return r;
  }
  Reply ownInformation(const std::string& account, const std::string& password) {
    addUser(account, "Old_pw1");
    signIn(account);
    return post("/MyInforDo.asp", {{"TureName", "本人"}, {"UserPassWord", password}, {"UserPassWordOK", password},
                                   {"birthday", ""}, {"sex", "男"}, {"Email", ""}});
  }
  Reply userForm(const std::string& account, const std::string& password) {
    signIn("admin", {"CHKHRS03"});
    return postMultipart("/PepoleInforDo.asp",
                         {{"AddOrEdit", "add"}, {"UserName", account}, {"AccountState", "1"}, {"TureName", "新"},
                          {"UserPassWord", password}, {"PassWord", password}, {"birthday", ""},
                          {"DepartMentID", "1"}, {"Duty", ""}, {"sex", "女"}},
                         {});
  }
  Reply reviewForm(const std::string& account, const std::string& password) {
    signIn("admin", {"CHKHRS01"});
    return post("/PepoleRegisterInforDo.asp",
                {{"AddOrEdit", "add"}, {"UserName", account}, {"AccountState", "1"}, {"TureName", "新"},
                 {"UserPassWord", password}, {"PassWord", password}, {"DepartMentID", "1"}, {"Duty", ""},
                 {"sex", "女"}});
  }
  Reply portalRegistration(const std::string& account, const std::string& password) {
    newSession();
    return postMultipart("/HomeNewCustomerDO.asp",
                         {{"addoreditinfo", "add"}, {"UserName", account}, {"TureName", "客户"},
                          {"UserPassWord", password}, {"PassWord", password},
                          {"EmailAddress", "kehu@lumora.cn"}, {"myzdsm", "0"}},
                         {});
  }
  Reply customerRow(const std::string& account, const std::string& password) {
    signIn("service", {"CHKQAA01"});
    return postMultipart("/Usr_NewRowDo.asp",
                         {{"TableType", "C"}, {"CurrentUsrID", "ZQ_Customer"}, {"addoreditinfo", "add"},
                          {"UserName", account}, {"TureName", "客户"}, {"EmailAddress", "kehu@lumora.cn"},
                          {"UserPassWord", password}, {"PassWord", password}, {"myzdsm", "0"}},
                         {});
  }
};

struct Chooser {
  std::string name;
  Reply (NewPassword::*save)(const std::string&, const std::string&);
  SignIn signIn;
};

const Chooser kChoosers[] = {
    {"NewRegister", &NewPassword::newRegister, SignIn::Staff},
    {"MyInfor", &NewPassword::ownInformation, SignIn::Staff},
    {"PeopleInfor", &NewPassword::userForm, SignIn::Staff},
    {"PeopleRegisterInfor", &NewPassword::reviewForm, SignIn::Staff},
    {"HomeNewCustomer", &NewPassword::portalRegistration, SignIn::Customer},
    {"UsrNewRowCustomer", &NewPassword::customerRow, SignIn::Customer},
};

class NewPasswordLengths : public NewPassword,
                           public ::testing::WithParamInterface<std::tuple<Chooser, std::size_t>> {};

TEST_P(NewPasswordLengths, KeptWholeOrRefusedWithTheBound) {
  const auto& [page, length] = GetParam();
  const std::string account = "new" + std::to_string(length);
  const std::string password = passwordOf(length);
  const Reply saved = (this->*page.save)(account, password);
  if (length > 64) {
    EXPECT_EQ(saved.location, refusal(64));
    EXPECT_FALSE(signsIn(page.signIn, account, password));
    EXPECT_FALSE(signsIn(page.signIn, account, password.substr(0, 64)));
    // The own information keeps the password it had.
    if (page.name == "MyInfor") {
      EXPECT_TRUE(signsIn(page.signIn, account, "Old_pw1"));
    }
    return;
  }
  EXPECT_NE(saved.location, refusal(64)) << saved.body;
  EXPECT_TRUE(signsIn(page.signIn, account, password));
  // Neither the save nor the sign-in reads only a part of it.
  if (length > 8) {
    EXPECT_FALSE(signsIn(page.signIn, account, password.substr(0, 8)));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryChooser, NewPasswordLengths,
                         ::testing::Combine(::testing::ValuesIn(kChoosers), ::testing::Values(8, 12, 64, 65)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + std::to_string(std::get<1>(info.param));
                         });

// The forms where a password is chosen: the fields cut nothing, the hint
// names the characters and the bound as the first field's title (beside
// it, it widened narrow windows), the check holds the setting's bound.
struct FormCase {
  std::string name, path;
  Fields query;
  testkit::Rights rights;  // empty: a visitor
  std::string repeat;      // the repeat field's name
  bool withId;             // the fields carry an id, as their names
  std::string more;        // what the hint says after the bound
};

class NewPasswordForms : public NewPassword, public ::testing::WithParamInterface<FormCase> {};

TEST_P(NewPasswordForms, FieldsCutNothingAndNameTheBound) {
  const FormCase& c = GetParam();
  env_.settings.passwordMaxLength = 20;
  if (c.name == "MyInfor")
    signIn("clerk");
  else if (!c.rights.empty())
    signIn("admin", c.rights);
  const std::string body = get(c.path, c.query).body;
  for (const std::string& name : {std::string("UserPassWord"), c.repeat}) {
    SCOPED_TRACE(name);
    const std::string id = c.withId ? " id=\"" + name + "\"" : "";
    EXPECT_THAT(body, HasSubstr("<input type=\"password\" name=\"" + name + "\"" + id + " class=\""));
  }
  EXPECT_THAT(body, Not(HasSubstr("maxlength=\"8\"")));
  EXPECT_THAT(body, Not(HasSubstr("type=\"text\" name=\"UserPassWord\"")));
  const std::regex hinted("<input type=\"password\" name=\"UserPassWord\"[^>]* title=\"字母、数字或下划线，最多20个字符" +
                          c.more + "\" autocomplete=\"new-password\">");
  EXPECT_TRUE(std::regex_search(body, hinted));
  std::smatch repeat;
  ASSERT_TRUE(std::regex_search(body, repeat, std::regex("<input type=\"password\" name=\"" + c.repeat + "\"[^>]*>")));
  EXPECT_THAT(repeat.str(), Not(HasSubstr("title=")));
  EXPECT_THAT(body, Not(HasSubstr("DimGray")));
  EXPECT_THAT(body, HasSubstr("if (field.value.length <= 20) return false;"));
  EXPECT_THAT(body, HasSubstr("alert(\"对不起，密码最多只能有20个字符。\");"));
  EXPECT_THAT(body, HasSubstr("if (newPasswordTooLong(f.UserPassWord)) return false;"));
}

INSTANTIATE_TEST_SUITE_P(
    EveryChooser, NewPasswordForms,
    ::testing::Values(
        FormCase{"MyInfor", "/MyInfor.asp", {}, {}, "UserPassWordOK", false},
        FormCase{"NewRegister", "/NewRegister.asp", {}, {}, "PassWord", false},
        FormCase{"PeopleInfor", "/PeopleInfor.asp", {{"AddOrEdit", "add"}}, {"CHKHRS03"}, "PassWord", false,
                 "；不填则为默认密码"},
        FormCase{"PeopleInforEdit", "/PeopleInfor.asp", {{"AddOrEdit", "edit"}, {"UserName", "admin"}},
                 {"CHKHRS03"}, "PassWord", false, "；不填则不变"},
        FormCase{"PeopleRegisterInfor", "/PeopleRegisterInfor.asp", {{"AddOrEdit", "add"}}, {"CHKHRS03"},
                 "PassWord", false, "；不填则不变（新账号为默认密码）"},
        FormCase{"HomeNewCustomer", "/HomeNewCustomer.asp", {{"addoreditinfo", "add"}}, {}, "PassWord", true},
        FormCase{"UsrNewRowCustomer", "/Usr_NewRow.asp",
                 {{"addoreditinfo", "add"}, {"CurrentUsrID", "ZQ_Customer"}, {"TableType", "C"}},
                 {"CHKQAA01"}, "PassWord", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(NewPassword, TheBoundIsTheSetting) {
  env_.settings.passwordMaxLength = 10;
  EXPECT_EQ(portalRegistration("kehu10", passwordOf(11)).location, refusal(10));
  EXPECT_NE(portalRegistration("kehu10", passwordOf(10)).location, refusal(10));
  EXPECT_TRUE(signsIn(SignIn::Customer, "kehu10", passwordOf(10)));
  EXPECT_EQ(ownInformation("clerk", passwordOf(11)).location, refusal(10));
  // A setting below one is read as the default.
  env_.settings.passwordMaxLength = 0;
  EXPECT_EQ(ownInformation("clerk2", passwordOf(65)).location, refusal(64));
}

// Passwords stored before the bound, or set by other means, keep working:
// the sign-ins take any length.
TEST_F(NewPassword, SignInsHoldNoPasswordToTheBound) {
  const std::string longer = passwordOf(100);
  addUser("veteran", longer);
  exec("INSERT INTO ZQ_Customer (UserName, TureName, UserPassWord, EmailAddress, AccountState)"
       " VALUES ('kehu', '客户', ?, 'kehu@lumora.cn', '1')",
       {runtime::hashPassword(longer)});
  EXPECT_TRUE(signsIn(SignIn::Staff, "veteran", longer));
  EXPECT_TRUE(signsIn(SignIn::Customer, "kehu", longer));
  // An own-information save that leaves the password empty keeps it.
  signIn("veteran");
  EXPECT_EQ(post("/MyInforDo.asp", {{"TureName", "老人"}, {"UserPassWord", ""}, {"UserPassWordOK", ""},
                                    {"birthday", ""}, {"Email", ""}})
                .location,
            "MessageBoxURL.asp?msg=" + urlEncode("更新用户信息成功") + "&URL=myinfor.asp");
  EXPECT_TRUE(signsIn(SignIn::Staff, "veteran", longer));
}

}  // namespace
}  // namespace lumora
