// The sign-in pages under attack: the staff login check, the notifier's
// three pages and the portal's sign-in, with or without a known-browser
// pass, from an address that must wait or not, sent by this site or by
// another. A wait or another site's request counts nothing; a name that is
// no account counts under the address alone, apart from the failures at
// accounts, and pauses only such names; a valid pass is judged by its own
// failures, never by the address.
#include <gmock/gmock.h>

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <regex>
#include <set>
#include <thread>
#include <tuple>

#include "platform/db/statement_count.h"
#include "platform/value/vb.h"
#include "runtime/access/known_browser.h"
#include "runtime/access/other_site.h"
#include "runtime/access/password.h"
#include "runtime/frame/page_runner.h"
#include "runtime/frame/shared_values.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"
#include "tests/core/login/counts_fixture.h"
#include "tests/core/login/held_hashers.h"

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
// One who must wait, whatever the name and password: a pause under a
// minute, or one whose time is not known, names no minutes.
const std::string kWait = staffBox("对不起,登录尝试过于频繁,请稍后再试!");
const std::string kWaitLater = staffBox("对不起,登录尝试过于频繁,请稍后再试!");
const std::string kWaitAnyTime = "MessageBoxURL.asp?msg=" + urlEncode("对不起,登录尝试过于频繁,请");
const std::string kPortalWait = "Messageboxreturn.asp?msg=" + urlEncode("对不起,登录尝试过于频繁,请稍后再试");
const std::string kPortalWaitLater = "Messageboxreturn.asp?msg=" + urlEncode("对不起,登录尝试过于频繁,请稍后再试");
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
class SignInThrottle : public testkit::CountsTest {
 protected:
  void SetUp() override {
    CountsTest::SetUp();
    // The pages' clock stands still here, so no pause ends while one waits:
    // the notifier's handshake, which waits out a pause within the bound,
    // answers at once as past it.
    env_.settings.loginWaitSeconds = 0;
    addUser("zhang", "Secret_1");
    addUser("wang", "Secret_2");
    addCustomer("kehu1", "Kehu_pw1");
    addCustomer("kehu2", "Kehu_pw2");
    // Guessed at, never signed in.
    addUser("guessed", "Secret_g");
    addCustomer("kehu9", "Kehu_pw9");
  }
  // A wrong password at an account no case signs in to: with the address's
  // limit at one, the address waits for every account not proven there.
  void guessAt(bool customer, const std::string& address, Fetch fetch = Fetch::SameOrigin) {
    const Page page = customer ? Page::Portal : Page::LoginVerify;
    EXPECT_EQ(run(page, customer ? "kehu9" : "guessed", "guess", address, "", fetch).location,
              customer ? kPortalWrong : kWrongPassword);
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
  static std::string prefix(bool customer) { return customer ? "LoginFailures.customer." : "LoginFailures."; }
  // One attempt on a host in the browser's session: where it sends the
  // browser, else what it writes.
  static std::string answerOn(runtime::Environment& host, Request::Init init, Session& browser) {
    Request request(std::move(init));
    Response response;
    runtime::Dispatcher(host, *host.pages).run(request, response, browser);
    return response.redirectTarget().value_or(response.body());
  }
  static std::string accountOf(bool customer) { return customer ? "kehu1" : "zhang"; }
  static std::string passwordOf(bool customer) { return customer ? "Kehu_pw1" : "Secret_1"; }
};

// What has paused the office: nothing, a name that is no account's, or a
// wrong password at an account.
enum class Paused { Free, ByUnknownNames, ByGuesses };

struct SignInCase {
  std::string name;
  Page page;
  Who who;
  Pass pass;
  Paused paused;
  Fetch fetch;
  Answer answer;
};
using testkit::PrintTo;
void PrintTo(const SignInCase& c, std::ostream* os) { *os << c.name; }

class SignInCases : public SignInThrottle, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(SignInCases, AWaitOrAnotherSiteCountsNothingAndAPassChoosesItsOwnCount) {
  const SignInCase& c = GetParam();
  const bool customer = isCustomer(c.page);
  const std::string account = accountOf(customer);
  const std::string password = passwordOf(customer);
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
  // One failure pauses the office for a second.
  env_.settings.loginAddressFailuresBeforeDelay = 1;
  if (c.paused == Paused::ByUnknownNames) run(c.page, "ghost", "x", kOffice, "", Fetch::Absent);
  if (c.paused == Paused::ByGuesses) guessAt(customer, kOffice, Fetch::Absent);
  const std::string addressKey = prefix(customer) + "address " + kOffice;
  const std::string unknownKey = prefix(customer) + "unknown " + kOffice;
  const long long before = failures(addressKey), unknownBefore = failures(unknownKey);
  ASSERT_EQ(before, c.paused == Paused::ByGuesses ? 1 : 0);
  ASSERT_EQ(unknownBefore, c.paused == Paused::ByUnknownNames ? 1 : 0);

  const std::string typed = c.who == Who::Known ? account : "nobody1";
  const Reply r = run(c.page, typed, c.who == Who::Known ? password : "x", kOffice, cookie, c.fetch);

  const std::regex token("name=\"token\" value=\"[A-Za-z0-9]{32}\"");
  switch (c.page) {
    case Page::LoginVerify: {
      const std::string expected[] = {"main.asp", kWait, kNoAccount, kOtherSite};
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
      const std::string expected[] = {kPortalSignedIn, kPortalWait, kPortalWrong, kOtherSite};
      EXPECT_EQ(r.location, expected[static_cast<int>(c.answer)]);
      break;
    }
  }
  EXPECT_EQ(failures(addressKey), before) << "no unknown name counts among the failures at accounts";
  EXPECT_EQ(failures(unknownKey), unknownBefore + (c.answer == Answer::NoAccount ? 1 : 0));
  EXPECT_EQ(shared().get(prefix(customer) + "pair " + kOffice + " nobody1"), std::nullopt)
      << "a name that is no account's is counted by a digest, never as typed";
  EXPECT_TRUE(r.logLines.empty());
}

const char* const kPages[] = {"LoginVerify", "ClientLogin", "ClientConnection", "ClientMonitor", "Portal"};
const char* const kPasses[] = {"Valid", "None", "Tampered", "OtherAccount", "Expired"};
const char* const kFetches[] = {"CrossSite", "SameOrigin", "Absent", "OriginOwnHost", "OriginOtherHost", "OriginNull"};

// Unknown names pause only unknown names; guesses at accounts pause the
// accounts not proven there, but for a valid pass.
Answer expectedAnswer(Who who, Pass pass, Paused paused, Fetch fetch) {
  if (fromOtherSite(fetch)) return Answer::OtherSite;
  if (who == Who::Known && pass == Pass::Valid) return Answer::SignedIn;
  if (paused == (who == Who::Known ? Paused::ByGuesses : Paused::ByUnknownNames)) return Answer::Paused;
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
        for (const Paused paused : {Paused::Free, Paused::ByUnknownNames, Paused::ByGuesses})
          for (int f = 0; f < 6; ++f) {
            const auto ps = static_cast<Pass>(pass);
            const auto fetch = static_cast<Fetch>(f);
            if (!worthRunning(who, ps, paused != Paused::Free, fetch)) continue;
            const char* const pausedBy[] = {"Free", "PausedByUnknownNames", "PausedByGuesses"};
            out.push_back({std::string(kPages[p]) + "_" + (who == Who::Known ? "Known" : "Unknown") + "_" +
                               kPasses[pass] + "_" + pausedBy[static_cast<int>(paused)] + "_" + kFetches[f],
                           static_cast<Page>(p), who, ps, paused, fetch, expectedAnswer(who, ps, paused, fetch)});
          }
  return out;
}

INSTANTIATE_TEST_SUITE_P(SignIn, SignInCases, ::testing::ValuesIn(signInCases()),
                         [](const auto& info) { return info.param.name; });

// Sixty unknown names at once, then one a second: they pause only further
// unknown names, and that wait stays at its first second; every colleague
// signs in, with a pass or in a new browser, on the notifier too.
TEST_F(SignInThrottle, ABurstOfUnknownNamesPausesOnlyUnknownNames) {
  const std::string pass = passFor(false, "zhang", "Secret_1");
  for (int i = 0; i < 60; ++i) run(Page::LoginVerify, "nobody" + std::to_string(i), "x", kOffice);
  EXPECT_EQ(failures(prefix(false) + "unknown " + kOffice), 50) << "the ten refused during the wait count nothing";
  EXPECT_EQ(failures(prefix(false) + "address " + kOffice), 0);
  EXPECT_EQ(run(Page::LoginVerify, "nobody", "x", kOffice).location, kWait) << "a further unknown name waits";
  EXPECT_EQ(run(Page::ClientConnection, "nobody", "x", kOffice).body, "NO");
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice, pass).location, "main.asp");
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "wang", "Secret_2", kOffice).location, "main.asp") << "a new PC does not wait";
  EXPECT_EQ(run(Page::ClientConnection, "guessed", "Secret_g", kOffice).body, "OK") << "nor the notifier";
  EXPECT_EQ(run(Page::Portal, "kehu1", "Kehu_pw1", kOffice).location, kPortalSignedIn) << "nor a customer";
  clock_.advanceSeconds(1);
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "nobody", "x", kOffice).location, kNoAccount) << "the wait did not grow";

  int signedIn = 0;
  for (int second = 0; second < 50; ++second) {
    clock_.advanceSeconds(1);
    run(Page::LoginVerify, "stranger" + std::to_string(second), "x", kOffice);
    newSession();
    if (run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location == "main.asp") ++signedIn;
  }
  EXPECT_EQ(signedIn, 50);
  EXPECT_LT(failures(prefix(false) + "unknown " + kOffice), 60) << "one name a second never lengthens the wait much";
}

// A wait is whole seconds of real time: the limit's failures late in one
// second keep the next attempt out past the turn of the clock, and the
// second after that lets it in.
TEST_F(SignInThrottle, AWaitLastsItsWholeSecondWhereverTheFailuresFall) {
  clock_.advanceMillis(990);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(run(Page::LoginVerify, "zhang", "guess", kOffice).location, kWrongPassword);
  clock_.advanceMillis(20);
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location, kWait)
      << "20 ms after the last failure, across the turn of a second";
  clock_.advanceMillis(1000);
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location, "main.asp");
}

// A pass's own failures pause that browser alone; the address and the
// account from the address are not touched, and the pass admits no one:
// with a password written into the table, outside the pages (which would
// revoke it), it still chooses its count but the old password is wrong.
TEST_F(SignInThrottle, APassIsJudgedByItsOwnFailuresAlone) {
  const std::string pass = passFor(false, "zhang", "Secret_1");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(run(Page::LoginVerify, "zhang", "guess", kOffice, pass).location, kWrongPassword);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice, pass).location, kWait) << "the pass waits";
  EXPECT_EQ(run(Page::ClientConnection, "zhang", "Secret_1", kOffice, pass).body, "NO") << "on every page";
  EXPECT_EQ(failures(prefix(false) + "address " + kOffice), 0);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location, "main.asp") << "no pass: no wait";
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "wang", "Secret_2", kOffice).location, "main.asp");

  clock_.advanceSeconds(1);
  exec("UPDATE ZQ_UserInfor SET UserPassWord = ? WHERE UserName = 'zhang'", {runtime::hashPassword("Changed_1")});
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice, pass).location, kWrongPassword) << "it admits no one";
  env_.settings.loginAddressFailuresBeforeDelay = 1;
  guessAt(false, kOffice);
  clock_.advanceSeconds(2);
  guessAt(false, kOffice);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Changed_1", kOffice, pass).location, "main.asp")
      << "the pass still chooses its own count after the change";
}

TEST_F(SignInThrottle, TheCookieIsGuardedLastsItsDaysAndKeepsTheNewestFourPasses) {
  for (int i = 1; i <= 4; ++i) addUser("a" + std::to_string(i), "Pw_a" + std::to_string(i));
  // Signed in elsewhere: where an account proved its password, the
  // office's count would not judge it.
  const Reply first = run(Page::LoginVerify, "ZHANG", "Secret_1", kElsewhere);
  ASSERT_EQ(first.location, "main.asp");
  ASSERT_EQ(first.cookies.size(), 1u);
  EXPECT_TRUE(first.cookies[0].guarded);
  EXPECT_EQ(first.cookies[0].expires, vb::dateAdd("d", 180, clock_.now()));
  std::string cookie = first.cookies[0].value;
  EXPECT_THAT(cookie, Not(HasSubstr("Secret")));
  for (int i = 1; i <= 4; ++i) {
    newSession();
    cookie = passOf(run(Page::LoginVerify, "a" + std::to_string(i), "Pw_a" + std::to_string(i), kElsewhere, cookie));
  }
  EXPECT_EQ(std::count(cookie.begin(), cookie.end(), '~'), 3) << "four passes";
  // Signing one of them in again renews its pass in its place.
  newSession();
  const std::string renewed = passOf(run(Page::LoginVerify, "a2", "Pw_a2", kElsewhere, cookie));
  EXPECT_EQ(std::count(renewed.begin(), renewed.end(), '~'), 3);
  EXPECT_NE(renewed, cookie);

  // The office waits: the four newest get in by their passes, the first
  // account's pass is gone.
  env_.settings.loginAddressFailuresBeforeDelay = 1;
  guessAt(false, kOffice);
  for (const std::string user : {"a1", "a2", "a3", "a4"}) {
    newSession();
    EXPECT_EQ(run(Page::LoginVerify, user, "Pw_" + user, kOffice, renewed).location, "main.asp") << user;
  }
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice, renewed).location, kWait);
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
  secondHost(other);
  Session otherSession("OTHERHOST");
  const auto onOther = [&](Page page, const std::string& name, const std::string& pw, const std::string& cookie) {
    return answerOn(other, attempt(page, name, pw, kOffice, cookie, Fetch::SameOrigin), otherSession);
  };
  const std::string pass = passFor(false, "zhang", "Secret_1");
  other.settings.loginAddressFailuresBeforeDelay = 1;
  EXPECT_EQ(onOther(Page::LoginVerify, "guessed", "guess", ""), kWrongPassword);
  EXPECT_EQ(onOther(Page::LoginVerify, "zhang", "Secret_1", ""), kWait);
  EXPECT_EQ(onOther(Page::LoginVerify, "zhang", "Secret_1", pass), "main.asp");
  if (db().engine() == "sqlite") return;  // one host alone keeps its counts
  for (int i = 0; i < 5; ++i) run(Page::LoginVerify, "zhang", "guess", kElsewhere, pass);
  EXPECT_EQ(onOther(Page::LoginVerify, "zhang", "Secret_1", pass), kWait);
}

// ---- Attempts sent at once ----

enum class BurstPage { SignIn, Notifier, Portal, Room };
enum class Times { One, Limit, TenLimits };

struct BurstCase {
  std::string name;
  BurstPage page;
  Who who;
  bool pass;  // the browsers hold a valid pass; for unknown names, the colleague after the burst does
  Times times;
  int hosts;
};
void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }

constexpr int kPairLimit = 3, kAddressLimit = 6, kAccountLimit = 4;

// The failures a count holds with its tries in flight.
long long failuresAndTries(const std::optional<std::string>& v) {
  if (!v) return 0;
  const std::vector<std::string> parts = vb::split(*v, " ");
  return std::atoll(parts[0].c_str()) + static_cast<long long>(parts.size()) - 3;
}

// A burst at one account or of unknown names from one address, the test
// clock held still, on one host or two on one database: each browser its
// own session, every request on its own thread.
class Bursts : public SignInThrottle, public ::testing::WithParamInterface<BurstCase> {
 protected:
  void SetUp() override {
    SignInThrottle::SetUp();
    env_.settings.loginFailuresBeforeDelay = kPairLimit;
    env_.settings.loginAddressFailuresBeforeDelay = kAddressLimit;
    env_.settings.loginAccountFailuresBeforeDelay = kAccountLimit;
    secondHost(other_);
    exec("INSERT INTO OA_ChatRoom (Name, Subject, UserName, persons, PassWord) VALUES ('密码室', '主题', 'sa', 0, ?)",
         {runtime::hashExactPassword("Room_Pw7")});
    room_ = db().lastInsertId("OA_ChatRoom").toInt64();
  }
  Request::Init request(BurstPage page, const std::string& name, const std::string& password,
                        const std::string& cookie) {
    if (page != BurstPage::Room) {
      const Page p = page == BurstPage::SignIn ? Page::LoginVerify
                     : page == BurstPage::Notifier ? Page::ClientConnection
                                                   : Page::Portal;
      return attempt(p, name, password, kOffice, cookie, Fetch::SameOrigin);
    }
    Request::Init init;
    init.method = "POST";
    init.path = "/ChatMeeting/ISPassword.asp";
    init.rawQuery = "action=CheckPass";
    init.remoteAddr = kOffice;
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.body = testkit::encodeFields({{"OAID", std::to_string(room_)}, {"PassWord", password}});
    return init;
  }
  // One attempt in a browser of its own: where it sends the browser.
  std::string send(int host, Request::Init init) {
    runtime::Environment& env = host == 0 ? env_ : other_;
    Session session("BURST" + std::to_string(++browsers_));
    if (GetParam().page == BurstPage::Room) {
      session.set("UserName", "zhang");
      session.set("TureName", "zhang");
      session.set("DepartMentID", 1);
      session.set("OADuty", "");
      session.set("islongin", "true");
    }
    return answerOn(env, std::move(init), session);
  }
  // Whether it got in.
  bool fire(int host, Request::Init init) {
    const std::string answer = send(host, std::move(init));
    return answer == "main.asp" || answer == "OK" || answer == kPortalSignedIn || answer == "chat.asp";
  }
  runtime::Environment other_;
  long long room_ = 0;
  std::atomic<int> browsers_{0};
};

TEST_P(Bursts, NoMoreThanTheLimitAreTestedAndTheRightPasswordLastWaits) {
  const BurstCase& c = GetParam();
  if (c.hosts == 2 && db().engine() == "sqlite") GTEST_SKIP() << "one host alone keeps its counts";
  const bool customer = c.page == BurstPage::Portal;
  const std::string account = accountOf(customer);
  const std::string password = c.page == BurstPage::Room ? "Room_Pw7" : passwordOf(customer);
  const std::string cookie = c.pass ? passFor(customer, account, passwordOf(customer)) : "";
  const int limit = c.who == Who::Known ? kPairLimit : kAddressLimit;
  const int n = c.times == Times::One ? 1 : c.times == Times::Limit ? limit : 10 * limit;
  const std::string addressKey = prefix(customer) + "address " + kOffice;

  if (c.who == Who::Unknown) {
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
      threads.emplace_back([&, i] { fire(i % c.hosts, request(c.page, "nobody" + std::to_string(i), "x", "")); });
    for (auto& t : threads) t.join();
    const std::string unknownKey = prefix(customer) + "unknown " + kOffice;
    EXPECT_EQ(failures(unknownKey), std::min(n, limit));
    EXPECT_EQ(failures(addressKey), 0);
    // A further unknown name waits once the limit is reached, untested and
    // uncounted; a colleague, with a pass or without, never does.
    fire(0, request(c.page, "nobody", "x", ""));
    EXPECT_EQ(failures(unknownKey), std::min(n + 1, limit));
    EXPECT_TRUE(fire(0, request(c.page, account, password, cookie)));
    EXPECT_TRUE(log_.errors().empty());
    return;
  }

  std::string key = prefix(customer) + "pair " + kOffice + " " + account;
  if (c.pass) key = "LoginFailures.browser " + vb::split(cookie, ".")[2];
  if (c.page == BurstPage::Room) key = "LoginFailures.room " + std::to_string(room_) + " zhang";
  // A customer's guess waiting in his account's line may be told to wait
  // untested and give its try back, so for him only tries that failed stay
  // taken.
  const auto taken = [&] { return customer ? failures(key) : failuresAndTries(shared().get(key)); };
  const std::string wait = customer ? kPortalWait : kWait;
  std::atomic<int> done{0};
  std::atomic<bool> limitTaken{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < n - 1; ++i)
    threads.emplace_back([&, i] {
      // Told to wait before the limit's tries are taken, the guess comes
      // again, as its browser would: a burst of them all turned away
      // untested would leave the limit untaken.
      while (send(i % c.hosts, request(c.page, account, "guess" + std::to_string(i), cookie)).starts_with(wait) &&
             !limitTaken) {
      }
      ++done;
    });
  // The right password goes last, once the others have taken the limit's
  // tries or are all answered.
  while (done < n - 1 && taken() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  limitTaken = true;
  const bool in = fire((n - 1) % c.hosts, request(c.page, account, password, cookie));
  for (auto& t : threads) t.join();
  EXPECT_EQ(in, n - 1 < limit);
  // A success forgets the count; past the limit, exactly the limit failed.
  EXPECT_EQ(failures(key), n - 1 < limit ? 0 : limit);
  EXPECT_EQ(failuresAndTries(shared().get(key)), failures(key)) << "no try left in flight";
  if (c.page != BurstPage::Room && !c.pass)
    EXPECT_EQ(failures(prefix(customer) + "account " + account), std::min(n - 1, limit))
        << "the account's count over all addresses is not cleared by a success";
  EXPECT_TRUE(log_.errors().empty());
}

std::vector<BurstCase> burstCases() {
  std::vector<BurstCase> out;
  const char* const pages[] = {"SignIn", "Notifier", "Portal", "Room"};
  const char* const times[] = {"One", "Limit", "TenLimits"};
  for (int p = 0; p < 4; ++p)
    for (const Who who : {Who::Known, Who::Unknown})
      for (const bool pass : {false, true})
        for (int t = 0; t < 3; ++t)
          for (const int hosts : {1, 2}) {
            const auto page = static_cast<BurstPage>(p);
            if (page == BurstPage::Room && (who == Who::Unknown || pass)) continue;
            out.push_back({std::string(pages[p]) + "_" + (who == Who::Known ? "Known" : "Unknown") + "_" +
                               (pass ? "Pass" : "NoPass") + "_" + times[t] + "_" + std::to_string(hosts) + "Hosts",
                           page, who, pass, static_cast<Times>(t), hosts});
          }
  return out;
}

INSTANTIATE_TEST_SUITE_P(AtOnce, Bursts, ::testing::ValuesIn(burstCases()),
                         [](const auto& info) { return info.param.name; });

// ---- One account from many addresses ----

// Guesses at zhang from four IPv4 addresses and from ten /64s of one IPv6
// /48 (which count as one): the account's own count reaches its limit
// and pauses a browser without a pass at a new address, but not the pass
// holder, nor the office and the notifier where zhang signed in before.
TEST_F(SignInThrottle, GuessesFromManyAddressesPauseOnlyStrangersToTheAccount) {
  const std::string pass = passFor(false, "zhang", "Secret_1");
  ASSERT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location, "main.asp");  // the office signs in
  newSession();
  for (const std::string address : {"10.1.0.1", "10.1.0.2", "10.1.0.3", "10.1.0.4"})
    for (int i = 0; i < 4; ++i) run(Page::LoginVerify, "zhang", "guess", address);
  for (int i = 1; i <= 10; ++i) run(Page::LoginVerify, "zhang", "guess", "2001:db8:5:" + std::to_string(i) + "::1");
  EXPECT_EQ(failures("LoginFailures.account zhang"), 20) << "the last six from the /48 waited";
  EXPECT_EQ(failures("LoginFailures.pair 2001:db8:5::/48 zhang"), 4);
  EXPECT_EQ(failures("LoginFailures.address 2001:db8:5::/48"), 4);
  EXPECT_EQ(shared().get("LoginFailures.pair 2001:db8:5:1::/64 zhang"), std::nullopt);

  const std::string fresh = "10.2.0.9";
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", fresh).location, kWait) << "a stranger waits";
  EXPECT_EQ(run(Page::ClientConnection, "zhang", "Secret_1", fresh).body, "NO");
  EXPECT_EQ(run(Page::LoginVerify, "wang", "Secret_2", fresh).location, "main.asp") << "another account does not";
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", fresh, pass).location, "main.asp") << "a pass holder signs in";
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location, "main.asp") << "so does the office";
  EXPECT_EQ(run(Page::ClientConnection, "zhang", "Secret_1", kOffice).body, "OK") << "and the notifier there";
  EXPECT_EQ(failures("LoginFailures.account zhang"), 20) << "a success does not clear it";

  // The wait grows with each failure past the limit, whichever address.
  clock_.advanceSeconds(1);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "guess", "10.3.0.1").location, kWrongPassword);
  clock_.advanceSeconds(1);
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", fresh).location, kWait) << "2 s after the 21st";
  clock_.advanceSeconds(1);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", fresh).location, "main.asp");
  // The count halves after a quiet day, and a sign-in left it whole till then.
  clock_.advanceSeconds(86400);
  newSession();
  run(Page::LoginVerify, "zhang", "guess", "10.4.0.1");
  EXPECT_EQ(failures("LoginFailures.account zhang"), 11);
}

// An address where the account signed in is remembered for a pass's
// lifetime, then the account's count judges it again.
TEST_F(SignInThrottle, TheOfficeIsKnownForAPassLifetime) {
  env_.settings.loginAccountFailuresBeforeDelay = 1;
  ASSERT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location, "main.asp");
  newSession();
  run(Page::LoginVerify, "zhang", "guess", kElsewhere);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location, "main.asp");
  newSession();
  clock_.advanceSeconds(180LL * 86400 - 1);
  run(Page::LoginVerify, "zhang", "guess", kElsewhere);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location, "main.asp") << "renewed by the sign-in";
  newSession();
  clock_.advanceSeconds(180LL * 86400 + 1);
  run(Page::LoginVerify, "zhang", "guess", kElsewhere);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location, kWait);
}

// Counts that have faded to nothing are removed, so a flood from many
// addresses leaves no table behind; counts that still mean something stay.
TEST_F(SignInThrottle, CountsThatHaveFadedAreRemoved) {
  for (int i = 0; i < 200; ++i) run(Page::LoginVerify, "nobody", "x", "10.8." + std::to_string(i / 100) + "." + std::to_string(i % 100));
  for (int i = 0; i < 30; ++i) run(Page::LoginVerify, "zhang", "guess", "10.9.0." + std::to_string(i));
  ASSERT_EQ(failures("LoginFailures.unknown 10.8.1.99"), 1);
  ASSERT_EQ(failures("LoginFailures.account zhang"), 20);
  const auto stored = [&] {
    return db().engine() == "sqlite" ? -1 : scalar("SELECT COUNT(*) FROM OA_SharedValue WHERE ValueName LIKE 'LoginFailures.%'").toInt64();
  };
  // Each unknown name its own count and its address's; zhang's pair and
  // the address's count at each of twenty (the rest waited untested); his
  // count over all.
  if (db().engine() != "sqlite") EXPECT_EQ(stored(), 200 * 2 + 20 * 2 + 1);

  clock_.advanceSeconds(901);
  run(Page::LoginVerify, "ghost", "x", kOffice);  // a sweep runs
  EXPECT_EQ(shared().get("LoginFailures.unknown 10.8.1.99"), std::nullopt);
  EXPECT_EQ(shared().get("LoginFailures.pair 10.9.0.0 zhang"), std::nullopt);
  EXPECT_EQ(failures("LoginFailures.account zhang"), 20) << "a day's quiet has not passed";
  if (db().engine() != "sqlite") EXPECT_EQ(stored(), 3) << "and ghost's two";
  // Twenty fades in five quiet days.
  clock_.advanceSeconds(5 * 86400);
  run(Page::LoginVerify, "ghost", "x", kElsewhere);
  EXPECT_EQ(shared().get("LoginFailures.account zhang"), std::nullopt);
  EXPECT_EQ(shared().get("LoginFailures.unknown " + kOffice), std::nullopt);
  if (db().engine() != "sqlite") EXPECT_EQ(stored(), 2) << "ghost's two elsewhere";
}

// A try whose host went down before it was settled counts as a failure at
// its time, and fades as one.
TEST_F(SignInThrottle, ATryNeverSettledCountsAsAFailure) {
  env_.settings.loginFailuresBeforeDelay = 1;
  env_.settings.loginQuietSeconds = 86400;
  env_.settings.loginWaitSeconds = 0;  // no waiting for it to settle
  const std::string key = "LoginFailures.pair " + kOffice + " zhang";
  shared().set(key, "0 2026-01-05 08:03:09 0123456789abcdef@" + std::to_string(clock_.now().dayNumber() * 86400 + 8 * 3600 + 3 * 60 + 9));
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location, kWaitLater);
  clock_.advanceSeconds(3600);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "guess", kOffice).location, kWrongPassword);
  EXPECT_EQ(shared().get(key).value_or("").substr(0, 2), "2 ") << "kept as a failure, then one more";
  clock_.advanceSeconds(2);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location, "main.asp");
}

// The pass names no one: the account stands in it as a keyed digest, the
// same for every pass of the account, and a pass of the earlier form, with
// the account in base64, reads as none.
TEST_F(SignInThrottle, APassHoldsADigestOfTheAccountNotItsName) {
  const std::string first = passFor(false, "zhang", "Secret_1");
  const std::string second = passFor(false, "ZHANG", "Secret_1");
  const std::vector<std::string> a = vb::split(first, "."), b = vb::split(second, ".");
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a[1], b[1]);
  EXPECT_NE(a[2], b[2]);
  EXPECT_THAT(first, Not(HasSubstr("emhhbmc"))) << "zhang in base64";
  EXPECT_NE(a[1], vb::split(passFor(false, "wang", "Secret_2"), ".")[1]);
  const std::string customers = passFor(true, "kehu1", "Kehu_pw1");
  EXPECT_THAT(customers, Not(HasSubstr("a2VodTE")));

  // The earlier form, signed with the installation's key as it was then.
  const std::optional<std::string> keyText = runtime::DatabaseSharedValues(db()).get("KnownBrowser.key");
  ASSERT_TRUE(keyText);
  unsigned char key[crypto_auth_KEYBYTES];
  ASSERT_EQ(sodium_hex2bin(key, sizeof key, keyText->data(), keyText->size(), nullptr, nullptr, nullptr), 0);
  const std::string signedPart = "s.emhhbmc." + a[2] + "." + a[3];
  unsigned char mac[crypto_auth_BYTES];
  crypto_auth(mac, reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size(), key);
  char macText[sodium_base64_ENCODED_LEN(crypto_auth_BYTES, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(macText, sizeof macText, mac, sizeof mac, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  const std::string old = signedPart + "." + macText;
  env_.settings.loginAddressFailuresBeforeDelay = 1;
  guessAt(false, kOffice);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice, old).location, kWait) << "read as none";
  newSession();
  const Reply in = run(Page::LoginVerify, "zhang", "Secret_1", kOffice, first + "~" + old);
  EXPECT_EQ(in.location, "main.asp");
  EXPECT_THAT(passOf(in), Not(HasSubstr("emhhbmc"))) << "the old pass is not kept";
}

// A request with no name costs neither a hash nor a count: the notifier's
// pages called with nothing, and the sign-in's empty name. The notifier's
// launch posts on with a token when it has tested the password, and
// without one the sign-in refuses untested and uncounted.
TEST_F(SignInThrottle, NoNameAndTheNotifiersPostCostNoHash) {
  const auto hashed = [] { return runtime::passwordHashLoad().peak > 0; };
  runtime::resetPasswordHashPeak();
  run(Page::ClientConnection, "wang", "guess", kElsewhere);
  ASSERT_TRUE(hashed()) << "a test of a password shows";
  for (const std::string path : {"/ClientLogin.asp", "/CilentConnection.asp", "/CilentMonitor.asp"}) {
    runtime::resetPasswordHashPeak();
    Request::Init init;
    init.path = path;
    init.remoteAddr = kOffice;
    send(std::move(init));
    EXPECT_FALSE(hashed()) << path;
  }
  for (const Page page : {Page::LoginVerify, Page::Portal, Page::ClientMonitor}) {
    runtime::resetPasswordHashPeak();
    const Reply r = run(page, "", "x", kOffice);
    EXPECT_FALSE(hashed());
    EXPECT_EQ(r.location.value_or(r.body), page == Page::LoginVerify ? kNoAccount : page == Page::Portal ? kPortalWrong : "NO");
  }
  EXPECT_EQ(failures("LoginFailures.address " + kOffice), 0);
  EXPECT_EQ(failures("LoginFailures.customer.address " + kOffice), 0);
  if (db().engine() != "sqlite")
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_SharedValue WHERE ValueName LIKE ?", {"%" + kOffice + "%"}).toInt64(), 0);

  // The launch page counts a wrong password once, and its post costs nothing.
  const auto launch = [&](const std::string& password) {
    const Reply page = run(Page::ClientLogin, "zhang", password, kOffice);
    const std::smatch m = [&] {
      std::smatch found;
      std::regex_search(page.body, found, std::regex("name=\"token\" value=\"([A-Za-z0-9]*)\""));
      return found;
    }();
    runtime::resetPasswordHashPeak();
    Request::Init post = attempt(Page::LoginVerify, "zhang", "", kOffice, "", Fetch::SameOrigin);
    post.body += "&source=MONITOR&token=" + (m.empty() ? std::string() : m[1].str());
    const Reply answer = send(std::move(post));
    EXPECT_FALSE(hashed());
    return answer;
  };
  EXPECT_EQ(launch("guess").location, kWrongPassword);
  EXPECT_EQ(failures("LoginFailures.pair " + kOffice + " zhang"), 1) << "counted once";
  EXPECT_THAT(launch("Secret_1").body, HasSubstr("_QuellinFullScreen"));
  EXPECT_EQ(failures("LoginFailures.pair " + kOffice + " zhang"), 0);
  // A post of its own with the right password and no token is refused.
  newSession();
  Request::Init forged = attempt(Page::LoginVerify, "zhang", "Secret_1", kOffice, "", Fetch::SameOrigin);
  forged.body += "&source=MONITOR";
  runtime::resetPasswordHashPeak();
  EXPECT_EQ(send(std::move(forged)).location, kWrongPassword);
  EXPECT_FALSE(hashed());
  EXPECT_EQ(session().get("islongin").toText(), "false");
}

// IPv6 clients count by their /48, over all their /64s; IPv4 ones by their own
// address.
TEST_F(SignInThrottle, AnIPv6NetworkCountsAsOneAddress) {
  env_.settings.loginAddressFailuresBeforeDelay = 3;
  for (const std::string a : {"2001:db8:1:2::1", "2001:db8:1:ffff:ffff:ffff:ffff:ffff", "2001:0db8:0001:0003::77"})
    guessAt(false, a);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", "2001:db8:1:9::9").location, kWait) << "another /64 of the /48";
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", "2001:db8:2::1").location, "main.asp");
  newSession();
  for (const std::string a : {"10.5.0.1", "10.5.0.2", "10.5.0.3"}) guessAt(false, a);
  EXPECT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", "10.5.0.4").location, "main.asp");
}


// ---- Sign-ins at once, each waiting its turn ----

enum class Many { Two, Limit, ThreeLimits, PastTheLine };
enum class Spread { OneAddress, ManyAddresses };

struct AtOnceCase {
  std::string name;
  BurstPage page;
  Many many;
  Spread spread;
  bool right;  // every attempt with the right password, else each a wrong one
  int hosts;
};
void PrintTo(const AtOnceCase& c, std::ostream* os) { *os << c.name; }

constexpr int kWaitersPerLimit = 2;

// Attempts at one account sent together, the test clock held still, each
// browser its own session on its own thread, on one host or two on one
// database: from one address the account's count there has the limit,
// from as many addresses as attempts the account's own count over all.
class AtOnce : public SignInThrottle, public ::testing::WithParamInterface<AtOnceCase> {
 protected:
  void SetUp() override {
    SignInThrottle::SetUp();
    env_.settings.loginFailuresBeforeDelay = kPairLimit;
    env_.settings.loginAccountFailuresBeforeDelay = kAccountLimit;
    env_.settings.loginWaitersPerLimit = kWaitersPerLimit;
    // Long enough that no attempt in line runs out of time on a busy machine.
    env_.settings.loginWaitSeconds = 120;
    secondHost(other_);
  }
  std::string answer(int host, const std::string& name, const std::string& password, const std::string& address) {
    const Page page = GetParam().page == BurstPage::SignIn ? Page::LoginVerify
                      : GetParam().page == BurstPage::Notifier ? Page::ClientConnection
                                                               : Page::Portal;
    Session session("ATONCE" + std::to_string(++browsers_));
    return answerOn(host == 0 ? env_ : other_, attempt(page, name, password, address, "", Fetch::SameOrigin), session);
  }
  runtime::Environment other_;
  std::atomic<int> browsers_{0};
};

TEST_P(AtOnce, EveryRightPasswordInLineSignsInAndNoMoreWrongOnesAreTestedThanTheLimit) {
  const AtOnceCase& c = GetParam();
  if (c.hosts == 2 && db().engine() == "sqlite") GTEST_SKIP() << "one host alone keeps its counts";
  const bool customer = c.page == BurstPage::Portal;
  const std::string account = accountOf(customer);
  const std::string password = passwordOf(customer);
  const bool one = c.spread == Spread::OneAddress;
  const int limit = one ? kPairLimit : kAccountLimit;
  const int line = limit * kWaitersPerLimit;
  const int n = c.many == Many::Two ? 2 : c.many == Many::Limit ? limit : c.many == Many::ThreeLimits ? 3 * limit
                                                                                                       : limit + line + 3;
  std::vector<std::string> answers(n);
  std::latch start(n);
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i)
    threads.emplace_back([&, i] {
      const std::string address = one ? kOffice : "10.7.0." + std::to_string(i + 1);
      start.arrive_and_wait();
      answers[i] = answer(i % c.hosts, account, c.right ? password : "guess" + std::to_string(i), address);
    });
  for (auto& t : threads) t.join();

  const std::string in = c.page == BurstPage::SignIn ? "main.asp" : c.page == BurstPage::Notifier ? "OK" : kPortalSignedIn;
  const std::string wrong = c.page == BurstPage::SignIn ? kWrongPassword : c.page == BurstPage::Notifier ? "NO" : kPortalWrong;
  const std::set<std::string> waits = c.page == BurstPage::SignIn ? std::set<std::string>{kWait, kWaitLater}
                                      : c.page == BurstPage::Notifier ? std::set<std::string>{"NO"}
                                                                      : std::set<std::string>{kPortalWait, kPortalWaitLater};
  const auto count = [&](const std::string& a) { return static_cast<int>(std::count(answers.begin(), answers.end(), a)); };
  const std::string key = one ? prefix(customer) + "pair " + kOffice + " " + account : prefix(customer) + "account " + account;
  if (c.right) {
    // A customer proven by the first of them goes ahead with the rest,
    // where he holds his account's part of the customers' share.
    const int part = (kPairLimit + 3) / 4;
    const int places = customer && one ? part * (1 + kWaitersPerLimit) : limit + line;
    EXPECT_GE(count(in), std::min(n, places)) << "every one that found a place in line";
    for (const std::string& a : answers)
      if (a != in) EXPECT_TRUE(waits.count(a)) << a << ": past the line, told to wait";
  } else {
    EXPECT_EQ(failures(key), std::min(n, limit)) << "tested before the pause";
    EXPECT_EQ(count(in), 0);
    if (c.page != BurstPage::Notifier) EXPECT_EQ(count(wrong), std::min(n, limit));
    for (const std::string& a : answers)
      if (a != wrong) EXPECT_TRUE(waits.count(a)) << a;
  }
  EXPECT_EQ(failuresAndTries(shared().get(key)), failures(key)) << "no try left in flight";
  EXPECT_TRUE(log_.errors().empty());
}

std::vector<AtOnceCase> atOnceCases() {
  std::vector<AtOnceCase> out;
  const char* const pages[] = {"SignIn", "Notifier", "Portal"};
  const char* const many[] = {"Two", "Limit", "ThreeLimits", "PastTheLine"};
  for (int p = 0; p < 3; ++p)
    for (int m = 0; m < 4; ++m)
      for (const Spread spread : {Spread::OneAddress, Spread::ManyAddresses})
        for (const bool right : {true, false})
          for (const int hosts : {1, 2})
            out.push_back({std::string(pages[p]) + "_" + many[m] + "_" +
                               (spread == Spread::OneAddress ? "OneAddress" : "ManyAddresses") + "_" +
                               (right ? "Right" : "Wrong") + "_" + std::to_string(hosts) + "Hosts",
                           static_cast<BurstPage>(p), static_cast<Many>(m), spread, right, hosts});
  return out;
}

INSTANTIATE_TEST_SUITE_P(InTurn, AtOnce, ::testing::ValuesIn(atOnceCases()),
                         [](const auto& info) { return info.param.name; });

// ---- A network's history ----

// The date a network's history holds for the account (the seconds it was
// written), 0 where it holds none. The account stands in it as a digest:
// a history of one account is "<digest>@<seconds>".
long long historyDate(runtime::SharedValues& values, const std::string& address) {
  const std::string v = values.get("LoginFailures.history " + runtime::signInNetwork(address)).value_or("");
  const auto at = v.rfind('@');
  return at == std::string::npos || v.find(' ') != std::string::npos ? 0 : std::atoll(v.c_str() + at + 1);
}

// A history follows who signs in: the account's date there is written at
// its first right sign-in and renewed by one once that date is more than a
// day old, one write a day however often it signs in, so that signing in
// daily it never lapses; a renewal takes a place among the account's
// networks of the day as an addition does.
TEST_F(SignInThrottle, AHistoryFollowsWhoSignsIn) {
  const auto signsIn = [&](const std::string& address) {
    newSession();
    ASSERT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", address).location, "main.asp") << address;
  };
  ASSERT_NO_FATAL_FAILURE(signsIn(kOffice));
  const long long first = historyDate(shared(), kOffice);
  ASSERT_GT(first, 0);
  for (int hour = 1; hour <= 24; ++hour) {
    clock_.advanceSeconds(3600);
    ASSERT_NO_FATAL_FAILURE(signsIn(kOffice));
    ASSERT_EQ(historyDate(shared(), kOffice), first) << "hour " << hour << ": a day old at most, left as it is";
  }
  long long last = first;
  for (int day = 1; day <= 10; ++day) {
    clock_.advanceSeconds(86400 + 60);
    ASSERT_NO_FATAL_FAILURE(signsIn(kOffice));
    const long long renewed = historyDate(shared(), kOffice);
    EXPECT_GT(renewed, last) << "day " << day;
    last = renewed;
    clock_.advanceSeconds(600);
    ASSERT_NO_FATAL_FAILURE(signsIn(kOffice));
    EXPECT_EQ(historyDate(shared(), kOffice), renewed) << "one write a day";
  }

  // Four networks of his on one day: three take him. Two days later the
  // fourth first, then the others: the fourth and two more are written,
  // the last left with its date of before.
  const std::vector<std::string> mine = {"10.70.0.1", "10.71.0.1", "10.72.0.1", "10.73.0.1"};
  clock_.advanceSeconds(2 * 86400);
  for (const std::string& a : mine) ASSERT_NO_FATAL_FAILURE(signsIn(a));
  std::vector<long long> dated;
  for (const std::string& a : mine) dated.push_back(historyDate(shared(), a));
  EXPECT_GT(dated[0], 0);
  EXPECT_EQ(dated[3], 0) << "past his networks of the day";
  clock_.advanceSeconds(2 * 86400);
  for (const std::string& a : {mine[3], mine[0], mine[1], mine[2]}) ASSERT_NO_FATAL_FAILURE(signsIn(a));
  EXPECT_GT(historyDate(shared(), mine[3]), 0);
  EXPECT_GT(historyDate(shared(), mine[0]), dated[0]);
  EXPECT_GT(historyDate(shared(), mine[1]), dated[1]);
  EXPECT_EQ(historyDate(shared(), mine[2]), dated[2]) << "three writes a day at most";
}

// ---- Colleagues behind one address ----

// Behind one address, a client sends an unknown name a second: its count
// pauses only further unknown names; a colleague who proved his password
// there signs in without a pass, on the notifier too, and so does one who
// never signed in there.
TEST_F(SignInThrottle, ColleaguesProvenAtAnAddressSignInWhileUnknownNamesAreTriedThere) {
  env_.settings.loginProvenAddressFailuresBeforeDelay = 8;
  addUser("li", "Secret_3");
  for (int i = 1; i <= 6; ++i) addUser("colleague" + std::to_string(i), "Pw_c" + std::to_string(i));
  for (const std::string user : {"zhang", "wang"}) {
    newSession();
    ASSERT_EQ(run(Page::LoginVerify, user, user == "zhang" ? "Secret_1" : "Secret_2", kOffice).location, "main.asp");
  }
  for (int i = 1; i <= 6; ++i) {
    newSession();
    ASSERT_EQ(run(Page::LoginVerify, "colleague" + std::to_string(i), "Pw_c" + std::to_string(i), kOffice).location,
              "main.asp");
  }
  for (int second = 0; second < 150; ++second) {
    clock_.advanceSeconds(1);
    run(Page::LoginVerify, "nobody" + std::to_string(second), "x", kOffice);
  }
  ASSERT_GE(failures(prefix(false) + "unknown " + kOffice), 50) << "the unknown names' count is paused";
  EXPECT_EQ(run(Page::LoginVerify, "nobody", "x", kOffice).location, kWait);
  int zhangIn = 0, notifierIn = 0;
  for (int i = 0; i < 50; ++i) {
    clock_.advanceSeconds(1);
    run(Page::LoginVerify, "stranger" + std::to_string(i), "x", kOffice);
    newSession();
    if (run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location == "main.asp") ++zhangIn;
    if (run(Page::ClientConnection, "wang", "Secret_2", kOffice).body == "OK") ++notifierIn;
  }
  EXPECT_EQ(zhangIn, 50) << "no pass, but proven there";
  EXPECT_EQ(notifierIn, 50);
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "li", "Secret_3", kOffice).location, "main.asp") << "li never signed in there";
}

// An insider at the office guesses at colleagues A to E, each proven there,
// one after another: the office's count of failures on proven colleagues
// stops him at its limit, and pauses the colleagues he guessed at, with
// the right password too, on every page; F, proven there and never guessed
// at, is judged by his own counts and signs in without a pass.
TEST_F(SignInThrottle, AnInsidersGuessesPauseOnlyTheColleaguesHeGuessedAt) {
  env_.settings.loginProvenAddressFailuresBeforeDelay = 8;
  const std::vector<std::string> colleagues = {"a", "b", "c", "d", "e", "f"};
  for (const std::string& c : colleagues) {
    addUser("colleague_" + c, "Pw_" + c);
    newSession();
    ASSERT_EQ(run(Page::LoginVerify, "colleague_" + c, "Pw_" + c, kOffice).location, "main.asp");
  }
  long long tested = 0;
  for (int round = 0; round < 3; ++round)
    for (const std::string c : {"a", "b", "c", "d", "e"}) {
      newSession();
      if (run(Page::LoginVerify, "colleague_" + c, "guess", kOffice).location == kWrongPassword) ++tested;
    }
  EXPECT_EQ(tested, 8) << "the colleagues' count at the office";
  EXPECT_EQ(failures(prefix(false) + "proven " + kOffice), 8);
  for (const std::string c : {"a", "b", "c", "d", "e"}) {
    SCOPED_TRACE(c);
    newSession();
    EXPECT_THAT(run(Page::LoginVerify, "colleague_" + c, "Pw_" + c, kOffice).location.value_or(""),
                ::testing::StartsWith(kWaitAnyTime));
    EXPECT_EQ(run(Page::ClientConnection, "colleague_" + c, "Pw_" + c, kOffice).body, "NO");
  }
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "colleague_f", "Pw_f", kOffice).location, "main.asp") << "never guessed at";
  EXPECT_EQ(run(Page::ClientConnection, "colleague_f", "Pw_f", kOffice).body, "OK");
  // Once F fails there himself, the office's count judges him too.
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "colleague_f", "guess", kOffice).location, kWrongPassword);
  EXPECT_THAT(run(Page::LoginVerify, "colleague_f", "Pw_f", kOffice).location.value_or(""),
              ::testing::StartsWith(kWaitAnyTime));
  // Past the count's quiet period F's failure there no longer counts.
  clock_.advanceSeconds(env_.settings.loginQuietSeconds);
  newSession();
  EXPECT_EQ(run(Page::LoginVerify, "colleague_f", "Pw_f", kOffice).location, "main.asp");
}

// The notifier under a pause of the account at an address: the handshake
// says "NO", the launch shows the login's wait box instead of a form that
// would post on without a token, and none says the password is wrong; a
// launch form written before the pause still signs in with its token.
TEST_F(SignInThrottle, TheNotifierTellsAWaitAsAWait) {
  newSession();
  const Reply before = run(Page::ClientLogin, "zhang", "Secret_1", kOffice);
  const std::regex tokenField("name=\"token\" value=\"([A-Za-z0-9]{32})\"");
  std::smatch token;
  ASSERT_TRUE(std::regex_search(before.body, token, tokenField)) << before.body;
  const std::string launched = token[1];
  for (int i = 0; i < 5; ++i) run(Page::LoginVerify, "zhang", "guess", kOffice);

  newSession();
  const Reply launch = run(Page::ClientLogin, "zhang", "Secret_1", kOffice);
  EXPECT_EQ(launch.location, kWait);
  EXPECT_THAT(launch.body, Not(HasSubstr("loginverify.asp"))) << "nothing posts on";
  EXPECT_EQ(run(Page::ClientConnection, "zhang", "Secret_1", kOffice).body, "NO");
  EXPECT_EQ(run(Page::ClientMonitor, "zhang", "Secret_1", kOffice).body, "NO");
  // The post of the form written before the pause.
  Request::Init post = attempt(Page::LoginVerify, "zhang", "", kOffice, "", Fetch::SameOrigin);
  post.body = testkit::encodeFields({{"source", "MONITOR"}, {"username", "zhang"}, {"token", launched}});
  const Reply on = send(std::move(post));
  EXPECT_NE(on.location, kWrongPassword);
  EXPECT_EQ(session().get("islongin").toText(), "true");
  EXPECT_EQ(failures(prefix(false) + "pair " + kOffice + " zhang"), 5) << "the pause counted nothing more";
}

// Each sign-in without a pass leaves one, up to the day's bound for the
// account: past it a sign-in still gets in and leaves none, while a pass
// holder's sign-in renews its own; a day later the account may mint again.
TEST_F(SignInThrottle, PastTheDaysPassesASignInGetsInWithoutANewPass) {
  for (bool customer : {false, true}) {
    SCOPED_TRACE(customer ? "portal" : "staff");
    const Page page = customer ? Page::Portal : Page::LoginVerify;
    const std::string in = customer ? kPortalSignedIn : "main.asp";
    std::string held;
    for (int i = 0; i < runtime::kPassesADay; ++i) {
      newSession();
      const Reply r = run(page, accountOf(customer), passwordOf(customer), kElsewhere);
      ASSERT_EQ(r.location, in);
      held = passOf(r);
      ASSERT_FALSE(held.empty()) << i;
    }
    newSession();
    const Reply past = run(page, accountOf(customer), passwordOf(customer), kElsewhere);
    EXPECT_EQ(past.location, in);
    EXPECT_EQ(passOf(past), "") << "no new pass";
    newSession();
    EXPECT_NE(passOf(run(page, accountOf(customer), passwordOf(customer), kElsewhere, held)), "")
        << "a pass holder's own is renewed";
    clock_.advanceSeconds(86400);
    newSession();
    EXPECT_NE(passOf(run(page, accountOf(customer), passwordOf(customer), kElsewhere)), "") << "a day later";
  }
}

using testkit::eventually;

// The notifier's handshake at a paused address waits for the pause to end
// within the wait bound, then answers as the check finds: "OK" for the
// right password, "NO" for a wrong one, which counts; a pause that ends
// past the bound is "NO" at once, counting nothing.
TEST_F(SignInThrottle, TheHandshakeWaitsOutAShortPauseThenAnswersAsTheCheckFinds) {
  env_.settings.loginWaitSeconds = 60;
  const std::string pair = prefix(false) + "pair " + kOffice + " zhang";
  for (const auto& [password, answer, failed] :
       {std::tuple<std::string, std::string, long long>{"Secret_1", "OK", 0}, {"guess", "NO", 6}}) {
    SCOPED_TRACE(password);
    for (int i = 0; i < 5; ++i) run(Page::LoginVerify, "zhang", "guess", kOffice);
    ASSERT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kOffice).location, kWait);
    std::string body;
    std::thread handshake([&] { body = run(Page::ClientConnection, "zhang", password, kOffice).body; });
    // It waits in a line of its own at the paused count.
    ASSERT_TRUE(eventually([&] { return env_.signInWaits.waiting(pair + " pause") == 1; }));
    clock_.advanceSeconds(1);
    env_.signInWaits.wakeFirst(pair + " pause");
    handshake.join();
    EXPECT_EQ(body, answer);
    EXPECT_EQ(failures(pair), failed);
  }
  env_.settings.loginWaitSeconds = 1;
  shared().set(pair, "9 " + clock_.now().iso());  // sixteen seconds
  EXPECT_EQ(run(Page::ClientConnection, "zhang", "Secret_1", kOffice).body, "NO");
  EXPECT_EQ(failures(pair), 9);
}

// What a sign-in costs the database, counted: on a database server it
// reads the generation, the account and its counts at once, takes its
// tries in one statement and settles them in one more; on the embedded
// engine, where the counts and the generations this host wrote are in its
// memory, it reads the account and its proof there. Either writes the
// proof of the address with the settling or with the page's own write, at
// most once a day, and the account's address only when it moved: a right
// sign-in takes the write lock of the embedded engine once at most. Where
// the account is not yet in the network's history, it takes its place
// among its networks of the day with the settling and then adds itself
// there: on a server one statement more, in the host's memory otherwise.
struct CostCase {
  std::string name;
  std::string address, password;
  bool dayLater;  // a day after the last sign-in there
  long long statements, writeTransactions;            // embedded engine
  long long serverStatements, serverWriteTransactions;  // database server
};
void PrintTo(const CostCase& c, std::ostream* os) { *os << c.name; }

class SignInCost : public SignInThrottle, public ::testing::WithParamInterface<CostCase> {};

TEST_P(SignInCost, IsCounted) {
  const CostCase& c = GetParam();
  // The first sign-in at all makes the key of the passes; the account's
  // first page keeps its generation.
  ASSERT_EQ(run(Page::LoginVerify, "zhang", "Secret_1", kElsewhere).location, "main.asp");
  get("/MyInfor.asp");
  if (c.dayLater) {
    clock_.advanceSeconds(86400);
    run(Page::LoginVerify, "ghost", "x", "10.6.9.9");  // the day's first sweep of faded counts
  }
  newSession();
  const long long statements = db::statementsOnThisThread(), writes = db::writeTransactionsOnThisThread();
  const Reply r = run(Page::LoginVerify, "zhang", c.password, c.address);
  EXPECT_EQ(r.location, c.password == "Secret_1" ? "main.asp" : kWrongPassword);
  const bool server = db().engine() != "sqlite";
  EXPECT_EQ(db::statementsOnThisThread() - statements, server ? c.serverStatements : c.statements);
  EXPECT_EQ(db::writeTransactionsOnThisThread() - writes, server ? c.serverWriteTransactions : c.writeTransactions);
  EXPECT_EQ(scalar("SELECT IPAddress FROM ZQ_UserInfor WHERE UserName = 'zhang'").toText(),
            c.password == "Secret_1" ? c.address : kElsewhere);
  const bool provenThere = c.password == "Secret_1" || c.address == kElsewhere;
  EXPECT_EQ(!query("SELECT ValueName FROM OA_SharedValue WHERE ValueName = ?",
                   {"LoginFailures.proved " + c.address + " zhang"})
                 .eof(),
            provenThere);
}

INSTANTIATE_TEST_SUITE_P(
    SignIns, SignInCost,
    ::testing::Values(
        // The account and its proof; on a server the generation, the
        // counts, the take and the settling; a right one the identity of
        // the database its session is of.
        CostCase{"WhereItLastSignedIn", kElsewhere, "Secret_1", false, 3, 0, 6, 2},
        // The proof and the address written, in one transaction there;
        // the network's history on a server.
        CostCase{"AtANewAddress", "10.6.0.1", "Secret_1", false, 5, 1, 8, 4},
        CostCase{"WhereItLastSignedInADayLater", kElsewhere, "Secret_1", true, 4, 1, 6, 2},
        CostCase{"WrongPassword", kElsewhere, "guess", false, 2, 0, 5, 2},
        CostCase{"WrongPasswordAtANewAddress", "10.6.0.1", "guess", false, 2, 0, 5, 2}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
