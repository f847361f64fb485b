// The changes after which an account may no longer sign in, or signs in
// with another password, end its open sessions at their next page: the
// departure, the return to a staff account without sign-in, the user
// form's states and passwords, the review form's password, the deletes of
// a user, an application and a department with its staff; on the customer
// side the profile's and the customer form's passwords and the customer
// delete. A page that is refused, fails or changes nothing ends none. On a
// database server a second host's session ends within the cache time.
#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>

#include "runtime/access/known_browser.h"
#include "runtime/access/link_tokens.h"
#include "runtime/access/password.h"
#include "testkit/cases.h"
#include "tests/core/login/sessions_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using testkit::Browser;

enum class Target { Staff, Customer };

class AccountChanges : public testkit::SessionsTest {
 protected:
  void SetUp() override {
    SessionsTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (1, '总部', 0, 1)");
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (2, '销售部', 1, 2)");
    addUser("clerk", "Clerk_1", "1", "", 2);
    addUser("other", "Other_1");
    signIn("admin", {"CHKHRS01", "CHKHRS03", "CHKHRS05", "CHKQAA10", "CHKQAA11"});
    exec("UPDATE ZQ_UserInfor SET UserPassWord = ? WHERE UserName = 'admin'", {runtime::hashPassword("Admin_1")});
    for (const auto& [account, password] : {std::pair{"kehu", "Kehu_1"}, std::pair{"guest", "Guest_1"}})
      exec("INSERT INTO ZQ_Customer (UserName, TureName, UserPassWord, EmailAddress, AccountState)"
           " VALUES (?, '客户甲', ?, 'kehu@lumora.cn', '1')",
           {account, runtime::hashPassword(password)});
  }

 public:
  using SessionsTest::exec;
  using SessionsTest::failOn;
  using SessionsTest::get;
  using SessionsTest::post;

  // The page's answer names the text, as a redirect's address or in its body.
  static bool says(const std::string& answer, const std::string& text) {
    return answer.find(text) != std::string::npos || answer.find(urlEncode(text)) != std::string::npos;
  }

  std::string userForm(Browser& b, const std::string& account, const std::string& state,
                       const std::string& password = "", const std::string& repeat = "") {
    return postMultipart(b, "/PepoleInforDo.asp",
                         {{"AddOrEdit", "edit"}, {"UserName", account}, {"AccountState", state}, {"TureName", "新"},
                          {"UserPassWord", password}, {"PassWord", repeat.empty() ? password : repeat},
                          {"birthday", ""}, {"DepartMentID", account == "clerk" ? "2" : "1"}, {"Duty", ""},
                          {"sex", "女"}});
  }
  std::string reviewForm(Browser& b, const std::string& state, const std::string& password) {
    return post(b, "/PepoleRegisterInforDo.asp",
                {{"AddOrEdit", "edit"}, {"UserName", "clerk"}, {"AccountState", state}, {"TureName", "新"},
                 {"UserPassWord", password}, {"PassWord", password}, {"DepartMentID", "2"}, {"Duty", ""},
                 {"sex", "女"}});
  }
  std::string customerForm(Browser& b, const std::string& password) {
    return postMultipart(b, "/Usr_NewRowDo.asp",
                         {{"TableType", "C"}, {"CurrentUsrID", "ZQ_Customer"}, {"addoreditinfo", "edit"},
                          {"UserName", "kehu"}, {"TureName", "客户"}, {"EmailAddress", "kehu@lumora.cn"},
                          {"UserPassWord", password}, {"PassWord", password}, {"myzdsm", "0"}});
  }
  std::string profile(Browser& b, const std::string& password, const std::string& repeat) {
    return postMultipart(b, "/HomeNewCustomerDO.asp",
                         {{"addoreditinfo", "edit"}, {"TureName", "客户"}, {"UserPassWord", password},
                          {"PassWord", repeat}, {"EmailAddress", "kehu@lumora.cn"}, {"myzdsm", "0"}});
  }

  // A reset link's token for the customer, as the portal's mail carries it.
  std::string portalResetToken(const std::string& account) {
    Request request;
    Response response;
    Session session("RESET");
    Server server(webRoot_, "/");
    runtime::PageContext ctx{env_, request, response, session, env_.application, server, "", ""};
    ctx.conn = env_.dbFactory->open(connectString_);
    return runtime::issueLinkToken(ctx, "PortalReset", account, 3600);
  }

  // The browsers of one case: the administrator, a colleague without
  // rights, and the target's own second browser.
  struct Actors {
    Browser& admin;
    Browser& colleague;
    Browser& own;
  };
};

struct Change {
  std::string name;
  Target target;  // clerk, or the customer kehu
  // Run once the target has signed in, before the change.
  std::function<void(AccountChanges&)> before;
  std::function<std::string(AccountChanges&, AccountChanges::Actors&)> change;
  std::string says;  // what the page answers
  bool ends;
};
using lumora::testkit::PrintTo;

void setState(AccountChanges& t, const char* state) {
  t.exec("UPDATE ZQ_UserInfor SET AccountState = ? WHERE UserName = 'clerk'", {state});
}

const Change kChanges[] = {
    {"Departure", Target::Staff, nullptr,
     [](auto& t, auto& a) { return t.get(a.admin, "/PeopleList.asp", {{"QuitUser", "clerk"}}); },
     "用户信息管理", true},
    {"DepartureInAnotherSpelling", Target::Staff, nullptr,
     [](auto& t, auto& a) { return t.get(a.admin, "/PeopleList.asp", {{"QuitUser", "CLERK"}}); },
     "用户信息管理", true},
    {"ReturnToAStaffAccountWithoutSignIn", Target::Staff, [](auto& t) { setState(t, "3"); },
     [](auto& t, auto& a) { return t.get(a.admin, "/PeopleQuitList.asp", {{"ReturnUser", "clerk"}}); },
     "离职用户信息管理", true},
    {"UserFormDisables", Target::Staff, nullptr,
     [](auto& t, auto& a) { return t.userForm(a.admin, "clerk", "0"); }, "更新用户信息成功", true},
    {"UserFormMakesANonSystemAccount", Target::Staff, nullptr,
     [](auto& t, auto& a) { return t.userForm(a.admin, "clerk", "2"); }, "更新用户信息成功", true},
    {"UserFormSetsAPassword", Target::Staff, nullptr,
     [](auto& t, auto& a) { return t.userForm(a.admin, "clerk", "1", "Set_pw2"); }, "更新用户信息成功", true},
    {"ReviewFormSetsAPassword", Target::Staff, [](auto& t) { setState(t, "0"); },
     [](auto& t, auto& a) { return t.reviewForm(a.admin, "1", "Set_pw2"); }, "更新用户信息成功", true},
    {"ReviewFormKeepsAnApplication", Target::Staff, [](auto& t) { setState(t, "0"); },
     [](auto& t, auto& a) { return t.reviewForm(a.admin, "0", ""); }, "更新用户信息成功", true},
    {"UserDelete", Target::Staff, nullptr,
     [](auto& t, auto& a) { return t.get(a.admin, "/PeopleDel.asp", {{"UserName", "clerk"}}); }, "用户删除成功！",
     true},
    {"ApplicationDelete", Target::Staff, [](auto& t) { setState(t, "0"); },
     [](auto& t, auto& a) { return t.get(a.admin, "/PeopleRegisterDel.asp", {{"UserName", "clerk"}}); },
     "申请用户删除成功！", true},
    {"DepartmentDeleteWithItsStaff", Target::Staff, nullptr,
     [](auto& t, auto& a) { return t.get(a.admin, "/DepartMentDel.asp", {{"DepartMentID", "2"}}); },
     "部门删除成功！", true},

    {"DepartureWithoutTheRight", Target::Staff, nullptr,
     [](auto& t, auto& a) { return t.get(a.colleague, "/PeopleList.asp", {{"QuitUser", "clerk"}}); }, "", false},
    {"ReturnOfAnActiveAccount", Target::Staff, nullptr,
     [](auto& t, auto& a) { return t.get(a.admin, "/PeopleQuitList.asp", {{"ReturnUser", "clerk"}}); },
     "离职用户信息管理", false},
    {"UserFormWithoutPasswordOrNewState", Target::Staff, nullptr,
     [](auto& t, auto& a) { return t.userForm(a.admin, "clerk", "1"); }, "更新用户信息成功", false},
    {"UserFormRefusesTheRepeat", Target::Staff, nullptr,
     [](auto& t, auto& a) { return t.userForm(a.admin, "clerk", "0", "Set_pw2", "Set_pw3"); },
     "两次输入的密码不一致", false},
    {"UserFormFailsInTheDatabase", Target::Staff, [](auto& t) { t.failOn("ZQ_UserInfor", "UPDATE"); },
     [](auto& t, auto& a) { return t.userForm(a.admin, "clerk", "0", "Set_pw2"); }, "disk full", false},
    {"DepartmentDeleteFailsInTheDatabase", Target::Staff, [](auto& t) { t.failOn("ZQ_Department", "DELETE"); },
     [](auto& t, auto& a) { return t.get(a.admin, "/DepartMentDel.asp", {{"DepartMentID", "2"}}); }, "disk full",
     false},

    {"CustomerFormSetsAPassword", Target::Customer, nullptr,
     [](auto& t, auto& a) { return t.customerForm(a.admin, "Set_pw2"); }, "成功更新客户资料！", true},
    {"ProfileSetsAPassword", Target::Customer, nullptr,
     [](auto& t, auto& a) { return t.profile(a.own, "Set_pw2", "Set_pw2"); }, "成功更新个人资料！", true},
    {"CustomerDelete", Target::Customer, nullptr,
     [](auto& t, auto& a) { return t.get(a.admin, "/HelpDesk/MulCustomerDel.asp", {{"dellist", "kehu"}}); },
     "客户删除成功！", true},

    {"CustomerFormWithoutPassword", Target::Customer, nullptr,
     [](auto& t, auto& a) { return t.customerForm(a.admin, ""); }, "成功更新客户资料！", false},
    {"ProfileRefusesTheRepeat", Target::Customer, nullptr,
     [](auto& t, auto& a) { return t.profile(a.own, "Set_pw2", "Set_pw3"); }, "两次输入的密码不一致", false},
    {"CustomerDeleteWithoutTheRight", Target::Customer, nullptr,
     [](auto& t, auto& a) { return t.get(a.colleague, "/HelpDesk/MulCustomerDel.asp", {{"dellist", "kehu"}}); }, "",
     false},
};

class AccountChangeCases : public AccountChanges, public ::testing::WithParamInterface<Change> {};

TEST_P(AccountChangeCases, EndTheAccountsOpenSessionsAtTheirNextPage) {
  const Change& c = GetParam();
  const bool staff = c.target == Target::Staff;
  const bool twoHosts = db().engine() == "postgresql";
  const auto second = secondHost();
  auto admin = signedIn("admin", "Admin_1");
  auto colleague = signedIn("other", "Other_1");
  auto signInTarget = [&](runtime::Environment* host) {
    return staff ? signedIn("clerk", "Clerk_1", host) : customerSignedIn("kehu", "Kehu_1", host);
  };
  auto desk = signInTarget(nullptr);
  auto own = signInTarget(nullptr);
  // Another host of the installation, on a database server only.
  auto phone = twoHosts ? signInTarget(second.get()) : nullptr;
  auto bystander = staff ? nullptr : customerSignedIn("guest", "Guest_1");
  auto in = [&](Browser& b) { return staff ? stillIn(b) : customerStillIn(b); };
  // A view on each host, which then keeps the account's generation.
  ASSERT_TRUE(in(*desk));
  if (phone) {
    ASSERT_TRUE(in(*phone));
  }
  if (c.before) c.before(*this);

  Actors actors{*admin, *colleague, *own};
  const std::string answer = c.change(*this, actors);
  if (!c.says.empty()) {
    EXPECT_TRUE(says(answer, c.says)) << answer;
  }
  EXPECT_EQ(in(*desk), !c.ends) << "on the host of the change, at once";
  if (phone) {
    passCacheTime();
    EXPECT_EQ(in(*phone), !c.ends) << "on another host, within the cache time";
  }
  // The profile is saved from the customer's own session, which stays.
  if (c.name.starts_with("Profile")) {
    EXPECT_TRUE(customerStillIn(*own));
  }
  EXPECT_TRUE(stillIn(*admin));
  if (bystander) {
    EXPECT_TRUE(customerStillIn(*bystander)) << "another customer";
  }
  EXPECT_TRUE(stillIn(*colleague)) << "another account";
}

INSTANTIATE_TEST_SUITE_P(Sessions, AccountChangeCases, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return info.param.name; });

// A change of the account's own state ends its own session too, the one
// that made it; its own password keeps it (StaffSessions).
struct OwnChange {
  std::string name;
  std::function<std::string(AccountChanges&, Browser&)> change;
  std::string says;
};

class OwnStateChanges : public AccountChanges, public ::testing::WithParamInterface<OwnChange> {};

TEST_P(OwnStateChanges, EndTheSessionThatMadeThem) {
  const OwnChange& c = GetParam();
  auto admin = signedIn("admin", "Admin_1");
  auto phone = signedIn("admin", "Admin_1");
  EXPECT_TRUE(says(c.change(*this, *admin), c.says));
  EXPECT_FALSE(stillIn(*admin));
  EXPECT_FALSE(stillIn(*phone));
  // Signed out as the logout leaves a session: no page reads its keys.
  EXPECT_EQ(admin->session.get("islongin").toText(), "false");
  EXPECT_EQ(admin->session.get("UserName").toText(), "");
}

INSTANTIATE_TEST_SUITE_P(Sessions, OwnStateChanges, ::testing::Values(
    OwnChange{"OwnDeparture", [](auto& t, auto& b) { return t.get(b, "/PeopleList.asp", {{"QuitUser", "admin"}}); },
              "用户信息管理"},
    OwnChange{"OwnFormState", [](auto& t, auto& b) { return t.userForm(b, "admin", "2", "Admin_2"); },
              "更新用户信息成功"}),
    [](const auto& info) { return info.param.name; });

// ---- Passes ----

// A password set by any page that sets one revokes the passes the account's
// browsers hold: an old pass no longer passes the office's counts, and the
// next right sign-in gives a new pass that does.
struct PassCase {
  std::string name;
  Target target;
  // Sets a new password; returns it.
  std::function<std::string(AccountChanges&, AccountChanges::Actors&)> change;
};
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class PassesAfterANewPassword : public AccountChanges, public ::testing::WithParamInterface<PassCase> {
 protected:
  // A sign-in from the address with the browser's pass: where it sends the
  // browser, and its new pass.
  std::pair<std::string, std::string> signInAt(Target target, const std::string& password, const std::string& address,
                                               const std::string& pass) {
    Browser b(env_);
    Request::Init init;
    init.method = "POST";
    init.remoteAddr = address;
    init.path = target == Target::Staff ? "/loginverify.asp" : "/customerhome/systemfile/login.asp";
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    if (!pass.empty()) init.headers.emplace_back("Cookie", std::string(runtime::kKnownBrowserCookie) + "=" + pass);
    init.body = target == Target::Staff
                    ? testkit::encodeFields({{"UserName", "clerk"}, {"password", password}})
                    : testkit::encodeFields({{"action", "login"}, {"username", "kehu"}, {"password", password}});
    Request request(std::move(init));
    Response response;
    runtime::Dispatcher(env_, *env_.pages).run(request, response, b.session);
    std::string newPass;
    for (const Cookie& c : response.cookies())
      if (iequals(c.name, runtime::kKnownBrowserCookie)) newPass = c.value;
    const bool in = target == Target::Staff ? b.session.get("islongin").toText() == "true"
                                            : !b.session.get("CurrentCustomer").toText().empty();
    return {in ? "in" : response.redirectTarget().value_or(""), newPass};
  }
};

TEST_P(PassesAfterANewPassword, RevokeTheOldPassesAndTheNextSignInGivesANewOne) {
  const PassCase& c = GetParam();
  const std::string office = "10.0.0.7", elsewhere = "10.0.0.99";
  const std::string old = c.target == Target::Staff ? "Clerk_1" : "Kehu_1";
  const auto [first, pass] = signInAt(c.target, old, elsewhere, "");
  ASSERT_EQ(first, "in");
  ASSERT_FALSE(pass.empty());
  // The office is paused for the account by a wrong password there.
  env_.settings.loginAddressFailuresBeforeDelay = 1;
  const std::string page = c.target == Target::Staff ? "/loginverify.asp" : "/customerhome/systemfile/login.asp";
  Browser stranger(env_);
  Request::Init init;
  init.method = "POST";
  init.remoteAddr = office;
  init.path = page;
  init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  init.body = c.target == Target::Staff
                  ? testkit::encodeFields({{"UserName", "clerk"}, {"password", "guess"}})
                  : testkit::encodeFields({{"action", "login"}, {"username", "kehu"}, {"password", "guess"}});
  send(stranger, std::move(init));
  ASSERT_NE(signInAt(c.target, old, office, "").first, "in") << "the office waits";
  ASSERT_EQ(signInAt(c.target, old, office, pass).first, "in") << "the pass passes the office's count";

  auto admin = signedIn("admin", "Admin_1");
  auto colleague = signedIn("other", "Other_1");
  auto own = c.target == Target::Staff ? signedIn("clerk", "Clerk_1") : customerSignedIn("kehu", "Kehu_1");
  Actors actors{*admin, *colleague, *own};
  const std::string set = c.change(*this, actors);
  ASSERT_FALSE(set.empty());
  EXPECT_NE(signInAt(c.target, set, office, pass).first, "in") << "the old pass is revoked";
  const auto [again, renewed] = signInAt(c.target, set, elsewhere, pass);
  ASSERT_EQ(again, "in");
  ASSERT_FALSE(renewed.empty());
  EXPECT_EQ(signInAt(c.target, set, office, renewed).first, "in") << "the new pass passes";
}

// The new password a page shows once, after the text before it.
std::string shown(const std::string& body, const std::string& before) {
  const auto at = body.find(before);
  if (at == std::string::npos) return {};
  const auto from = at + before.size();
  const auto end = body.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", from);
  return body.substr(from, end - from);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, PassesAfterANewPassword,
    ::testing::Values(
        PassCase{"OwnInformation", Target::Staff,
                 [](auto& t, auto& a) {
                   t.post(a.own, "/MyInforDo.asp",
                          {{"TureName", "本人"}, {"UserPassWord", "Set_pw2"}, {"UserPassWordOK", "Set_pw2"},
                           {"birthday", ""}, {"Email", ""}});
                   return std::string("Set_pw2");
                 }},
        PassCase{"UserForm", Target::Staff,
                 [](auto& t, auto& a) {
                   t.userForm(a.admin, "clerk", "1", "Set_pw2");
                   return std::string("Set_pw2");
                 }},
        PassCase{"ForgottenPasswordReset", Target::Staff,
                 [](auto& t, auto& a) {
                   t.exec("INSERT INTO ZQ_LosePassword (ZQID, UserName, Remark, SourceFrom) VALUES (5, 'clerk', '电话', '0')");
                   return shown(t.post(a.admin, "/PeopLosePasswordReset.asp", {{"ZQID", "5"}, {"Reset", "重置密码"}}),
                                "新密码：");
                 }},
        PassCase{"CustomerForm", Target::Customer,
                 [](auto& t, auto& a) {
                   t.customerForm(a.admin, "Set_pw2");
                   return std::string("Set_pw2");
                 }},
        PassCase{"Profile", Target::Customer,
                 [](auto& t, auto& a) {
                   t.profile(a.own, "Set_pw2", "Set_pw2");
                   return std::string("Set_pw2");
                 }},
        PassCase{"PortalReset", Target::Customer,
                 [](auto& t, auto& a) {
                   const std::string token = t.portalResetToken("kehu");
                   return shown(t.post(a.own, "/customerhome/systemfile/ResetPassword.asp", {{"token", token}}),
                                "您的新密码：");
                 }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
