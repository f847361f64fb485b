// Sign-ins that wait their turn, over the real host and the real pages: a
// burst at one account from one address parks the attempts that wait for
// tries in flight, so a signed-in user's pages are answered meanwhile; the
// others are told to wait at once, and those in line sign in once the
// tries settle. One who must wait is told so alike with the right
// password, a wrong one or a name that is no account.
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/host.h"
#include "runtime/access/password.h"
#include "runtime/frame/page_runner.h"
#include "runtime/frame/shared_values.h"
#include "testkit/loopback.h"
#include "testkit/page_test.h"
#include "tests/core/login/counts_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using testkit::Fields;

// The host sees every loopback client at this address.
const std::string kClient = "127.0.0.1";

std::string staffBox(const std::string& msg) { return "MessageBoxURL.asp?msg=" + urlEncode(msg) + "&url=login.asp"; }
std::string portalBox(const std::string& msg) { return "Messageboxreturn.asp?msg=" + urlEncode(msg); }

std::string formPost(const std::string& path, const Fields& fields) {
  const std::string body = testkit::encodeFields(fields);
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

class SignInWaits : public testkit::CountsTest {
 protected:
  void SetUp() override {
    CountsTest::SetUp();
    addUser("zhang", "Secret_1");
    exec("INSERT INTO ZQ_Customer (UserName, TureName, UserPassWord, EmailAddress, AccountState)"
         " VALUES ('kehu1', '客户甲', ?, 'k@lumora.cn', '1')",
         {runtime::hashPassword("Kehu_pw1")});
    env_.settings.loginWaitSeconds = 60;
    http::HostOptions options;
    options.port = 0;
    options.workerThreads = 2;
    options.ioThreads = 1;
    // Pages on two page threads, which a waiting sign-in that held its
    // thread would take from every other page.
    host_.emplace(options, pages_, store_);
    host_->start();
  }
  void TearDown() override {
    host_.reset();
    PageTest::TearDown();
  }
  // Tries in flight on a count, as attempts still being tested leave them.
  void triesInFlight(const std::string& key, int n) {
    std::string value = "0 " + clock_.now().iso();
    const long long now = clock_.now().dayNumber() * 86400 + clock_.now().hour * 3600 + clock_.now().minute * 60 +
                          clock_.now().second;
    for (int i = 0; i < n; ++i) value += " 00000000000000a" + std::to_string(i) + "@" + std::to_string(now);
    shared().set(key, value);
  }
  // A signed-in browser of zhang: the cookie of a session the host holds.
  std::string browser() { return heldSession(store_, "zhang"); }
  testkit::LoopbackReply over(const std::string& raw) { return testkit::exchange(host_->port(), raw); }

  runtime::Dispatcher pages_{env_, testkit::allPages()};
  http::SessionStore store_;
  std::optional<http::HttpHost> host_;
};

// Five hundred sign-ins at once, the right password each, while the
// account's five tries at the address are still being tested: twenty find
// a place in line (four times the limit) and wait holding no thread, so
// the signed-in user's menu is answered all along; the rest are told at
// once to try later. Once the tries settle, the twenty sign in.
TEST_F(SignInWaits, FiveHundredAtOnceWaitWithoutHoldingTheHostsThreads) {
  const std::string pair = "LoginFailures.pair " + kClient + " zhang";
  triesInFlight(pair, 5);
  const std::string probe = browser();
  ASSERT_EQ(over("GET /MenuMain.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " + probe + "\r\n\r\n")
                .status,
            200);

  constexpr int kBurst = 500;
  std::vector<testkit::LoopbackReply> replies(kBurst);
  std::atomic<int> answered{0};
  std::vector<std::thread> burst;
  for (int i = 0; i < kBurst; ++i)
    burst.emplace_back([&, i] {
      replies[i] = over(formPost("/loginverify.asp", {{"UserName", "zhang"}, {"password", "Secret_1"}}));
      ++answered;
    });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
  while (answered < kBurst - 20 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(answered, kBurst - 20) << "all but the line answered at once";
  // On a database server a waiter leaves its place for a moment whenever it
  // looks again for other hosts' tries, so the line is counted by who is
  // still unanswered.
  EXPECT_LE(env_.signInWaits.waiting(pair), 20u);

  // Two page threads and one socket thread: twenty waits holding any of
  // them would keep the menu from being answered.
  for (int i = 0; i < 5; ++i) {
    const testkit::LoopbackReply menu =
        over("GET /MenuMain.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " + probe + "\r\n\r\n");
    EXPECT_EQ(menu.status, 200);
    EXPECT_GT(menu.body.size(), 200u);
  }
  EXPECT_EQ(answered, kBurst - 20) << "the line still waits";

  // The tries settle as successes do (handed back), and the first in line
  // is woken: each sign-in then wakes the next.
  shared().set(pair, "0 " + clock_.now().iso());
  env_.signInWaits.wakeFirst(pair);
  for (auto& t : burst) t.join();
  int signedIn = 0, toldToWait = 0;
  for (const auto& r : replies) {
    if (r.header("Location") == "main.asp") ++signedIn;
    if (r.header("Location") == staffBox("对不起,登录尝试过于频繁,请稍后再试!")) ++toldToWait;
  }
  EXPECT_EQ(signedIn, 20);
  EXPECT_EQ(toldToWait, kBurst - 20) << "no one is told the password is wrong";
}

// An attempt whose line does not move within the bound is told to try
// again later, once the bound has passed.
TEST_F(SignInWaits, AWaitPastItsBoundIsToldToTryLater) {
  env_.settings.loginWaitSeconds = 1;
  triesInFlight("LoginFailures.customer.pair " + kClient + " kehu1", 5);
  const auto start = std::chrono::steady_clock::now();
  const testkit::LoopbackReply r = over(formPost("/customerhome/systemfile/login.asp",
                                             {{"action", "login"}, {"username", "kehu1"}, {"password", "Kehu_pw1"}}));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(r.header("Location"), portalBox("对不起,登录尝试过于频繁,请稍后再试"));
}

// At an address that must wait, the right password, a wrong one and a
// name that is no account get one answer: under a minute it names no
// minutes, a longer pause its minutes rounded up.
struct WaitTextCase {
  std::string name;
  bool portal;
  std::string account, password;
};

class WaitTexts : public SignInWaits, public ::testing::WithParamInterface<WaitTextCase> {};

TEST_P(WaitTexts, OneWhoMustWaitIsToldSoWhateverTheNameAndPassword) {
  const WaitTextCase& c = GetParam();
  env_.settings.loginAddressFailuresBeforeDelay = 1;
  const auto attempt = [&](const std::string& account, const std::string& password) {
    return c.portal ? over(formPost("/customerhome/systemfile/login.asp",
                                {{"action", "login"}, {"username", account}, {"password", password}}))
                    : over(formPost("/loginverify.asp", {{"UserName", account}, {"password", password}}));
  };
  const auto told = [&](const std::string& text) { return c.portal ? portalBox(text) : staffBox(text + "!"); };
  // The address's first failures, at a name that is no account's and at
  // an account (each pausing its own kind): a second's pause.
  const std::string prefix = c.portal ? "LoginFailures.customer." : "LoginFailures.";
  attempt("ghost", "x");
  shared().set(prefix + "address " + kClient, "1 " + clock_.now().iso());
  EXPECT_EQ(attempt(c.account, c.password).header("Location"), told("对不起,登录尝试过于频繁,请稍后再试"));
  // Seven failures at a limit of one: 64 seconds.
  for (const std::string count : {"address ", "unknown "})
    shared().set(prefix + count + kClient, "7 " + clock_.now().iso());
  EXPECT_EQ(attempt(c.account, c.password).header("Location"), told("对不起,登录尝试过于频繁,请2分钟后再试"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WaitTexts,
    ::testing::Values(WaitTextCase{"StaffRightPassword", false, "zhang", "Secret_1"},
                      WaitTextCase{"StaffWrongPassword", false, "zhang", "guess"},
                      WaitTextCase{"StaffUnknownName", false, "nobody", "x"},
                      WaitTextCase{"PortalRightPassword", true, "kehu1", "Kehu_pw1"},
                      WaitTextCase{"PortalWrongPassword", true, "kehu1", "guess"},
                      WaitTextCase{"PortalUnknownName", true, "nobody", "x"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
