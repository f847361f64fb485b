// The login page: the entry test, the signed-out session, the first-use
// hint and the site's name and pictures.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Requests the login page and the forgotten-password form through the test kit and compares
// redirects, body fragments, log lines and session keys. form() sends the one UrlFrom value that
// makes the login page show its form; other values redirect before the session is touched. Tests
// that sign in first do so to see what the page changes, since showing the form turns islongin to
// false. Rows written to ZQ_System and Usr_Init steer the hint, the title and the pictures.
class LoginPage : public testkit::PageTest {
 protected:
  Reply form() { return get("/login.asp", {{"UrlFrom", "default"}}); }
};

TEST_F(LoginPage, AnyOtherEntryGoesToTheEntryPageUntouched) {
  signIn("zhang");
  exec("DROP TABLE ZQ_System");  // a database read would fail loudly
  // The four entries are a missing value, another letter case, a trailing blank and an empty
  // value. The page's comparison is therefore exact: it neither folds case nor trims.
  const std::vector<testkit::Fields> entries = {
      {}, {{"UrlFrom", "Default"}}, {{"UrlFrom", "default "}}, {{"UrlFrom", ""}}};
  for (const auto& query : entries) {
    SCOPED_TRACE(testkit::encodeFields(query));
    const Reply r = get("/login.asp", query);
    EXPECT_EQ(r.location, "default.htm");
    EXPECT_TRUE(r.logLines.empty());
    // One sign-in serves all four rounds, because an entry that redirects must leave islongin at
    // "true" for the next one.
    EXPECT_EQ(session().get("islongin").toText(), "true");
  }
}

TEST_F(LoginPage, ShowingTheFormSignsTheSessionOutAndKeepsTheOtherKeys) {
  signIn("zhang");
  const Reply r = form();
  EXPECT_EQ(session().get("islongin").toText(), "false");
  EXPECT_EQ(session().get("UserName").toText(), "zhang");
  EXPECT_THAT(r.body, HasSubstr("<title>Lumora移动办公系统登录</title>"));
  EXPECT_THAT(r.body, HasSubstr(R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8">)"));
  // The raw string needs the delimiter x because the text itself contains a closing parenthesis
  // followed by a quote, which would end a plain raw string early.
  EXPECT_THAT(r.body, HasSubstr(R"x(<form name="login" id="login" method="post" action="loginverify.asp" onsubmit="return ValidateForm(this)">)x"));
  EXPECT_THAT(r.body, HasSubstr(R"(<input type="text" name="username" maxlength="13" style="height:22px;width:130px" class="middletext">)"));
  EXPECT_THAT(r.body, HasSubstr(R"(<input type="password" name="password" style="height:22px;width:127px" class="middletext">)"));
  EXPECT_THAT(r.body, HasSubstr(R"(<input type="submit" name="btnlogin" value=" 登 录 " class="buttons02">)"));
  EXPECT_THAT(r.body, HasSubstr(R"(<body background="images/pqbj.gif">)"));
  EXPECT_THAT(r.body, HasSubstr(R"(background="images/pqbg1.gif">)"));
  EXPECT_THAT(r.body, HasSubstr(R"(window.open("losepassword.asp", "", "Width=400,Height=350,left=0,top=0");)"));
  EXPECT_THAT(r.body, HasSubstr(R"(window.open("NewRegister.asp", "", "Width=580,Height=450,scrollbars=yes,left=0,top=0");)"));
  EXPECT_TRUE(r.logLines.empty());
}

TEST_F(LoginPage, FirstUseHintWithoutAPassword) {
  const std::string radio = R"(<input type="radio" name="tishi" value="是" checked>)";
  EXPECT_THAT(form().body, HasSubstr(R"(<b>账号：</b>sa&nbsp;<b>密码：</b>安装时设定的密码<br>)"));

  exec("INSERT INTO ZQ_System (FirstLogin) VALUES ('1')");
  const std::string twice = form().body;
  // Equal first and last positions mean the radio button occurs at most once. They are also equal
  // when it is absent, as both are then npos, so the next check is needed as well.
  EXPECT_EQ(twice.find(radio), twice.rfind(radio));
  EXPECT_NE(twice.find(radio), std::string::npos);

  // Without a WHERE clause the update reaches every row, so no row is left that still asks for the
  // hint.
  exec("UPDATE ZQ_System SET FirstLogin = '0'");
  const std::string none = form().body;
  EXPECT_THAT(none, Not(HasSubstr("tishi")));
  EXPECT_THAT(none, Not(HasSubstr("首次使用")));
}

TEST_F(LoginPage, SiteCustomisationIsEncoded) {
  exec("INSERT INTO Usr_Init (SysName, LoginImg, LoginBgImg) VALUES (?, ?, ?)",
       {"<b>A&B</b>", "x\".gif", "bg'.gif"});
  const Reply r = form();
  EXPECT_THAT(r.body, HasSubstr("<title>&lt;b&gt;A&amp;B&lt;/b&gt;登录</title>"));
  EXPECT_THAT(r.body, HasSubstr(R"(background="x&quot;.gif">)"));
  EXPECT_THAT(r.body, HasSubstr(R"(<body background="bg&#39;.gif">)"));
}

TEST_F(LoginPage, FailingQueryWritesNoForm) {
  // Signing in first gives the last check its meaning: islongin must go from "true" to "false"
  // even though the query fails.
  signIn("zhang");
  exec("DROP TABLE ZQ_System");
  const Reply r = form();
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQlogin.I_init"));
  EXPECT_THAT(r.body, Not(HasSubstr("<form")));
  EXPECT_EQ(session().get("islongin").toText(), "false");
}

TEST_F(LoginPage, ForgottenPasswordFormNeedsNoSession) {
  const Reply r = get("/losepassword.asp");
  EXPECT_THAT(r.body, HasSubstr("<title>找回密码</title>"));
  EXPECT_THAT(r.body, HasSubstr(R"x(<form name="form1" id="form1" method="post" action="LosePassAction.asp" onsubmit="return CheckForm()">)x"));
  EXPECT_THAT(r.body, HasSubstr(R"(<textarea name="Remark" cols="40" rows="3" wrap="hard"></textarea>)"));
  EXPECT_THAT(r.body, HasSubstr(R"(<input type="submit" name="sb" value="通知管理员" class="buttons02">)"));
  // default.htm is where a signed-out session is sent by pages that need a login, so its absence
  // shows that this form is served without one.
  EXPECT_THAT(r.body, Not(HasSubstr("default.htm")));
}

}  // namespace
}  // namespace lumora
