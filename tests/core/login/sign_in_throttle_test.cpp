// The sign-in pages under attack: the staff login check, the notifier's
// three pages and the portal's sign-in, with or without a known-browser
// pass, from an address that must wait or not, sent by this site or by
// another. A wait or another site's request counts nothing; a name that is
// no account counts under the address alone; a valid pass is judged by its
// own failures, never by the address.
#include <gmock/gmock.h>

#include <algorithm>
#include <regex>

#include "platform/value/vb.h"
#include "runtime/access/known_browser.h"
#include "runtime/access/other_site.h"
#include "runtime/access/password.h"
#include "runtime/frame/page_runner.h"
#include "runtime/frame/shared_values.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;

const std::string kOffice = "10.0.0.7";
const std::string kElsewhere = "10.0.0.99";
const std::string kHost = "oa.lumora.test";

std::string staffBox(const std::string& msg) { return "MessageBoxURL.asp?msg=" + urlEncode(msg) + "&url=login.asp"; }
const std::string kWrongPassword = staffBox("对不起,您输入的用户密码不正确,请重新输入!");
const std::string kNoAccount = staffBox("对不起,您输入的用户账号不正确,请重新输入!");
const std::string kOtherSite = staffBox(std::string(runtime::kOtherSiteSignIn));
const std::string kPortalWrong = "Messageboxreturn.asp?msg=" + urlEncode("对不起,您的帐号或者密码有误");
const std::string kPortalSignedIn =
    "MessageBoxURL.asp?msg=" + urlEncode("登录成功！") + "&url=" + urlEncode("../first.htm");

enum class Page { LoginVerify, ClientLogin, ClientConnection, ClientMonitor, Portal };
enum class Who { Known, Unknown };
enum class Pass { Valid, None, Tampered, OtherAccount, Expired };
enum class Fetch { CrossSite, SameOrigin, Absent, OriginOwnHost, OriginOtherHost, OriginNull };
enum class Answer { SignedIn, Paused, NoAccount, OtherSite };

bool fromOtherSite(Fetch f) { return f == Fetch::CrossSite || f == Fetch::OriginOtherHost || f == Fetch::OriginNull; }
bool isCustomer(Page p) { return p == Page::Portal; }

// The headers a browser sends with each kind of request.
std::vector<std::pair<std::string, std::string>> fetchHeaders(Fetch f) {
  switch (f) {
    case Fetch::CrossSite: return {{"Sec-Fetch-Site", "cross-site"}, {"Origin", "http://evil.test"}};
    case Fetch::SameOrigin: return {{"Sec-Fetch-Site", "same-origin"}, {"Origin", "http://" + kHost}};
    case Fetch::Absent: return {};
    case Fetch::OriginOwnHost: return {{"Origin", "http://" + kHost}};
    case Fetch::OriginOtherHost: return {{"Origin", "http://evil.test"}};
    case Fetch::OriginNull: return {{"Origin", "null"}};
  }
  return {};
}

// One attempt of a browser: the page's own fields, from an address, with a
// cookie and the request headers.
Request::Init attempt(Page page, const std::string& name, const std::string& password, const std::string& address,
                      const std::string& cookie, Fetch fetch) {
  Request::Init init;
  init.remoteAddr = address;
  init.serverName = kHost;
  init.headers.emplace_back("Host", kHost);
  for (auto& h : fetchHeaders(fetch)) init.headers.push_back(std::move(h));
  if (!cookie.empty()) init.headers.emplace_back("Cookie", std::string(runtime::kKnownBrowserCookie) + "=" + cookie);
  Fields form;
  switch (page) {
    case Page::LoginVerify:
      init.method = "POST";
      init.path = "/loginverify.asp";
      form = {{"UserName", name}, {"password", password}};
      break;
    case Page::ClientLogin:
      init.path = "/ClientLogin.asp";
      init.rawQuery = testkit::encodeFields({{"UserName", name}, {"PassWord", password}});
      break;
    case Page::ClientConnection:
      init.path = "/CilentConnection.asp";
      init.rawQuery = testkit::encodeFields({{"UserName", name}, {"PassWord", password}});
      break;
    case Page::ClientMonitor:
      init.method = "POST";
      init.path = "/CilentMonitor.asp";
      form = {{"UserName", name}, {"PassWord", password}, {"DisContent", ""}};
      break;
    case Page::Portal:
      init.method = "POST";
      init.path = "/customerhome/systemfile/login.asp";
      form = {{"action", "login"}, {"username", name}, {"password", password}};
      break;
  }
  if (!form.empty()) {
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.body = testkit::encodeFields(form);
  }
  return init;
}

std::string passOf(const Reply& r) {
  for (const Cookie& c : r.cookies)
    if (iequals(c.name, runtime::kKnownBrowserCookie)) return c.value;
  return {};
}

// Staff accounts, customers, and the failure counts as the pages keep them.
class SignInThrottle : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    addUser("zhang", "Secret_1");
    addUser("wang", "Secret_2");
    addCustomer("kehu1", "Kehu_pw1");
    addCustomer("kehu2", "Kehu_pw2");
  }
  void addCustomer(const std::string& account, const std::string& password) {
    exec("INSERT INTO ZQ_Customer (UserName, TureName, UserPassWord, EmailAddress, AccountState)"
         " VALUES (?, '客户甲', ?, 'k@lumora.cn', '1')",
         {account, runtime::hashPassword(password)});
  }
  Reply run(Page page, const std::string& name, const std::string& password, const std::string& address,
            const std::string& cookie = "", Fetch fetch = Fetch::SameOrigin) {
    return send(attempt(page, name, password, address, cookie, fetch));
  }
  // A pass for the account from a sign-in elsewhere, in a browser of its own.
  std::string passFor(bool customer, const std::string& account, const std::string& password) {
    newSession();
    const Reply r = run(customer ? Page::Portal : Page::LoginVerify, account, password, kElsewhere);
    EXPECT_EQ(r.location, customer ? kPortalSignedIn : "main.asp") << account;
    newSession();
    return passOf(r);
  }
  runtime::SharedValues& shared() {
    if (db().engine() == "sqlite") return env_.sharedValues;
    if (!onDb_) onDb_ = std::make_unique<runtime::DatabaseSharedValues>(db());
    return *onDb_;
  }
  // The failures a count holds ("<count> <last failure>"), 0 for none.
  long long failures(const std::string& key) {
    const std::optional<std::string> v = shared().get(key);
    return v ? std::atoll(v->c_str()) : 0;
  }
  static std::string prefix(bool customer) { return customer ? "LoginFailures.customer." : "LoginFailures."; }

 private:
  std::unique_ptr<runtime::SharedValues> onDb_;
};

struct SignInCase {
  std::string name;
  Page page;
  Who who;
  Pass pass;
  bool paused;
  Fetch fetch;
  Answer answer;
};
using testkit::PrintTo;
void PrintTo(const SignInCase& c, std::ostream* os) { *os << c.name; }

class SignInCases : public SignInThrottle, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(SignInCases, AWaitOrAnotherSiteCountsNothingAndAPassChoosesItsOwnCount) {
  const SignInCase& c = GetParam();
  const bool customer = isCustomer(c.page);
  const std::string account = customer ? "kehu1" : "zhang";
  const std::string password = customer ? "Kehu_pw1" : "Secret_1";
  std::string cookie;
  if (c.pass != Pass::None) {
    cookie = c.pass == Pass::OtherAccount ? passFor(customer, customer ? "kehu2" : "wang", customer ? "Kehu_pw2" : "Secret_2")
                                          : passFor(customer, account, password);
    ASSERT_FALSE(cookie.empty());
  }
  if (c.pass == Pass::Tampered) {
    // Another id would be a fresh count, free of the pass's own failures.
    const auto id = cookie.find('.', 2) + 1;
    cookie[id] = cookie[id] == '0' ? '1' : '0';
  }
  if (c.pass == Pass::Expired) clock_.advanceSeconds(180LL * 86400);
  if (c.paused) {
    // One unknown name pauses the office for a second.
    env_.settings.loginAddressFailuresBeforeDelay = 1;
    run(c.page, "ghost", "x", kOffice, "", Fetch::Absent);
  }
  const std::string addressKey = prefix(customer) + "address " + kOffice;
  const long long before = failures(addressKey);
  ASSERT_EQ(before, c.paused ? 1 : 0);

  const std::string typed = c.who == Who::Known ? account : "nobody1";
  const Reply r = run(c.page, typed, c.who == Who::Known ? password : "x", kOffice, cookie, c.fetch);

  const std::regex token("name=\"token\" value=\"[A-Za-z0-9]{32}\"");
  switch (c.page) {
    case Page::LoginVerify: {
      const std::string expected[] = {"main.asp", kWrongPassword, kNoAccount, kOtherSite};
      EXPECT_EQ(r.location, expected[static_cast<int>(c.answer)]);
      EXPECT_EQ(session().get("islongin").toText() == "true", c.answer == Answer::SignedIn);
      break;
    }
    case Page::ClientLogin:
      if (c.answer == Answer::OtherSite) {
        EXPECT_EQ(r.location, kOtherSite);
        EXPECT_THAT(r.body, Not(HasSubstr("loginverify.asp"))) << "nothing posts on to the login check";
      } else {
        EXPECT_EQ(std::regex_search(r.body, token), c.answer == Answer::SignedIn) << r.body;
      }
      break;
    case Page::ClientConnection:
      EXPECT_EQ(r.body, c.answer == Answer::SignedIn ? "OK" : "NO");
      break;
    case Page::ClientMonitor:
      EXPECT_EQ(r.body, c.answer == Answer::SignedIn ? "" : "NO");
      break;
    case Page::Portal: {
      const std::string expected[] = {kPortalSignedIn, kPortalWrong, kPortalWrong, kOtherSite};
      EXPECT_EQ(r.location, expected[static_cast<int>(c.answer)]);
      break;
    }
  }
  EXPECT_EQ(failures(addressKey), before + (c.answer == Answer::NoAccount ? 1 : 0));
  EXPECT_EQ(shared().get(prefix(customer) + "pair " + kOffice + " nobody1"), std::nullopt)
      << "no count of its own for a name that is no account";
  EXPECT_TRUE(r.logLines.empty());
}

const char* const kPages[] = {"LoginVerify", "ClientLogin", "ClientConnection", "ClientMonitor", "Portal"};
const char* const kPasses[] = {"Valid", "None", "Tampered", "OtherAccount", "Expired"};
const char* const kFetches[] = {"CrossSite", "SameOrigin", "Absent", "OriginOwnHost", "OriginOtherHost", "OriginNull"};

Answer expectedAnswer(Who who, Pass pass, bool paused, Fetch fetch) {
  if (fromOtherSite(fetch)) return Answer::OtherSite;
  if (who == Who::Known && pass == Pass::Valid) return Answer::SignedIn;
  if (paused) return Answer::Paused;
  return who == Who::Known ? Answer::SignedIn : Answer::NoAccount;
}

// Every page with every pass, paused or not, as the same-origin form posts
// it; the other forms of the request for the cases where they decide.
bool worthRunning(Who who, Pass pass, bool paused, Fetch fetch) {
  switch (fetch) {
    case Fetch::SameOrigin: return true;
    case Fetch::Absent: return pass == Pass::None || pass == Pass::Valid;
    case Fetch::OriginOwnHost: return pass == Pass::None && !paused;
    default: return (pass == Pass::None || pass == Pass::Valid) && !paused && (who == Who::Known) == (pass == Pass::Valid);
  }
}

std::vector<SignInCase> signInCases() {
  std::vector<SignInCase> out;
  for (int p = 0; p < 5; ++p)
    for (const Who who : {Who::Known, Who::Unknown})
      for (int pass = 0; pass < 5; ++pass)
        for (const bool paused : {false, true})
          for (int f = 0; f < 6; ++f) {
            const auto ps = static_cast<Pass>(pass);
            const auto fetch = static_cast<Fetch>(f);
            if (!worthRunning(who, ps, paused, fetch)) continue;
            out.push_back({std::string(kPages[p]) + "_" + (who == Who::Known ? "Known" : "Unknown") + "_" +
                               kPasses[pass] + "_" + (paused ? "Paused" : "Free") + "_" + kFetches[f],
                           static_cast<Page>(p), who, ps, paused, fetch, expectedAnswer(who, ps, paused, fetch)});
          }
  return out;
}

INSTANTIATE_TEST_SUITE_P(SignIn, SignInCases, ::testing::ValuesIn(signInCases()),
                         [](const auto& info) { return info.param.name; });

// Sixty unknown names at once, then one a second: a colleague whose
// browser knows the account always signs in, a fresh browser waits as the
// office does, and the wait stays at its first second.
TEST_F(SignInThrottle, ABurstOfUnknownNamesShutsOutOnlyBrowsersThatDoNotKnowTheAccount) {
  const std::string pass = passFor(false, "zhang", "Secret_1");
  for (int i = 0; i < 60; ++i) run(Page::LoginVerify, "nobody" + std::to_string(i), "x", kOffice);
  EXPECT_EQ(failures(prefix(false) + "address " + kOffice), 50) << "the ten refused during the wait count nothing";
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice, pass).location, "main.asp");
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location, kWrongPassword) << "a new PC waits";
  // The notifier's pages share the counts.
  EXPECT_EQ(run(Page::ClientConnection, "zhang", "Secret_1", kOffice).body, "NO");
  clock_.advanceSeconds(1);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location, "main.asp") << "the wait did not grow";

  int signedIn = 0;
  for (int second = 0; second < 50; ++second) {
    clock_.advanceSeconds(1);
    run(Page::LoginVerify, "stranger" + std::to_string(second), "x", kOffice);
    newSession();
    if (run(Page::LoginVerify, "zhang", "Secret_1", kOffice, pass).location == "main.asp") ++signedIn;
  }
  EXPECT_EQ(signedIn, 50);
  EXPECT_LT(failures(prefix(false) + "address " + kOffice), 60) << "one name a second never lengthens the wait much";
}

// A pass's own failures pause that browser alone; the address and the
// account from the address are not touched, and the pass survives a new
// password, since it admits no one.
TEST_F(SignInThrottle, APassIsJudgedByItsOwnFailuresAlone) {
  const std::string pass = passFor(false, "zhang", "Secret_1");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(run(Page::LoginVerify, "zhang", "guess", kOffice, pass).location, kWrongPassword);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice, pass).location, kWrongPassword) << "the pass waits";
  EXPECT_EQ(run(Page::ClientConnection, "zhang", "Secret_1", kOffice, pass).body, "NO") << "on every page";
  EXPECT_EQ(failures(prefix(false) + "address " + kOffice), 0);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location, "main.asp") << "no pass: no wait";
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "wang", "Secret_2", kOffice).location, "main.asp");

  clock_.advanceSeconds(1);
  exec("UPDATE ZQ_UserInfor SET UserPassWord = ? WHERE UserName = 'zhang'", {runtime::hashPassword("Changed_1")});
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice, pass).location, kWrongPassword) << "it admits no one";
  env_.settings.loginAddressFailuresBeforeDelay = 1;
  run(Page::LoginVerify, "ghost", "x", kOffice);
  clock_.advanceSeconds(2);
  run(Page::LoginVerify, "ghost", "x", kOffice);  // the office waits again
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Changed_1", kOffice, pass).location, "main.asp")
      << "the pass still chooses its own count after the change";
}

TEST_F(SignInThrottle, TheCookieIsGuardedLastsItsDaysAndKeepsTheNewestFourPasses) {
  for (int i = 1; i <= 4; ++i) addUser("a" + std::to_string(i), "Pw_a" + std::to_string(i));
  const Reply first = run(Page::LoginVerify, "ZHANG", "Secret_1", kOffice);
  ASSERT_EQ(first.location, "main.asp");
  ASSERT_EQ(first.cookies.size(), 1u);
  EXPECT_TRUE(first.cookies[0].guarded);
  EXPECT_EQ(first.cookies[0].expires, vb::dateAdd("d", 180, clock_.now()));
  std::string cookie = first.cookies[0].value;
  EXPECT_THAT(cookie, Not(HasSubstr("Secret")));
  for (int i = 1; i <= 4; ++i) {
    newSession();
    cookie = passOf(run(Page::LoginVerify, "a" + std::to_string(i), "Pw_a" + std::to_string(i), kOffice, cookie));
  }
  EXPECT_EQ(std::count(cookie.begin(), cookie.end(), '~'), 3) << "four passes";
  // Signing one of them in again renews its pass in its place.
  newSession();
  const std::string renewed = passOf(run(Page::LoginVerify, "a2", "Pw_a2", kOffice, cookie));
  EXPECT_EQ(std::count(renewed.begin(), renewed.end(), '~'), 3);
  EXPECT_NE(renewed, cookie);

  // The office waits: the four newest get in by their passes, the first
  // account's pass is gone.
  env_.settings.loginAddressFailuresBeforeDelay = 1;
  run(Page::LoginVerify, "ghost", "x", kOffice);
  for (const std::string user : {"a1", "a2", "a3", "a4"}) {
    newSession();
    EXPECT_EQ(run(Page::LoginVerify, user, "Pw_" + user, kOffice, renewed).location, "main.asp") << user;
  }
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice, renewed).location, kWrongPassword);
}

TEST_F(SignInThrottle, NoPassWhenTheirDaysAreNone) {
  env_.settings.knownBrowserDays = 0;
  const Reply r = run(Page::LoginVerify, "zhang", "Secret_1", kOffice);
  EXPECT_EQ(r.location, "main.asp");
  EXPECT_TRUE(r.cookies.empty());
}

// Two hosts on one database: a pass made on one holds on the other, and on
// a database server its failures count on both.
TEST_F(SignInThrottle, APassMadeOnOneHostHoldsOnAnother) {
  runtime::Environment other;
  other.settings = env_.settings;
  other.log = env_.log;
  other.clock = env_.clock;
  other.dbFactory = env_.dbFactory;
  other.pages = env_.pages;
  other.createQuellin = env_.createQuellin;
  Session otherSession("OTHERHOST");
  const auto onOther = [&](Page page, const std::string& name, const std::string& pw, const std::string& cookie) {
    Request request(attempt(page, name, pw, kOffice, cookie, Fetch::SameOrigin));
    Response response;
    runtime::Dispatcher(other, *other.pages).run(request, response, otherSession);
    return response.redirectTarget().value_or(response.body());
  };
  const std::string pass = passFor(false, "zhang", "Secret_1");
  other.settings.loginAddressFailuresBeforeDelay = 1;
  onOther(Page::LoginVerify, "ghost", "x", "");
  EXPECT_EQ(onOther(Page::LoginVerify, "zhang", "Secret_1", ""), kWrongPassword);
  EXPECT_EQ(onOther(Page::LoginVerify, "zhang", "Secret_1", pass), "main.asp");
  if (db().engine() == "sqlite") return;  // one host alone keeps its counts
  for (int i = 0; i < 5; ++i) run(Page::LoginVerify, "zhang", "guess", kElsewhere, pass);
  EXPECT_EQ(onOther(Page::LoginVerify, "zhang", "Secret_1", pass), kWrongPassword);
}

}  // namespace
}  // namespace lumora
