// Sign-ins behind a flood of others, over the real host with real hash
// helpers held still while the flood queues: who goes ahead, who takes
// his network's turn, who is dropped, how many database connections the
// waiting sign-ins hold, and how a line of sign-ins at one count moves.
// The host trusts the loopback address as its balancer, so each request
// names its client in X-Real-IP.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/db/db.h"
#include "platform/http/host.h"
#include "platform/sys/eventlog.h"
#include "runtime/access/known_browser.h"
#include "runtime/access/login_throttle.h"
#include "runtime/access/new_password.h"
#include "runtime/access/password.h"
#include "runtime/frame/page_runner.h"
#include "runtime/frame/shared_values.h"
#include "testkit/loopback.h"
#include "testkit/page_test.h"
#include "tests/core/login/counts_fixture.h"
#include "tests/core/login/held_hashers.h"
#include "tests/core/login/name_pages.h"
#include "tests/support/proc_files.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::LoopbackReply;
using testkit::eventually;
using Clock = std::chrono::steady_clock;

constexpr int kHelpers = 2;

std::string staffBox(const std::string& msg) { return "MessageBoxURL.asp?msg=" + urlEncode(msg) + "&url=login.asp"; }
const std::string kNoAccount = staffBox("对不起,您输入的用户账号不正确,请重新输入!");
const std::string kWrongPassword = staffBox("对不起,您输入的用户密码不正确,请重新输入!");
const std::string kWaitLater = staffBox("对不起,登录尝试过于频繁,请稍后再试!");

// A sign-in's post from the client at `address`, with a cookie.
std::string signInPost(const std::string& address, const std::string& name, const std::string& password,
                       const std::string& cookie = "", const std::string& version = "HTTP/1.1") {
  const std::string body = testkit::encodeFields({{"UserName", name}, {"password", password}});
  return "POST /loginverify.asp " + version + "\r\nHost: 127.0.0.1\r\nConnection: close\r\nX-Real-IP: " + address +
         "\r\n" + (cookie.empty() ? "" : "Cookie: " + std::string(runtime::kKnownBrowserCookie) + "=" + cookie + "\r\n") +
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// Sends the request and closes the connection at once, reading nothing.
void sendAndClose(unsigned short port, const std::string& request) {
  const int fd = testkit::connectLoopback(port);
  if (fd < 0) return;
  (void)!::write(fd, request.data(), request.size());
  ::close(fd);
}

// Sends the request, closes its sending side and reads the answer: the
// location it names, "" for none.
std::string sendHalfClosed(unsigned short port, const std::string& request) {
  const int fd = testkit::connectLoopback(port);
  std::string answer;
  if (fd >= 0 && ::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
    ::shutdown(fd, SHUT_WR);
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
  }
  if (fd >= 0) ::close(fd);
  const auto at = answer.find("\r\nLocation: ");
  if (at == std::string::npos) return "";
  const auto from = at + 12;
  return answer.substr(from, answer.find("\r\n", from) - from);
}

// Replies as they come, in order, each named by the one who sent it.
// `beforeJoin` runs first when it ends: a test that stops early lets the
// held helpers go, so that its senders are answered and it fails rather
// than waits for ever.
class Arrivals {
 public:
  explicit Arrivals(std::function<void()> beforeJoin = {}) : beforeJoin_(std::move(beforeJoin)) {}
  ~Arrivals() {
    if (beforeJoin_) beforeJoin_();
    join();
  }
  void send(unsigned short port, std::string who, std::string request) {
    threads_.emplace_back([this, port, who = std::move(who), request = std::move(request)] {
      LoopbackReply r = testkit::exchange(port, request);
      std::lock_guard lock(m_);
      order_.push_back({who, r.header("Location")});
    });
  }
  void join() {
    for (auto& t : threads_)
      if (t.joinable()) t.join();
    threads_.clear();
  }
  struct Arrival {
    std::string who, location;
  };
  std::vector<Arrival> all() {
    std::lock_guard lock(m_);
    return order_;
  }
  std::size_t count(std::string_view prefix, const std::string& location) {
    std::lock_guard lock(m_);
    return std::count_if(order_.begin(), order_.end(),
                         [&](const Arrival& a) { return a.who.starts_with(prefix) && a.location == location; });
  }
  std::size_t answered() {
    std::lock_guard lock(m_);
    return order_.size();
  }

 private:
  std::function<void()> beforeJoin_;
  std::mutex m_;
  std::vector<std::thread> threads_;
  std::vector<Arrival> order_;
};

class Flood : public testkit::CountsTest {
 protected:
  void SetUp() override {
    CountsTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(testkit::startHashHelpers(kHelpers));
    // A name that is no account is checked against a hash of the real
    // cost, made once for the process: the flood's checks then take time
    // enough that the order they end in is the order they were served.
    static const bool slowNobody = [] {
      runtime::setPasswordHashCost(runtime::HashCost::Interactive);
      runtime::verifyPasswordOfNoAccount("x");
      runtime::setPasswordHashCost(runtime::HashCost::Minimal);
      return true;
    }();
    (void)slowNobody;
    addUser("zhang", "Secret_1");
    addUser("wang", "Secret_2");
    addUser("li", "Secret_3");
    env_.settings.loginWaitSeconds = 60;
    // As the server does: a hash waits as long as a sign-in may.
    runtime::setPasswordHashWait(std::chrono::seconds(env_.settings.loginWaitSeconds));
    host_.emplace(hostOptions(), pages_, store_);
    host_->start();
  }
  void TearDown() override {
    release();
    otherHost_.reset();
    host_.reset();
    runtime::setPasswordHashesWaiting(runtime::kDefaultPasswordHashesWaiting);
    runtime::setPasswordHashWait(runtime::kDefaultPasswordHashWait);
    db::setConnectionBound(0);
    db::setIdleLinger(std::chrono::seconds(10));
    PageTest::TearDown();
  }
  // The helpers stop: the hashes they hold wait, and so do all after them.
  void hold() { ASSERT_NO_FATAL_FAILURE(helpers_.hold(kHelpers)); }
  void release() {
    helpers_.release();
    for (std::thread& t : ownHashes_) t.join();
    ownHashes_.clear();
  }
  // The helpers held with hashes of the test's own in them (no sign-in's),
  // so that every sign-in after waits at the gate, in the order it gives.
  void holdWithOwnHashes() {
    hold();
    runtime::resetPasswordHashPeak();
    const std::string stored = scalar("SELECT UserPassWord FROM ZQ_UserInfor WHERE UserName = 'zhang'").toText();
    for (int i = 0; i < kHelpers; ++i) ownHashes_.emplace_back([stored] { runtime::verifyPassword("x", stored); });
    ASSERT_TRUE(eventually([] { return runtime::passwordHashLoad().peak == kHelpers; }));
  }
  unsigned short port() { return host_->port(); }
  // Each of the requests sent is answered, waits for a helper or waits in
  // a line at its counts.
  bool allSettled(Arrivals& arrivals, std::size_t sent) {
    return eventually([&] {
      return arrivals.answered() + runtime::passwordHashLoad().waiting + env_.signInWaits.waitingInAll() == sent;
    });
  }
  static http::HostOptions hostOptions() { return testkit::loopbackHostOptions(); }
  // A second host of the installation over loopback, the same database,
  // memory of its own; the hash helpers are this process's, as the first
  // host's are.
  runtime::Environment& startOtherHost() {
    other_ = std::make_unique<runtime::Environment>();
    secondHost(*other_);
    otherPages_.emplace(*other_, testkit::allPages());
    otherHost_.emplace(hostOptions(), *otherPages_, otherStore_);
    otherHost_->start();
    return *other_;
  }
  unsigned short otherPort() { return otherHost_->port(); }
  // A sign-in run in this process, from the address, in a fresh browser
  // (one that holds the pass `held`, if any): where it sends the browser,
  // and the pass it leaves. With `customer`, the portal's.
  std::pair<std::string, std::string> signInHere(const std::string& account, const std::string& password,
                                                 const std::string& address, bool customer = false,
                                                 const std::string& held = "") {
    newSession();
    Request::Init init;
    if (!held.empty()) init.headers.emplace_back("Cookie", std::string(runtime::kKnownBrowserCookie) + "=" + held);
    init.method = "POST";
    init.path = customer ? "/customerhome/systemfile/login.asp" : "/loginverify.asp";
    if (customer) init.rawQuery = "action=login";
    init.remoteAddr = address;
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.body = testkit::encodeFields({{customer ? "username" : "UserName", account}, {"password", password}});
    const testkit::Reply r = send(std::move(init));
    std::string pass;
    for (const Cookie& c : r.cookies)
      if (iequals(c.name, runtime::kKnownBrowserCookie)) pass = c.value;
    newSession();
    return {r.location.value_or(""), pass};
  }
  // The network of the address has no history of right staff sign-ins:
  // the floods from where a colleague proved his password are judged as
  // any network's (one with a history goes first: NetworkTurns).
  void forgetHistory(const std::string& address) {
    shared().remove("LoginFailures.history " + runtime::signInNetwork(address));
  }
  // The account has added itself to the histories of as many networks
  // today as it may, at addresses of its own, on this host and on the
  // second if there is one (on the embedded engine each keeps its own):
  // its right sign-ins at other networks today give them none, and those
  // who belong leave a flooded network as the flood found it.
  void addedToItsNetworksToday(const std::string& account, const std::string& password) {
    for (int i = 1; i <= runtime::kHistoryNetworksADay; ++i) {
      const std::string post = signInPost("10.98." + std::to_string(i) + ".1", account, password);
      ASSERT_EQ(testkit::exchange(port(), post).header("Location"), "main.asp");
      if (otherHost_) ASSERT_EQ(testkit::exchange(otherPort(), post).header("Location"), "main.asp");
    }
  }
  LoopbackReply page(const std::string& path, const std::string& cookie) {
    return testkit::exchange(port(), "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " +
                                         cookie + "\r\n\r\n");
  }

  runtime::Dispatcher pages_{env_, testkit::allPages()};
  http::SessionStore store_;
  std::optional<http::HttpHost> host_;
  std::unique_ptr<runtime::Environment> other_;
  std::optional<runtime::Dispatcher> otherPages_;
  http::SessionStore otherStore_;
  std::optional<http::HttpHost> otherHost_;
  testkit::HeldHelpers helpers_;
  std::vector<std::thread> ownHashes_;
};

std::vector<std::string> numbered(const std::string& before, const std::string& after, int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back(before + std::to_string(i) + after);
  return out;
}

// `n` addresses of the /16 `before` ("10.6."), a hundred to each /24.
std::vector<std::string> spread(const std::string& before, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(before + std::to_string(i / 100) + "." + std::to_string(i % 100 + 1));
  return out;
}

// One who belongs: who sent it, the turn its hash takes at the gate (its
// share ahead, or its network in turn), and how many of the crowd's
// hashes may be given a helper before its own; `from`: the network its
// hash comes from, where the crowd takes turns in the same share.
struct Belongs {
  std::string who, turn;
  std::size_t bound;
  std::string from = {};
  std::string location = "main.asp";
};

// A turn the gate gave: the share ("@" its network) or the network.
std::string shareOf(const std::string& turn) { return turn.substr(0, turn.rfind('@')); }
std::string networkOf(const std::string& turn) {
  const auto at = turn.rfind('@');
  return at == std::string::npos ? turn : turn.substr(at + 1);
}
bool isTurnOf(const std::string& turn, const Belongs& b) {
  return shareOf(turn) == b.turn && (b.from.empty() || networkOf(turn) == b.from);
}

// Each of those who belong got in, its hash given a helper behind at most
// its bound of the crowd's (every turn the gate gave since the reset before
// the crowd came, but those who belong and passwords being set).
void expectEachInWithin(const std::vector<Arrivals::Arrival>& all, const std::vector<Belongs>& belong) {
  const std::vector<std::string> turns = runtime::passwordHashTurns();
  for (const Belongs& b : belong) {
    SCOPED_TRACE(b.who);
    const auto answer = std::find_if(all.begin(), all.end(), [&](const Arrivals::Arrival& a) { return a.who == b.who; });
    ASSERT_NE(answer, all.end()) << "no answer";
    EXPECT_THAT(answer->location, HasSubstr(b.location));
    const auto own = std::find_if(turns.begin(), turns.end(), [&](const std::string& t) { return isTurnOf(t, b); });
    ASSERT_NE(own, turns.end()) << "no hash";
    const auto crowd = std::count_if(turns.begin(), own, [&](const std::string& t) {
      return !t.empty() && std::none_of(belong.begin(), belong.end(), [&](const Belongs& x) { return isTurnOf(t, x); });
    });
    EXPECT_LE(static_cast<std::size_t>(crowd), b.bound) << ::testing::PrintToString(std::vector<std::string>(turns.begin(), own + 1));
  }
}

// The turns of those who belong: zhang's pass and wang's proven address
// go ahead in their accounts' shares, li's new address in its network.
std::vector<Belongs> theyWhoBelong(std::size_t ahead, std::size_t inTurn) {
  return {{"pass holder", "LoginFailures.ahead zhang", ahead},
          {"proven", "LoginFailures.ahead wang", ahead},
          {"new address", "10.7.0.5", inTurn}};
}

// ---- Fair hashing ----

// Where a flood comes from: several addresses, or several /64s of one
// /48, which one client may be handed whole.
struct FloodCase {
  std::string name;
  std::vector<std::string> addresses;
  std::size_t networks;  // the turns they take
};
void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.name; }

class FairHashing : public Flood, public ::testing::WithParamInterface<FloodCase> {};

// Unknown names at once from the flood's addresses, a name of its own each
// (one name again from one network would be one name's tries), the
// helpers held: past the bound of hashes waiting the rest are told to wait
// at once. Then, the helpers still held: a pass holder at a flooded address, a colleague at
// the flooded address where he proved his password (no pass), a new
// address, and a client that sends and closes. Once the helpers go on, the
// first two are served before the flood, the new address after one hash
// of each network at most, and the closed one costs no hash and no count.
TEST_P(FairHashing, EveryOneWhoBelongsGoesAheadOrTakesHisTurn) {
  const FloodCase& c = GetParam();
  constexpr std::size_t kEach = 12, kWaiting = 40;
  const std::string colleagueAddress = c.addresses[1];
  const std::string pass = signInHere("zhang", "Secret_1", "10.9.0.1").second;
  ASSERT_FALSE(pass.empty());
  ASSERT_NO_FATAL_FAILURE(addedToItsNetworksToday("wang", "Secret_2"));
  ASSERT_EQ(signInHere("wang", "Secret_2", colleagueAddress).first, "main.asp");
  runtime::setPasswordHashesWaiting(kWaiting);
  hold();
  runtime::resetPasswordHashPeak();

  Arrivals arrivals([this] { release(); });
  for (std::size_t i = 0; i < kEach; ++i)
    for (std::size_t a = 0; a < c.addresses.size(); ++a)
      arrivals.send(port(), "flood " + std::to_string(a),
                    signInPost(c.addresses[a], "nobody" + std::to_string(i) + "_" + std::to_string(a), "x"));
  const std::size_t flood = kEach * c.addresses.size();
  // Two sit in the helpers, the bound's worth wait, the rest are told.
  ASSERT_TRUE(eventually([&] {
    return runtime::passwordHashLoad().waiting == static_cast<int>(kWaiting) &&
           arrivals.answered() == flood - kWaiting - kHelpers;
  })) << runtime::passwordHashLoad().waiting << " waiting, " << arrivals.answered() << " answered";
  EXPECT_EQ(arrivals.count("flood", kWaitLater), flood - kWaiting - kHelpers);

  const std::string closedAddress = "10.8.0.9";
  arrivals.send(port(), "pass holder", signInPost(c.addresses[0], "zhang", "Secret_1", pass));
  arrivals.send(port(), "colleague", signInPost(colleagueAddress, "wang", "Secret_2"));
  ASSERT_TRUE(eventually([] { return runtime::passwordHashLoad().waiting == static_cast<int>(kWaiting) + 2; }));
  arrivals.send(port(), "new address", signInPost("10.7.0.5", "li", "Secret_3"));
  // Each takes the place of one of the flood, which is told to wait.
  ASSERT_TRUE(eventually([&] { return arrivals.count("flood", kWaitLater) == flood - kWaiting - kHelpers + 1; }));
  // Judged once its client has gone, or dropped from its turn after.
  sendAndClose(port(), signInPost(closedAddress, "li", "Secret_3"));

  release();
  arrivals.join();

  // The flood's hashes given a helper before each one, the two held
  // included: none before those ahead, one of each network at most before
  // the new address. Neither zhang's pass, which never proved its password
  // there, nor wang, added to his own networks' today, gives a flooded
  // network a history, which would keep its place for a few failures.
  expectEachInWithin(arrivals.all(), {{"pass holder", "LoginFailures.ahead zhang", kHelpers},
                                      {"colleague", "LoginFailures.ahead wang", kHelpers},
                                      {"new address", "10.7.0.5", kHelpers + c.networks}});
  const std::size_t floodTested = arrivals.count("flood", kNoAccount);
  EXPECT_EQ(floodTested + arrivals.count("flood", kWaitLater), flood);
  EXPECT_LE(floodTested, kWaiting - 1 + kHelpers) << "one made room for the new address";
  EXPECT_EQ(runtime::passwordHashLoad().run, static_cast<long long>(floodTested + 3))
      << "the client that went cost no hash";
  EXPECT_EQ(shared().get("LoginFailures.address " + closedAddress), std::nullopt) << "and counted nothing";
  EXPECT_EQ(arrivals.count("flood", kWrongPassword), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Flood, FairHashing,
    ::testing::Values(FloodCase{"Addresses", numbered("10.1.0.", "", 8), 8},
                      FloodCase{"NetworksOfOneSite", numbered("2001:db8:7:", "::1", 8), 1}),
    [](const auto& info) { return info.param.name; });

// ---- Turns under every kind of flood ----

// A flood held in the gate: who sends it, from where, with which pass, and
// the failures its addresses already have (they have kept failing).
struct TurnsCase {
  std::string name;
  enum class Kind { OneAccountTwoPasses, PassHolders, Addresses } kind;
  std::vector<std::string> addresses;
  int each = 1;              // outstanding from each address (or pass holder)
  long long failedBefore = 0;  // each address's failures before the flood
};
void PrintTo(const TurnsCase& c, std::ostream* os) { *os << c.name; }

// The installation: one host, or two on one database with those who
// belong signing in at the second and the flood sent to the first or
// spread over both.
enum class Hosts { One, FloodAtTheOther, FloodAtBoth };

class Turns : public Flood, public ::testing::WithParamInterface<std::tuple<TurnsCase, Hosts>> {};

std::string idOfPass(const std::string& cookie) {
  const auto a = cookie.find('.', 2) + 1;
  return cookie.substr(a, cookie.find('.', a) - a);
}

// With the flood queued and the helpers held, a colleague from a new
// address, one proven at a flooded address, a pass holder and a password
// being set join. Once the helpers go on, each is hashed behind a few of
// the flood at most: the ahead line takes three turns in four, what one
// account holds in flight is bounded over its passes, and the network that
// failed least goes first. Every right password of the flood gets in.
// On two hosts the same holds: the counts are the database's on a server,
// and on the embedded engine each host keeps its own.
TEST_P(Turns, EachWhoBelongsIsHashedWithinAFewTurns) {
  const auto& [c, hosts] = GetParam();
  const std::string office = c.addresses[0];
  const std::string pass = signInHere("zhang", "Secret_1", "10.9.0.1").second;
  ASSERT_FALSE(pass.empty());
  ASSERT_NO_FATAL_FAILURE(addedToItsNetworksToday("wang", "Secret_2"));
  ASSERT_EQ(signInHere("wang", "Secret_2", office).first, "main.asp");
  forgetHistory(office);
  std::vector<runtime::Environment*> rooms{&env_};
  unsigned short theirPort = port();
  if (hosts != Hosts::One) {
    runtime::Environment& other = startOtherHost();
    rooms.push_back(&other);
    theirPort = otherPort();
    ASSERT_NO_FATAL_FAILURE(addedToItsNetworksToday("wang", "Secret_2"));
  }
  const unsigned short floodPorts[] = {port(), hosts == Hosts::FloodAtBoth ? otherPort() : port()};
  // Where a host keeps its own counts, each host flooded has seen the
  // addresses fail, and bounds the tries in flight by itself.
  const bool ownCounts = db().engine() == "sqlite";
  const std::size_t countingHosts = ownCounts && hosts == Hosts::FloodAtBoth ? 2 : 1;
  for (const std::string& a : c.addresses)
    if (c.failedBefore > 0) {
      const std::string failed = std::to_string(c.failedBefore) + " " + clock_.now().iso();
      shared().set("LoginFailures.address " + runtime::signInNetwork(a), failed);
      if (countingHosts == 2) other_->sharedValues.set("LoginFailures.address " + runtime::signInNetwork(a), failed);
    }

  // The flood's requests, and the lines its tries beyond a bound wait in.
  std::vector<std::string> flood;
  std::vector<std::string> lines;
  std::size_t mayWaitAhead = 0;
  // The flood's accounts have hashes of the real cost, so that the order
  // its answers come in is the order they were hashed in.
  const auto floodUser = [&](const std::string& who, const std::string& password) {
    runtime::setPasswordHashCost(runtime::HashCost::Interactive);
    addUser(who, password);
    runtime::setPasswordHashCost(runtime::HashCost::Minimal);
  };
  if (c.kind == TurnsCase::Kind::OneAccountTwoPasses) {
    floodUser("chen", "Secret_9");
    const std::string passes[] = {signInHere("chen", "Secret_9", office).second,
                                  signInHere("chen", "Secret_9", office).second};
    for (int i = 0; i < c.each; ++i) flood.push_back(signInPost(office, "chen", "Secret_9", passes[i % 2]));
    lines = {"LoginFailures.ahead chen", "LoginFailures.browser " + idOfPass(passes[0]),
             "LoginFailures.browser " + idOfPass(passes[1])};
    mayWaitAhead = std::min<std::size_t>(flood.size(), env_.settings.loginFailuresBeforeDelay * countingHosts);
  } else if (c.kind == TurnsCase::Kind::PassHolders) {
    for (std::size_t h = 0; h < c.addresses.size(); ++h) {
      const std::string who = "holder" + std::to_string(h);
      floodUser(who, "Secret_h");
      const std::string own = signInHere(who, "Secret_h", c.addresses[h]).second;
      for (int i = 0; i < c.each; ++i) flood.push_back(signInPost(c.addresses[h], who, "Secret_h", own));
    }
    mayWaitAhead = flood.size();
  } else {
    for (int i = 0; i < c.each; ++i)
      for (const std::string& a : c.addresses) flood.push_back(signInPost(a, "nobody" + std::to_string(i), "x"));
  }
  hold();
  runtime::resetPasswordHashPeak();
  Arrivals arrivals([this] { release(); });
  for (std::size_t i = 0; i < flood.size(); ++i) arrivals.send(floodPorts[i % 2], "flood", flood[i]);
  const auto inLines = [&] {
    std::size_t n = 0;
    for (runtime::Environment* host : rooms)
      for (const std::string& key : lines) n += host->signInWaits.waiting(key);
    return n;
  };
  // Settled: each is answered, waits for a hash, sits in a helper or waits
  // in a line.
  ASSERT_TRUE(eventually([&] {
    return arrivals.answered() + runtime::passwordHashLoad().waiting + kHelpers + inLines() == flood.size();
  })) << arrivals.answered() << " answered, " << runtime::passwordHashLoad().waiting << " waiting";
  const std::size_t aheadBefore = std::min<std::size_t>(mayWaitAhead, runtime::passwordHashLoad().waiting);
  if (c.kind == TurnsCase::Kind::OneAccountTwoPasses) {
    EXPECT_EQ(inLines(), flood.size() - mayWaitAhead) << "the account holds a count's limit in flight over its passes";
    EXPECT_EQ(arrivals.answered(), 0u) << "and those beyond it wait, none refused";
  }

  arrivals.send(theirPort, "pass holder", signInPost(office, "zhang", "Secret_1", pass));
  arrivals.send(theirPort, "proven", signInPost(office, "wang", "Secret_2"));
  arrivals.send(theirPort, "new address", signInPost("10.7.0.5", "li", "Secret_3"));
  std::atomic<bool> set{false};
  std::thread setting([&] {
    try {
      runtime::hashPassword("New_secret1");
      set = true;
    } catch (const runtime::HashNotRun&) {
    }
  });
  ASSERT_TRUE(eventually([&] {
    const auto load = runtime::passwordHashLoad();
    return arrivals.answered() + load.waiting + kHelpers + inLines() == flood.size() + 4;
  })) << arrivals.answered() << " answered, " << runtime::passwordHashLoad().waiting << " waiting";

  release();
  arrivals.join();
  setting.join();
  EXPECT_TRUE(set) << "the password being set was hashed";

  // Ahead: behind the held two and the flood's ahead line at most; in
  // turn: behind the held two and three of that line for each turn in
  // turn before its own (the password being set may take one), and one
  // of each network that failed no more than it, which takes its turns in
  // rotation. On the embedded engine the second host keeps counts of its
  // own: the sign-ins settled there tell the one gate of this process
  // that the office has not failed, and it takes a turn alike.
  const std::size_t alike = c.kind == TurnsCase::Kind::Addresses && c.failedBefore == 0 ? c.addresses.size() : 0;
  const std::size_t toldElsewhere = ownCounts && hosts == Hosts::FloodAtTheOther && c.failedBefore > 0 ? 1 : 0;
  expectEachInWithin(arrivals.all(), theyWhoBelong(kHelpers + aheadBefore, kHelpers + std::min<std::size_t>(aheadBefore, 6) +
                                                                               alike + toldElsewhere));
  if (c.kind != TurnsCase::Kind::Addresses) {
    EXPECT_EQ(arrivals.count("flood", "main.asp"), flood.size()) << "every right password of the flood got in";
  } else {
    EXPECT_EQ(arrivals.count("flood", kNoAccount) + arrivals.count("flood", kWaitLater), flood.size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flood, Turns,
    ::testing::Combine(::testing::Values(
        TurnsCase{"OneAccountTwoPassesTenAtOnce", TurnsCase::Kind::OneAccountTwoPasses, {"10.5.0.1"}, 10},
        TurnsCase{"EightPassHolders", TurnsCase::Kind::PassHolders, numbered("10.5.1.", "", 8), 1},
        TurnsCase{"ThreeHundredAddressesOneEach", TurnsCase::Kind::Addresses, spread("10.6.", 300),
                  1, 3},
        TurnsCase{"IPv6NetworksBehindTheBalancer", TurnsCase::Kind::Addresses, numbered("2001:db8:", "::1", 250), 1,
                  3},
        TurnsCase{"FortyAddressesFifteenEach", TurnsCase::Kind::Addresses, numbered("10.5.3.", "", 40), 15}),
                       ::testing::Values(Hosts::One, Hosts::FloodAtTheOther, Hosts::FloodAtBoth)),
    [](const auto& info) {
      const Hosts hosts = std::get<1>(info.param);
      return std::get<0>(info.param).name + (hosts == Hosts::One              ? ""
                                             : hosts == Hosts::FloodAtTheOther ? "_FloodAtTheOtherHost"
                                                                               : "_FloodAtBothHosts");
    });

// ---- Shares of the hash turns ----

// A crowd beside those who belong, in the gate: one account proven at
// many addresses sending several right passwords from each, the same as a
// portal customer, many fresh customers each proven at a few addresses, a
// valid account from many /64s of one /48, networks that failed before
// sending from a fresh /64 each try, fresh addresses that each had one
// answer, and an office of new colleagues behind one address beside such
// a crowd.
struct ShareCase {
  std::string name;
  enum class Kind { OneAccount, OneCustomer, FreshCustomers, OneSite, FailingNetworks, FreshAddresses, Office } kind;
  int many;      // addresses, accounts, /64s or networks
  int each = 1;  // sent at once from each
};
void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.name; }

// Customers of the portal, and staff whose hashes take the real time.
class WithCustomers : public Flood {
 protected:
  // Its hash takes the real time; one made for each password serves all
  // the customers that have it.
  void addCustomer(const std::string& account, const std::string& password) {
    std::string& stored = hashes_[password];
    if (stored.empty()) {
      runtime::setPasswordHashCost(runtime::HashCost::Interactive);
      stored = runtime::hashPassword(password);
      runtime::setPasswordHashCost(runtime::HashCost::Minimal);
    }
    exec("INSERT INTO ZQ_Customer (UserName, TureName, UserPassWord, EmailAddress, AccountState)"
         " VALUES (?, '客户', ?, 'k@lumora.cn', '1')",
         {account, stored});
  }
  // A flood account whose hashes take the real time, so that the order of
  // its answers is the order it was hashed in.
  void addSlowUser(const std::string& account, const std::string& password) {
    runtime::setPasswordHashCost(runtime::HashCost::Interactive);
    addUser(account, password);
    runtime::setPasswordHashCost(runtime::HashCost::Minimal);
  }
  // A request of one who belongs, and who sent it.
  struct Sent {
    std::string who, request;
  };
  // The answers the sender got, or those that sent him to `location`.
  static int answersOf(Arrivals& arrivals, const std::string& who, const std::string& location = "") {
    const std::vector<Arrivals::Arrival> all = arrivals.all();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const Arrivals::Arrival& a) {
      return a.who == who && (location.empty() || a.location == location);
    }));
  }
  // Those who belong, told to wait, try again: three tries in all, each
  // once every one of them has his answer, the crowd (`crowd` sent) all
  // theirs, and the gate has room.
  void triesThrice(Arrivals& arrivals, const std::vector<Sent>& belong, std::size_t crowd = 0) {
    const std::size_t bound = runtime::passwordHashesWaiting();
    std::map<std::string, int> tries;
    for (const Sent& b : belong) tries[b.who] = 1;
    for (int again = 0; again < 2; ++again) {
      ASSERT_TRUE(eventually([&] {
        return std::all_of(belong.begin(), belong.end(),
                           [&](const Sent& b) { return answersOf(arrivals, b.who) == tries[b.who]; });
      }));
      ASSERT_TRUE(eventually([&] { return answersOf(arrivals, "crowd") == static_cast<int>(crowd); }));
      ASSERT_TRUE(eventually([&] { return runtime::passwordHashLoad().waiting < static_cast<int>(bound); }));
      for (const Sent& b : belong) {
        if (answersOf(arrivals, b.who, "main.asp") > 0) continue;
        ++tries[b.who];
        arrivals.send(port(), b.who, b.request);
      }
    }
  }

 private:
  std::map<std::string, std::string> hashes_;
};

class Shares : public WithCustomers, public ::testing::WithParamInterface<ShareCase> {};

std::string customerPost(const std::string& address, const std::string& name, const std::string& password) {
  const std::string body = testkit::encodeFields({{"username", name}, {"password", password}});
  return "POST /customerhome/systemfile/login.asp?action=login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
         "X-Real-IP: " + address + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// With the crowd queued and the helpers held, a pass holder and a
// colleague proven at the crowd's first address and a colleague at a new
// address join. What one account (or all customers together) holds ahead
// is a count's limit, its others waiting their turn at that count; the
// ahead line serves one of each share after another, and the network that
// failed least goes first. Once the helpers go on, the pass holder and
// the proven colleague are hashed behind one of the crowd's share at most,
// the new address behind three of the ahead line, each let in.
TEST_P(Shares, WhoBelongsIsHashedWithinItsTurnBesideTheCrowd) {
  const ShareCase& c = GetParam();
  const int limit = env_.settings.loginFailuresBeforeDelay;
  std::vector<std::string> flood, lines;
  std::size_t held = static_cast<std::size_t>(limit);  // the crowd's tries ahead in flight
  std::string office;
  std::size_t crowdShares = 0;  // shares of the crowd's in the ahead line
  const auto failedBefore = [&](const std::string& address, long long failed) {
    shared().set("LoginFailures.address " + runtime::signInNetwork(address),
                 std::to_string(failed) + " " + clock_.now().iso());
  };
  switch (c.kind) {
    case ShareCase::Kind::OneAccount: {
      addSlowUser("chen", "Secret_9");
      const std::vector<std::string> at = spread("10.20.", c.many);
      for (const std::string& a : at) ASSERT_EQ(signInHere("chen", "Secret_9", a).first, "main.asp");
      for (int i = 0; i < c.each; ++i)
        for (const std::string& a : at) flood.push_back(signInPost(a, "chen", "Secret_9"));
      office = at[0];
      lines = {"LoginFailures.ahead chen"};
      crowdShares = 1;
      break;
    }
    case ShareCase::Kind::OneCustomer:
    case ShareCase::Kind::FreshCustomers: {
      const bool one = c.kind == ShareCase::Kind::OneCustomer;
      const int accounts = one ? 1 : c.many;
      for (int k = 0; k < accounts; ++k) {
        const std::string who = "kehu" + std::to_string(k);
        addCustomer(who, "Kehu_1");
        const std::vector<std::string> at =
            one ? spread("10.21.", c.many)
                : std::vector<std::string>{"10.22." + std::to_string(k) + ".1", "10.22." + std::to_string(k) + ".2"};
        for (const std::string& a : at) ASSERT_THAT(signInHere(who, "Kehu_1", a, true).first, HasSubstr("MessageBoxURL.asp"));
        for (int i = 0; i < c.each; ++i)
          for (const std::string& a : at) flood.push_back(customerPost(a, who, "Kehu_1"));
        if (office.empty()) office = at[0];
      }
      // One customer holds his account's part of the customers' share,
      // its others waiting their turn at its count.
      if (one) {
        held = static_cast<std::size_t>((limit + 3) / 4);
        lines = {"LoginFailures.customer.ahead account kehu0"};
      }
      crowdShares = 1;
      break;
    }
    case ShareCase::Kind::OneSite: {
      addSlowUser("chen", "Secret_9");
      ASSERT_EQ(signInHere("chen", "Secret_9", "2001:db8:20:1::1").first, "main.asp");
      for (int i = 1; i <= c.many; ++i) flood.push_back(signInPost("2001:db8:20:" + std::to_string(i) + "::7", "chen", "Secret_9"));
      office = "2001:db8:20:ffff::1";
      // One address to its counts: the account's tries there wait at its
      // count of the address first.
      lines = {"LoginFailures.ahead chen", "LoginFailures.pair 2001:db8:20::/48 chen"};
      crowdShares = 1;
      break;
    }
    case ShareCase::Kind::FailingNetworks:
    case ShareCase::Kind::Office:
      for (int n = 1; n <= (c.kind == ShareCase::Kind::Office ? 250 : c.many); ++n) {
        const std::string network = "2001:db8:" + std::to_string(n) + ":";
        failedBefore(network + "1::1", 3);
        flood.push_back(signInPost(network + "2::1", "nobody" + std::to_string(n), "x"));
      }
      office = "2001:db8:1:3::1";
      if (c.kind == ShareCase::Kind::Office) {
        // The crowd first, then the office: its colleagues sign in there
        // for the first time.
        office = "10.40.0.1";
        for (int i = 0; i < c.many; ++i) {
          addUser("staff" + std::to_string(i), "Secret_s");
          flood.push_back(signInPost(office, "staff" + std::to_string(i), "Secret_s"));
        }
        // Their hashes take the real time too, one made for all.
        runtime::setPasswordHashCost(runtime::HashCost::Interactive);
        exec("UPDATE ZQ_UserInfor SET UserPassWord = ? WHERE UserName LIKE 'staff%'", {runtime::hashPassword("Secret_s")});
        runtime::setPasswordHashCost(runtime::HashCost::Minimal);
        lines = {"LoginFailures.address " + office};
      }
      break;
    case ShareCase::Kind::FreshAddresses:
      for (const std::string& a : spread("10.30.", c.many)) {
        failedBefore(a, 1);
        flood.push_back(signInPost(a, "nobody" + a, "x"));
      }
      office = "10.30.0.1";
      break;
  }
  const std::string pass = signInHere("zhang", "Secret_1", "10.9.0.1").second;
  ASSERT_FALSE(pass.empty());
  ASSERT_NO_FATAL_FAILURE(addedToItsNetworksToday("wang", "Secret_2"));
  ASSERT_EQ(signInHere("wang", "Secret_2", office).first, "main.asp");
  forgetHistory(office);

  hold();
  runtime::resetPasswordHashPeak();
  Arrivals arrivals([this] { release(); });
  for (const std::string& request : flood) arrivals.send(port(), "crowd", request);
  const auto inLines = [&] { return env_.signInWaits.waitingInAll(); };
  // Settled: each is answered, waits for a hash, sits in a helper or waits
  // in a line.
  ASSERT_TRUE(eventually([&] {
    return arrivals.answered() + runtime::passwordHashLoad().waiting + kHelpers + inLines() == flood.size();
  })) << arrivals.answered() << " answered, " << runtime::passwordHashLoad().waiting << " waiting, " << inLines()
      << " in line";
  const std::size_t crowdWaiting = runtime::passwordHashLoad().waiting;
  if (crowdShares > 0) {
    EXPECT_EQ(crowdWaiting + kHelpers, held) << "one share's limit in flight over all its addresses and accounts";
    std::size_t inItsLines = 0;
    for (const std::string& key : lines) inItsLines += env_.signInWaits.waiting(key);
    if (!lines.empty()) {
      EXPECT_EQ(inItsLines, std::min<std::size_t>(flood.size() - held,
                                                 held * static_cast<std::size_t>(env_.settings.loginWaitersPerLimit)))
          << "the others wait their turn at its count";
    }
  }

  arrivals.send(port(), "pass holder", signInPost(office, "zhang", "Secret_1", pass));
  arrivals.send(port(), "proven", signInPost(office, "wang", "Secret_2"));
  arrivals.send(port(), "new address", signInPost("10.7.0.5", "li", "Secret_3"));
  ASSERT_TRUE(eventually([&] {
    return arrivals.answered() + runtime::passwordHashLoad().waiting + kHelpers + inLines() == flood.size() + 3;
  })) << arrivals.answered() << " answered, " << runtime::passwordHashLoad().waiting << " waiting";

  release();
  arrivals.join();

  // Ahead: behind the two held and one of the crowd's share; in turn:
  // behind those and three of the ahead line; an office, once it has a
  // history of right sign-ins, all before it.
  const std::size_t aheadWaiting = crowdShares > 0 ? crowdWaiting : 0;
  const std::size_t ofTheOffice = c.kind == ShareCase::Kind::Office ? static_cast<std::size_t>(c.many) : 0;
  expectEachInWithin(arrivals.all(),
                     theyWhoBelong(kHelpers + crowdShares, kHelpers + std::min<std::size_t>(aheadWaiting, 3) + ofTheOffice));
  if (c.kind == ShareCase::Kind::Office) {
    EXPECT_EQ(arrivals.count("crowd", "main.asp"), static_cast<std::size_t>(c.many)) << "the office all signed in";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flood, Shares,
    ::testing::Values(ShareCase{"OneAccountProvenAt25Addresses", ShareCase::Kind::OneAccount, 25, 5},
                      ShareCase{"OneAccountProvenAt60Addresses", ShareCase::Kind::OneAccount, 60, 5},
                      ShareCase{"OneAccountProvenAt150Addresses", ShareCase::Kind::OneAccount, 150, 5},
                      ShareCase{"OneCustomerProvenAt60Addresses", ShareCase::Kind::OneCustomer, 60, 5},
                      ShareCase{"FiftyFreshCustomersAtTwoAddressesEach", ShareCase::Kind::FreshCustomers, 50, 5},
                      ShareCase{"OneAccountFromAHundredSlash64sOfOneSlash48", ShareCase::Kind::OneSite, 100},
                      ShareCase{"TwoHundredFiftyFailingSlash48s", ShareCase::Kind::FailingNetworks, 250},
                      ShareCase{"AThousandFailingSlash48s", ShareCase::Kind::FailingNetworks, 1000},
                      ShareCase{"AThousandAddressesAnsweredOnce", ShareCase::Kind::FreshAddresses, 1000},
                      ShareCase{"AnOfficeOfTwoHundredBesideACrowd", ShareCase::Kind::Office, 200}),
    [](const auto& info) { return info.param.name; });

// ---- Networks at the customers' share and in turn ----

// A crowd beside one who belongs: one customer with four passes keeping
// ten sign-ins outstanding with each from one address, fifty customers
// proven over one /48 keeping two each, three hundred or a thousand IPv4
// networks with an unknown name each, a thousand /48s that failed before
// on a fresh /64, and networks where one account signed in right with its
// pass before each sent an unknown name: as many as it adds itself to in
// a day, one more, three hundred (it had proved its password at each
// before, so only what one account adds itself to bounds them); and that
// account's pass signing in from each of three hundred networks beside an
// unknown name from each, its sign-ins ahead, one share.
struct NetworkCrowd {
  std::string name;
  enum class Kind {
    OneCustomerWithPasses,
    FiftyCustomersOneNetwork,
    IPv4Networks,
    FailingSlash48s,
    OnePass,
    OnePassAhead
  } kind;
  int many = 0;  // networks
};
void PrintTo(const NetworkCrowd& c, std::ostream* os) { *os << c.name; }

std::vector<NetworkCrowd> networkCrowds() {
  std::vector<NetworkCrowd> out = {
      {"OneCustomerWithFourPassesAtOneAddress", NetworkCrowd::Kind::OneCustomerWithPasses},
      {"FiftyCustomersOverOneNetwork", NetworkCrowd::Kind::FiftyCustomersOneNetwork},
      {"ThreeHundredIPv4NetworksWithAnUnknownName", NetworkCrowd::Kind::IPv4Networks, 300},
      {"AThousandIPv4NetworksWithAnUnknownName", NetworkCrowd::Kind::IPv4Networks, 1000},
      {"AThousandFailingSlash48sOnFreshSlash64s", NetworkCrowd::Kind::FailingSlash48s, 1000}};
  for (const int many : {runtime::kHistoryNetworksADay, runtime::kHistoryNetworksADay + 1, 300})
    out.push_back({"OnePassRightAt" + std::to_string(many) + "NetworksBeforeAnUnknownNameEach",
                   NetworkCrowd::Kind::OnePass, many});
  out.push_back({"OnePassAheadFrom300NetworksBesideAnUnknownNameEach", NetworkCrowd::Kind::OnePassAhead, 300});
  return out;
}

// One who belongs: a customer back at his proven address, one with a
// pass, two hundred colleagues at an office address where none has signed
// in (the first morning), a colleague at a new address, a staff pass
// holder; and two hundred colleagues not proven at an office where three
// others signed in right (its history), after some failures there, the
// colleagues' typos or unknown names.
constexpr int kOfficeHistory = 3;
struct Newcomer {
  enum class Kind { ReturningCustomer, CustomerWithAPass, Office, NewAddress, PassHolder, OfficeWithAHistory } kind;
  enum class Failures { Typos, UnknownNames } by = Failures::Typos;
  int failures = 0;
};

std::string nameOf(const Newcomer& n) {
  switch (n.kind) {
    case Newcomer::Kind::ReturningCustomer: return "ReturningCustomerAtHisProvenAddress";
    case Newcomer::Kind::CustomerWithAPass: return "CustomerWithAPass";
    case Newcomer::Kind::Office: return "TwoHundredColleaguesAtAnUnprovenOfficeAddress";
    case Newcomer::Kind::NewAddress: return "ColleagueAtANewAddress";
    case Newcomer::Kind::PassHolder: return "PassHolder";
    case Newcomer::Kind::OfficeWithAHistory:
      return "TwoHundredColleaguesAtAnOfficeWithAHistoryAfter" + std::to_string(n.failures) +
             (n.by == Newcomer::Failures::Typos ? "Typos" : "UnknownNames");
  }
  return "";
}

// The office's failures around what its history allows: none, about the
// floor (the failures that make a network without a history keep
// failing), its history plus the floor, and one more, a majority.
std::vector<Newcomer> newcomers() {
  using K = Newcomer::Kind;
  std::vector<Newcomer> out = {{K::ReturningCustomer}, {K::CustomerWithAPass}, {K::Office}, {K::NewAddress},
                               {K::PassHolder},        {K::OfficeWithAHistory}};
  const int floor = runtime::Settings{}.loginFailuresBeforeDelay;
  for (const auto by : {Newcomer::Failures::Typos, Newcomer::Failures::UnknownNames})
    for (const int failures : {floor - 1, floor, floor + 1, kOfficeHistory + floor, kOfficeHistory + floor + 1})
      out.push_back({K::OfficeWithAHistory, by, failures});
  return out;
}

class NetworkTurns : public WithCustomers, public ::testing::WithParamInterface<std::tuple<NetworkCrowd, Newcomer>> {};

std::string withPass(std::string request, const std::string& pass) {
  const auto at = request.find("\r\nContent-Type:");
  return request.insert(at, "\r\nCookie: " + std::string(runtime::kKnownBrowserCookie) + "=" + pass);
}

// A turn the gate gave to a network in turn, not to a share ahead.
bool inTurn(const std::string& turn) { return !turn.empty() && turn.find('@') == std::string::npos; }

// The crowd queued with the helpers held (on hashes of the test's own):
// what it holds is its part of the customers' share (an account's, a
// network's), or the gate's bound in turn. Then who belongs joins; those
// told to wait try again, three tries in all, each once the gate has room.
// Once the helpers go on, each gets in, its hash given a helper behind no
// more of the crowd's than its turns: in the customers' share, the parts
// the crowd holds; in turn, the networks waiting before it, and for an
// office with a history only the ahead line's turns and the networks with
// a history too, of which one account gives no more than it adds itself
// to in a day. An office whose failures pass its history and the floor
// goes behind every network in turn instead, taking none of their places.
TEST_P(NetworkTurns, EachWhoBelongsIsInWithinItsTurns) {
  const auto& [crowd, newcomer] = GetParam();
  const int limit = env_.settings.loginFailuresBeforeDelay;
  const std::size_t bound = runtime::passwordHashesWaiting();
  const std::string welcome = urlEncode("登录成功");
  std::vector<std::string> flood;
  std::size_t held = 0;         // the crowd's hashes in flight
  std::size_t aheadInTurn = 0;  // the crowd's networks in turn placed as an office with a history
  bool crowdAhead = false;      // the crowd waits in the ahead line
  std::size_t aheadToo = 0;     // of a crowd in turn, its sign-ins ahead besides (at the gate or in their lines)
  switch (crowd.kind) {
    case NetworkCrowd::Kind::OneCustomerWithPasses: {
      addCustomer("kehu", "Kehu_1");
      for (int p = 0; p < 4; ++p) {
        const std::string pass = signInHere("kehu", "Kehu_1", "10.21.0.1", true).second;
        ASSERT_FALSE(pass.empty());
        for (int i = 0; i < 10; ++i) flood.push_back(withPass(customerPost("10.21.0.1", "kehu", "Kehu_1"), pass));
      }
      held = static_cast<std::size_t>((limit + 3) / 4);  // his account's part
      crowdAhead = true;
      break;
    }
    case NetworkCrowd::Kind::FiftyCustomersOneNetwork:
      for (int k = 0; k < 50; ++k) {
        const std::string who = "kehu" + std::to_string(k), at = "2001:db8:22:" + std::to_string(k) + "::1";
        addCustomer(who, "Kehu_1");
        ASSERT_THAT(signInHere(who, "Kehu_1", at, true).first, HasSubstr(welcome));
        for (int i = 0; i < 2; ++i) flood.push_back(customerPost(at, who, "Kehu_1"));
      }
      held = static_cast<std::size_t>((limit + 1) / 2);  // the network's part
      crowdAhead = true;
      break;
    case NetworkCrowd::Kind::IPv4Networks:
      for (const std::string& a : spread("10.30.", crowd.many)) flood.push_back(signInPost(a, "nobody" + a, "x"));
      held = std::min(flood.size(), bound);
      break;
    case NetworkCrowd::Kind::FailingSlash48s:
      for (int n = 1; n <= crowd.many; ++n) {
        const std::string network = "2001:db8:" + std::to_string(n) + ":";
        shared().set("LoginFailures.address " + runtime::signInNetwork(network + "1::1"), "3 " + clock_.now().iso());
        flood.push_back(signInPost(network + "2::1", "nobody" + std::to_string(n), "x"));
      }
      held = std::min(flood.size(), bound);
      break;
    case NetworkCrowd::Kind::OnePass: {
      // chen proved his password at each network on a day whose history
      // has faded since (his proofs stand), then signs in right there with
      // his pass today, each before an unknown name from there.
      addUser("chen", "Secret_9");
      const std::vector<std::string> at = spread("10.31.", crowd.many);
      std::string pass;
      for (const std::string& a : at) {
        const auto [location, left] = signInHere("chen", "Secret_9", a);
        ASSERT_EQ(location, "main.asp");
        if (pass.empty()) pass = left;
      }
      ASSERT_FALSE(pass.empty());
      clock_.advanceSeconds((runtime::kStandingDays + 1) * 86400LL);
      for (const std::string& a : at) {
        ASSERT_EQ(signInHere("chen", "Secret_9", a, false, pass).first, "main.asp");
        flood.push_back(signInPost(a, "nobody" + a, "x"));
      }
      held = std::min(flood.size(), bound);
      aheadInTurn = std::min<std::size_t>(flood.size(), runtime::kHistoryNetworksADay);
      break;
    }
    case NetworkCrowd::Kind::OnePassAhead: {
      // chen's one pass, proved nowhere but where he got it, so that it
      // gives no network a history: what it holds ahead is his share's
      // limit, the rest waiting at its count or told to; the unknown names
      // wait in turn up to the gate's bound.
      addUser("chen", "Secret_9");
      const std::string pass = signInHere("chen", "Secret_9", "10.32.0.1").second;
      ASSERT_FALSE(pass.empty());
      for (const std::string& a : spread("10.31.", crowd.many)) {
        flood.push_back(signInPost(a, "chen", "Secret_9", pass));
        flood.push_back(signInPost(a, "nobody" + a, "x"));
      }
      held = std::min<std::size_t>(crowd.many, bound) + static_cast<std::size_t>(limit);
      crowdAhead = true;
      aheadToo = static_cast<std::size_t>(limit) * (1 + static_cast<std::size_t>(env_.settings.loginWaitersPerLimit));
      break;
    }
  }
  // Who belongs, each with what he sends, and where his hash comes from.
  struct Sent {
    std::string who, request;
  };
  std::vector<Sent> belong;
  Belongs turn{};
  // An office that keeps its place, or one that has lost it by failing.
  bool keepsPlace = true;
  const std::size_t aheadBound = static_cast<std::size_t>(limit);
  const std::string office = "10.40.0.1";
  switch (newcomer.kind) {
    case Newcomer::Kind::ReturningCustomer:
      addCustomer("huigu", "Huigu_1");
      ASSERT_THAT(signInHere("huigu", "Huigu_1", "10.50.0.1", true).first, HasSubstr(welcome));
      belong.push_back({"returning", customerPost("10.50.0.1", "huigu", "Huigu_1")});
      turn = {"returning", "LoginFailures.customer.ahead", aheadBound, "10.50.0.1", welcome};
      break;
    case Newcomer::Kind::CustomerWithAPass: {
      addCustomer("kaqi", "Kaqi_1");
      const std::string pass = signInHere("kaqi", "Kaqi_1", "10.51.0.1", true).second;
      ASSERT_FALSE(pass.empty());
      belong.push_back({"with a pass", withPass(customerPost("10.51.0.2", "kaqi", "Kaqi_1"), pass)});
      turn = {"with a pass", "LoginFailures.customer.ahead", aheadBound, "10.51.0.2", welcome};
      break;
    }
    case Newcomer::Kind::Office:
    case Newcomer::Kind::OfficeWithAHistory:
      if (newcomer.kind == Newcomer::Kind::OfficeWithAHistory) {
        for (int k = 0; k < kOfficeHistory; ++k) {
          addUser("hist" + std::to_string(k), "Secret_h");
          ASSERT_EQ(signInHere("hist" + std::to_string(k), "Secret_h", office).first, "main.asp");
        }
        for (int k = 0; k < newcomer.failures; ++k) {
          if (newcomer.by == Newcomer::Failures::Typos) {
            addUser("typist" + std::to_string(k), "Secret_t");
            ASSERT_EQ(signInHere("typist" + std::to_string(k), "Secret_x", office).first, kWrongPassword);
          } else {
            ASSERT_EQ(signInHere("ghost" + std::to_string(k), "x", office).first, kNoAccount);
          }
        }
        keepsPlace = newcomer.failures <= kOfficeHistory + limit;
      }
      for (int i = 0; i < 200; ++i) {
        addUser("staff" + std::to_string(i), "Secret_s");
        belong.push_back({"office " + std::to_string(i), signInPost(office, "staff" + std::to_string(i), "Secret_s")});
      }
      // With a history, only the crowd's networks that have one too go
      // before it, and the ahead line's one turn (the crowd's share takes
      // no second turn before those in turn take one); on the first
      // morning, the networks waiting, once one colleague is in.
      turn = {"office", office,
              newcomer.kind == Newcomer::Kind::Office ? bound + aheadToo : (crowdAhead ? 1 : 0) + aheadInTurn};
      break;
    case Newcomer::Kind::NewAddress:
      belong.push_back({"new address", signInPost("10.7.0.5", "li", "Secret_3")});
      turn = {"new address", "10.7.0.5", bound + aheadToo};
      break;
    case Newcomer::Kind::PassHolder: {
      const std::string pass = signInHere("zhang", "Secret_1", "10.9.0.1").second;
      ASSERT_FALSE(pass.empty());
      belong.push_back({"pass holder", signInPost("10.9.0.2", "zhang", "Secret_1", pass)});
      turn = {"pass holder", "LoginFailures.ahead zhang", aheadBound};
      break;
    }
  }

  ASSERT_NO_FATAL_FAILURE(holdWithOwnHashes());
  Arrivals arrivals([this] { release(); });
  for (const std::string& request : flood) arrivals.send(port(), "crowd", request);
  const auto settled = [&](std::size_t sent) { return allSettled(arrivals, sent); };
  ASSERT_TRUE(settled(flood.size())) << arrivals.answered() << " answered, " << runtime::passwordHashLoad().waiting
                                     << " waiting, " << env_.signInWaits.waitingInAll() << " in line";
  EXPECT_EQ(runtime::passwordHashLoad().waiting, held) << "the crowd holds its part, no more";

  for (const Sent& b : belong) arrivals.send(port(), b.who, b.request);
  ASSERT_TRUE(settled(flood.size() + belong.size()));
  if (!keepsPlace && held == bound) {
    EXPECT_EQ(runtime::passwordHashLoad().waiting, held)
        << "an office that keeps failing takes no place of the crowd's; " << runtime::passwordHashLoad().run
        << " hashed, helpers " << helpers_.states();
  }
  release();
  // Those told to wait try again once the gate has room, three tries in
  // all, while the crowd is still hashed.
  std::map<std::string, int> tries;
  for (const Sent& b : belong) tries[b.who] = 1;
  const auto answersOf = [&](const std::string& who, const std::string& location) {
    const std::vector<Arrivals::Arrival> all = arrivals.all();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const Arrivals::Arrival& a) {
      return a.who == who && a.location.find(location) != std::string::npos;
    }));
  };
  for (int again = 0; keepsPlace && again < 2; ++again) {
    ASSERT_TRUE(eventually([&] {
      return std::all_of(belong.begin(), belong.end(), [&](const Sent& b) { return answersOf(b.who, "") == tries[b.who]; });
    }));
    std::vector<const Sent*> told;
    for (const Sent& b : belong)
      if (answersOf(b.who, turn.location) == 0) told.push_back(&b);
    if (told.empty()) break;
    ASSERT_TRUE(eventually([&] { return runtime::passwordHashLoad().waiting < static_cast<int>(bound); }));
    for (const Sent* b : told) {
      ++tries[b->who];
      arrivals.send(port(), b->who, b->request);
    }
  }
  arrivals.join();
  const std::vector<std::string> turns = runtime::passwordHashTurns();
  const auto own = std::find_if(turns.begin(), turns.end(), [&](const std::string& t) { return isTurnOf(t, turn); });
  if (!keepsPlace) {
    // Behind every network in turn: none of the crowd's is hashed after
    // its first, if it got one.
    EXPECT_TRUE(std::none_of(own, turns.end(), [&](const std::string& t) { return inTurn(t) && t != office; }))
        << ::testing::PrintToString(std::vector<std::string>(own, turns.end()));
    return;
  }
  for (const Sent& b : belong) EXPECT_EQ(answersOf(b.who, turn.location), 1) << b.who << " got in within three tries";

  // Its hash behind no more of the crowd's than its turns.
  ASSERT_NE(own, turns.end()) << "no hash";
  EXPECT_LE(static_cast<std::size_t>(std::count_if(turns.begin(), own, [&](const std::string& t) { return !t.empty(); })),
            turn.bound)
      << ::testing::PrintToString(std::vector<std::string>(turns.begin(), own + 1));
}

INSTANTIATE_TEST_SUITE_P(Flood, NetworkTurns,
                         ::testing::Combine(::testing::ValuesIn(networkCrowds()), ::testing::ValuesIn(newcomers())),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + nameOf(std::get<1>(info.param));
                         });

// ---- A network's standing ----

// How right sign-ins at an office give it a history, and how its failures
// there afterwards take it away: who signed in right (colleagues, one of
// them again and again, customers), on which page, with a pass or past
// what one account adds itself to in a day, how many failures followed,
// and how many days after that it is judged (its colleagues signing in
// right again that day, or none of them).
struct StandingCase {
  std::string name;
  int accounts = 0;  // those who signed in right at the office
  enum class How {
    Password,           // each colleague, on the sign-in page
    OneColleague,       // one colleague, as many times
    Notifier,           // each colleague's notifier, its three pages in turn
    PassNotProvenThere, // with passes made elsewhere
    PassProvenBefore,   // with passes, where each proved his password days before
    PastHisNetworks,    // each after three networks of his own today
    Customers,          // the portal's customers
  } how = How::Password;
  int failures = 0;  // unknown names at the office after those
  bool failuresFirst = false;  // the failures came before the history
  double daysLater = 0;  // after the last of their sign-ins
  bool again = false;  // the same sign in right again that day
  // Where a colleague's hash goes beside two networks never seen, one
  // before and one after it: 0 before both, 1 between (alike), 2 behind both.
  int place = 0;
  // The days after their first sign-in on which they sign in right there
  // again, the clock moved on.
  std::vector<double> signInDays = {};
};
void PrintTo(const StandingCase& c, std::ostream* os) { *os << c.name; }

class Standing : public WithCustomers, public ::testing::WithParamInterface<StandingCase> {};

// A notifier's check of the account at the address over loopback, one of
// its three pages: whether it said the password was right.
bool notifierChecks(unsigned short port, int page, const std::string& address, const std::string& name,
                    const std::string& password) {
  const std::string query = testkit::encodeFields({{"UserName", name}, {"PassWord", password}});
  const std::string head = "Host: 127.0.0.1\r\nConnection: close\r\nX-Real-IP: " + address + "\r\n";
  if (page == 0) {
    return testkit::exchange(port, "GET /CilentConnection.asp?" + query + " HTTP/1.1\r\n" + head + "\r\n").body == "OK";
  }
  if (page == 1) {
    const std::string body = query + "&DisContent=";
    const LoopbackReply r = testkit::exchange(
        port, "POST /CilentMonitor.asp HTTP/1.1\r\n" + head + "Content-Type: application/x-www-form-urlencoded\r\n" +
                  "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return r.status == 200 && r.body.empty();
  }
  return testkit::exchange(port, "GET /ClientLogin.asp?" + query + " HTTP/1.1\r\n" + head + "\r\n").body.find(
             "name=\"token\"") != std::string::npos;
}

// Held at the gate on hashes of the test's own: an unknown name from a
// network never seen, then a colleague who never signed in at the office
// signs in there, then another network never seen. Once the helpers go
// on, the colleague's hash comes before both when the office has a
// history that its failures do not outweigh, between them when it has
// none (a network like any other), behind both when its failures passed
// its history and the floor.
TEST_P(Standing, AnOfficesPlaceIsWhatItsHistoryAndItsFailuresMakeIt) {
  const StandingCase& c = GetParam();
  const std::string office = "10.60.0.1";
  std::vector<std::string> who;
  for (int k = 0; k < c.accounts; ++k) who.push_back("colleague" + std::to_string(k));
  std::map<std::string, std::string> passes;
  for (const std::string& w : who) {
    if (c.how == StandingCase::How::Customers) {
      addCustomer(w, "Kehu_1");
      continue;
    }
    addUser(w, "Secret_c");
    if (c.how == StandingCase::How::PassNotProvenThere) passes[w] = signInHere(w, "Secret_c", "10.61.0.1").second;
    if (c.how == StandingCase::How::PassProvenBefore) passes[w] = signInHere(w, "Secret_c", office).second;
    if (c.how == StandingCase::How::PastHisNetworks) ASSERT_NO_FATAL_FAILURE(addedToItsNetworksToday(w, "Secret_c"));
  }
  // Their history of before has faded; their proofs stand.
  if (c.how == StandingCase::How::PassProvenBefore) clock_.advanceSeconds((runtime::kStandingDays + 1) * 86400LL);
  const auto failAtTheOffice = [&] {
    for (int k = 0; k < c.failures; ++k) ASSERT_EQ(signInHere("ghost" + std::to_string(k), "x", office).first, kNoAccount);
  };
  const auto signInRight = [&] {
    for (std::size_t k = 0; k < who.size(); ++k) {
      const std::string& w = who[k];
      switch (c.how) {
        case StandingCase::How::Customers:
          ASSERT_THAT(signInHere(w, "Kehu_1", office, true).first, HasSubstr(urlEncode("登录成功")));
          break;
        case StandingCase::How::Notifier:
          ASSERT_TRUE(notifierChecks(port(), static_cast<int>(k % 3), office, w, "Secret_c")) << w;
          break;
        case StandingCase::How::OneColleague:
          ASSERT_EQ(signInHere(who[0], "Secret_c", office).first, "main.asp");
          break;
        default:
          ASSERT_EQ(signInHere(w, "Secret_c", office, false, passes.count(w) ? passes[w] : "").first, "main.asp");
      }
    }
  };
  const auto seconds = [](double days) { return static_cast<long long>(days * 86400); };
  if (c.failuresFirst) ASSERT_NO_FATAL_FAILURE(failAtTheOffice());
  ASSERT_NO_FATAL_FAILURE(signInRight());
  if (!c.failuresFirst) ASSERT_NO_FATAL_FAILURE(failAtTheOffice());
  double day = 0;
  for (const double next : c.signInDays) {
    clock_.advanceSeconds(seconds(next) - seconds(day));
    day = next;
    ASSERT_NO_FATAL_FAILURE(signInRight());
  }
  clock_.advanceSeconds(seconds(c.daysLater));
  if (c.again) ASSERT_NO_FATAL_FAILURE(signInRight());

  ASSERT_NO_FATAL_FAILURE(holdWithOwnHashes());
  Arrivals arrivals([this] { release(); });
  const auto joins = [&](const std::string& name, const std::string& request, int waiting) {
    arrivals.send(port(), name, request);
    ASSERT_TRUE(eventually([&] { return runtime::passwordHashLoad().waiting == waiting; })) << name;
  };
  ASSERT_NO_FATAL_FAILURE(joins("before", signInPost("10.62.0.1", "nobody1", "x"), 1));
  ASSERT_NO_FATAL_FAILURE(joins("colleague", signInPost(office, "li", "Secret_3"), 2));
  ASSERT_NO_FATAL_FAILURE(joins("after", signInPost("10.63.0.1", "nobody2", "x"), 3));
  release();
  arrivals.join();
  EXPECT_EQ(arrivals.count("colleague", "main.asp"), 1u);
  const std::vector<std::string> turns = runtime::passwordHashTurns();
  const auto at = [&](const std::string& network) { return std::find(turns.begin(), turns.end(), network) - turns.begin(); };
  const auto own = at(office);
  ASSERT_LT(static_cast<std::size_t>(own), turns.size()) << "no hash";
  EXPECT_EQ((at("10.62.0.1") < own) + (at("10.63.0.1") < own), c.place) << ::testing::PrintToString(turns);
}

// Around what the history allows: the floor is the failures that make a
// network without one keep failing.
std::vector<StandingCase> standingCases() {
  using H = StandingCase::How;
  const int floor = runtime::Settings{}.loginFailuresBeforeDelay, week = runtime::kStandingDays;
  std::vector<double> daily;
  for (int d = 1; d < 10; ++d) daily.push_back(d);
  return {
      {"NoHistoryYet", 0, H::Password, 0, false, 0, false, 1},
      {"GuessesAndNoHistory", 0, H::Password, floor, false, 0, false, 2},
      {"OneColleague", 1, H::Password, 0, false, 0, false, 0},
      {"OneColleagueThenTheFloorAndOne", 1, H::Password, floor + 1, false, 0, false, 0},
      {"OneColleagueThenTheFloorAndTwo", 1, H::Password, floor + 2, false, 0, false, 2},
      {"ThreeColleaguesThenThreeAndTheFloor", 3, H::Password, 3 + floor, false, 0, false, 0},
      {"ThreeColleaguesThenAMajority", 3, H::Password, 3 + floor + 1, false, 0, false, 2},
      {"OneColleagueThreeTimesThenTheFloorAndTwo", 3, H::OneColleague, floor + 2, false, 0, false, 2},
      {"ThreeNotifiersThenThreeAndTheFloor", 3, H::Notifier, 3 + floor, false, 0, false, 0},
      {"ThreeCustomers", 3, H::Customers, 0, false, 0, false, 1},
      {"PassesNeverProvenThere", 3, H::PassNotProvenThere, 0, false, 0, false, 1},
      {"PassesProvenThereBefore", 3, H::PassProvenBefore, 0, false, 0, false, 0},
      {"ColleaguesPastTheirNetworksOfTheDay", 3, H::PastHisNetworks, 0, false, 0, false, 1},
      {"ColleaguesPastTheirNetworksOfTheDayADayLater", 3, H::PastHisNetworks, 0, false, 1, true, 0},
      // A history that begins takes the failures of late before it.
      {"TheFloorAndOneBeforeItsFirstColleague", 1, H::Password, floor + 1, true, 0, false, 0},
      {"TheFloorAndTwoBeforeItsFirstColleague", 1, H::Password, floor + 2, true, 0, false, 2},
      {"AWeekLaterNoOneSignedIn", 3, H::Password, 0, false, week, false, 1},
      // The failures of the week before count for what is left of it.
      {"AMajorityAWeekAndADayLaterColleaguesAgain", 3, H::Password, 3 + floor + 1, false, week + 1, true, 0},
      {"AMajorityAWeekLaterColleaguesAgain", 3, H::Password, 3 + floor + 1, false, week, true, 2},
      {"AMajorityTwoWeeksLaterColleaguesAgain", 3, H::Password, 3 + floor + 1, false, 2 * week, true, 0},
      // A history follows who signs in: each colleague's date is his
      // latest sign-in there, so daily sign-ins never lapse.
      {"DailyForTenDaysThenTheNextMorning", 3, H::Password, 0, false, 0.7, false, 0, daily},
      {"DailyForAWeekThenAWeekFromTheFirstBeforeTheySignIn", 3, H::Password, 0, false, 1.01, false, 0,
       {1, 2, 3, 4, 5, 6}},
      {"DailyForTenDaysThenAWeekLater", 3, H::Password, 0, false, week, false, 1, daily},
      {"OnceThenTheNextMorning", 3, H::Password, 0, false, 0.7, false, 0},
      {"OnceThenAWeekLater", 3, H::Password, 0, false, week, false, 1},
      {"OnceThenAgainAlmostAWeekLaterThenTheNextMorning", 3, H::Password, 0, false, 0.7, false, 0, {6.9}},
      {"AtTheFirstThirdAndAlmostSeventhDayThenPastAWeekFromTheFirst", 3, H::Password, 0, false, 0.13, false, 0,
       {3, 6.9}},
  };
}

INSTANTIATE_TEST_SUITE_P(Flood, Standing, ::testing::ValuesIn(standingCases()),
                         [](const auto& info) { return info.param.name; });

// ---- Senders at an office's address ----

// Failures at the address of an office whose history holds three
// colleagues: who sends them (one client with names that are no one's,
// one with wrong passwords at real accounts, both, or the staff's and the
// portal's reset requests with unknown names), how many (the address's
// limit, one past it, ten times it), and beside what (nothing, or three
// hundred networks with an unknown name each). The address's limit is set
// low, though past what the office's standing allows, so that a row costs
// few hashes of real cost.
constexpr int kSenderAddressLimit = 12;
struct SenderCase {
  enum class Sender { UnknownNames, WrongPasswords, Both, StaffResets, PortalResets } sender;
  int many = 0;
  bool crowd = false;
};
std::string nameOf(const SenderCase& c) {
  const char* const senders[] = {"UnknownNames", "WrongPasswords", "Both", "StaffResets", "PortalResets"};
  return std::string(senders[static_cast<int>(c.sender)]) + std::to_string(c.many) +
         (c.crowd ? "BesideThreeHundredNetworks" : "Alone");
}
void PrintTo(const SenderCase& c, std::ostream* os) { *os << nameOf(c); }

std::vector<SenderCase> senderCases() {
  std::vector<SenderCase> out;
  for (int s = 0; s < 5; ++s)
    for (const int many : {kSenderAddressLimit, kSenderAddressLimit + 1, 10 * kSenderAddressLimit})
      for (const bool crowd : {false, true}) out.push_back({static_cast<SenderCase::Sender>(s), many, crowd});
  return out;
}

class Senders : public WithCustomers, public ::testing::WithParamInterface<SenderCase> {
 protected:
  // A reset request for the name from the address, in this process.
  void askForReset(bool portal, const std::string& name, const std::string& address) {
    newSession();
    Request::Init init;
    init.method = "POST";
    init.path = portal ? "/customerhome/systemfile/LosePassAction.asp" : "/LosePassAction.asp";
    init.remoteAddr = address;
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.body = testkit::encodeFields({{"username", name}, {"Remark", "x"}});
    send(std::move(init));
    newSession();
  }
};

// The sender's failures come first, one after another; then, with the
// helpers held, the crowd, and two hundred colleagues who never signed in
// at the office and one who did sign in there. Those told to wait try
// again, three tries in all, each once the gate has room (beside the
// crowd, once it is answered: the office, failing past its standing, goes
// behind it). Names that are no one's keep no colleague out: each gets in.
// Wrong passwords at accounts past the address's limit pause the
// colleagues new there, untested (no hash of the office's in turn), and
// never the one proven there.
TEST_P(Senders, NoUnknownNameKeepsAColleagueOutAndGuessesPauseOnlyThoseNewThere) {
  const SenderCase& c = GetParam();
  using S = SenderCase::Sender;
  env_.settings.loginAddressFailuresBeforeDelay = kSenderAddressLimit;
  const int limit = env_.settings.loginFailuresBeforeDelay;
  const std::string office = "10.40.0.1";
  for (int k = 0; k < kOfficeHistory; ++k) {
    addUser("hist" + std::to_string(k), "Secret_h");
    ASSERT_EQ(signInHere("hist" + std::to_string(k), "Secret_h", office).first, "main.asp");
  }
  const bool guesses = c.sender == S::WrongPasswords || c.sender == S::Both;
  const bool unknownNames = c.sender != S::WrongPasswords;
  // Below each account's own limit, so that only the address's count
  // stops them.
  const int perAccount = limit - 1;
  if (guesses)
    for (int k = 0; k <= c.many / perAccount; ++k) addUser("typist" + std::to_string(k), "Secret_t");
  for (int i = 0; i < c.many; ++i) {
    const std::string ghost = "ghost" + std::to_string(i);
    if (c.sender == S::UnknownNames || c.sender == S::Both) signInHere(ghost, "x", office);
    if (c.sender == S::StaffResets || c.sender == S::PortalResets)
      askForReset(c.sender == S::PortalResets, ghost, office);
    if (guesses) signInHere("typist" + std::to_string(i / perAccount), "guess", office);
  }
  const std::string unknownKey =
      std::string(c.sender == S::PortalResets ? "LoginFailures.customer." : "LoginFailures.") + "unknown " + office;
  EXPECT_EQ(failures(unknownKey), unknownNames ? kSenderAddressLimit : 0) << "the rest waited, uncounted";
  EXPECT_EQ(failures("LoginFailures.address " + office), guesses ? kSenderAddressLimit : 0);

  const std::size_t bound = runtime::passwordHashesWaiting();
  std::vector<std::string> flood;
  if (c.crowd)
    for (const std::string& a : spread("10.30.", 300)) flood.push_back(signInPost(a, "nobody" + a, "x"));
  std::vector<Sent> belong = {{"proven", signInPost(office, "hist0", "Secret_h")}};
  for (int i = 0; i < 200; ++i) {
    addUser("staff" + std::to_string(i), "Secret_s");
    belong.push_back({"office " + std::to_string(i), signInPost(office, "staff" + std::to_string(i), "Secret_s")});
  }

  ASSERT_NO_FATAL_FAILURE(holdWithOwnHashes());
  Arrivals arrivals([this] { release(); });
  for (const std::string& request : flood) arrivals.send(port(), "crowd", request);
  const auto settled = [&](std::size_t sent) { return allSettled(arrivals, sent); };
  ASSERT_TRUE(settled(flood.size()));
  EXPECT_EQ(runtime::passwordHashLoad().waiting, std::min(flood.size(), bound));
  for (const Sent& b : belong) arrivals.send(port(), b.who, b.request);
  ASSERT_TRUE(settled(flood.size() + belong.size()));
  release();
  ASSERT_NO_FATAL_FAILURE(triesThrice(arrivals, belong, flood.size()));
  arrivals.join();

  const auto answersOf = [&](const std::string& who, const std::string& location) {
    return WithCustomers::answersOf(arrivals, who, location);
  };
  EXPECT_EQ(answersOf("proven", "main.asp"), 1) << "the colleague proven there";
  const std::vector<std::string> turns = runtime::passwordHashTurns();
  const auto own = std::find(turns.begin(), turns.end(), office);
  for (int i = 0; i < 200; ++i) {
    const std::string who = "office " + std::to_string(i);
    if (guesses) {
      EXPECT_EQ(answersOf(who, kWaitLater), 3) << who << " waits for the guesses at accounts";
    } else {
      EXPECT_EQ(answersOf(who, "main.asp"), 1) << who << " got in within three tries";
    }
  }
  if (guesses) EXPECT_EQ(own, turns.end()) << "told to wait untested";
  // Behind every network of the crowd's: none is hashed after its first.
  EXPECT_TRUE(std::none_of(own, turns.end(), [&](const std::string& t) { return inTurn(t) && t != office; }))
      << ::testing::PrintToString(std::vector<std::string>(own, turns.end()));
}

INSTANTIATE_TEST_SUITE_P(Flood, Senders, ::testing::ValuesIn(senderCases()),
                         [](const auto& info) { return nameOf(info.param); });

// ---- One name sent again and again at an office ----

// The pages that take a name, each sent a name that is no one's by a
// client left running at the office: the notifier's three, the sign-in
// and the staff's reset form with a departed colleague's name, the
// portal's sign-in and its reset form with a staff name.
using testkit::NamePage;
void PrintTo(NamePage p, std::ostream* os) { *os << testkit::kNamePages[static_cast<int>(p)]; }

class Repeaters : public WithCustomers, public ::testing::WithParamInterface<NamePage> {
 protected:
  // One request of the repeater's page, in this process.
  void repeatOnce(NamePage page, const std::string& address) {
    newSession();
    send(testkit::namePageRequest(page, testkit::isCustomers(page) ? "zhang" : "departed", "Secret_d", address));
    newSession();
  }
};

// An office whose history is full (sixty-four colleagues signed in there
// this week), where a client has sent a name that is no one's once a
// minute for two and a half hours; then, with the helpers held, three
// hundred networks each with an unknown name, and a hundred colleagues who
// never signed in at the office. The name was one failure, the office
// keeps its place: each colleague gets in within three tries (those told
// to wait try again once the gate has room), its first hash behind none of
// the crowd's.
TEST_P(Repeaters, ANameSentAgainAndAgainCostsTheOfficeNoPlace) {
  const NamePage r = GetParam();
  const std::string office = "10.40.0.1";
  constexpr int kHistoryFull = 64;
  for (int k = 0; k < kHistoryFull; ++k) {
    addUser("hist" + std::to_string(k), "Secret_h");
    ASSERT_EQ(signInHere("hist" + std::to_string(k), "Secret_h", office).first, "main.asp");
  }
  // Its pauses are told at once, the clock moved by the test alone.
  env_.settings.loginWaitSeconds = 0;
  for (int minute = 0; minute < 150; ++minute) {
    repeatOnce(r, office);
    clock_.advanceSeconds(60);
  }
  env_.settings.loginWaitSeconds = 60;
  EXPECT_EQ(failures("LoginFailures.failed " + office), 1) << "one failure in the office's week";

  std::vector<std::string> flood;
  for (const std::string& a : spread("10.30.", 300)) flood.push_back(signInPost(a, "nobody" + a, "x"));
  std::vector<Sent> belong;
  for (int i = 0; i < 100; ++i) {
    addUser("staff" + std::to_string(i), "Secret_s");
    belong.push_back({"office " + std::to_string(i), signInPost(office, "staff" + std::to_string(i), "Secret_s")});
  }
  ASSERT_NO_FATAL_FAILURE(holdWithOwnHashes());
  Arrivals arrivals([this] { release(); });
  for (const std::string& request : flood) arrivals.send(port(), "crowd", request);
  ASSERT_TRUE(allSettled(arrivals, flood.size()));
  for (const Sent& b : belong) arrivals.send(port(), b.who, b.request);
  ASSERT_TRUE(allSettled(arrivals, flood.size() + belong.size()));
  release();
  ASSERT_NO_FATAL_FAILURE(triesThrice(arrivals, belong, flood.size()));
  arrivals.join();
  for (const Sent& b : belong)
    EXPECT_EQ(answersOf(arrivals, b.who, "main.asp"), 1) << b.who << " got in within three tries";
  const std::vector<std::string> turns = runtime::passwordHashTurns();
  const auto own = std::find(turns.begin(), turns.end(), office);
  ASSERT_NE(own, turns.end()) << "no hash";
  EXPECT_EQ(std::count_if(turns.begin(), own, [](const std::string& t) { return !t.empty(); }), 0)
      << ::testing::PrintToString(std::vector<std::string>(turns.begin(), own + 1));
}

INSTANTIATE_TEST_SUITE_P(Flood, Repeaters,
                         ::testing::Values(NamePage::Handshake, NamePage::Launch, NamePage::Monitor, NamePage::SignIn,
                                           NamePage::Portal, NamePage::StaffReset, NamePage::PortalReset),
                         [](const auto& info) { return std::string(testkit::kNamePages[static_cast<int>(info.param)]); });

// A client at the office sends one name that is no one's again as soon as
// it is answered, while a hundred colleagues new there sign in at once:
// the name takes the hashes its own count allows and no more (the clock
// stands still here, so its pause never ends), the office's week holds it
// once, and every colleague gets in.
TEST_F(Flood, OneNameAtFullSpeedBesideTheOffice) {
  const std::string office = "10.40.0.2";
  for (int k = 0; k < 3; ++k) {
    addUser("hist" + std::to_string(k), "Secret_h");
    ASSERT_EQ(signInHere("hist" + std::to_string(k), "Secret_h", office).first, "main.asp");
  }
  for (int i = 0; i < 100; ++i) addUser("staff" + std::to_string(i), "Secret_s");
  runtime::resetPasswordHashPeak();
  std::atomic<bool> stop{false};
  std::atomic<int> tested{0}, told{0};
  std::thread repeater([&] {
    while (!stop) {
      const std::string at = testkit::exchange(port(), signInPost(office, "departed", "x")).header("Location");
      if (at == kNoAccount) ++tested;
      if (at == kWaitLater) ++told;
    }
  });
  Arrivals arrivals([&] {
    stop = true;
    release();
  });
  for (int i = 0; i < 100; ++i) arrivals.send(port(), "office", signInPost(office, "staff" + std::to_string(i), "Secret_s"));
  // The colleagues answered, and the repeater told to wait a hundred times
  // since.
  ASSERT_TRUE(eventually([&] { return arrivals.answered() == 100; }));
  const int before = told;
  ASSERT_TRUE(eventually([&] { return told >= before + 100; }));
  stop = true;
  repeater.join();
  arrivals.join();
  EXPECT_EQ(arrivals.count("office", "main.asp"), 100u);
  EXPECT_EQ(tested, env_.settings.loginFailuresBeforeDelay) << "the hashes its own count allows";
  const std::vector<std::string> turns = runtime::passwordHashTurns();
  EXPECT_EQ(std::count(turns.begin(), turns.end(), office), 100 + tested);
  EXPECT_EQ(failures("LoginFailures.failed " + office), 1) << "the office's week";
  EXPECT_EQ(failures("LoginFailures.unknown " + office), 1);
}

// ---- Passwords being set ----

// A page that sets a password, its post, where the answer says it set
// none, and what it would have stored.
struct PasswordPage {
  std::string name;
  // Who posts: zhang for himself, a visitor, an administrator of the reset
  // queue with wang's request in it, a keeper of the meeting rooms.
  enum class Poster { Zhang, Visitor, ResetAdministrator, RoomKeeper } poster;
  std::string path;
  Fields fields;
  std::string told;    // the page's box, as it begins in the answer
  std::string stored;  // the value the page writes, read back
};
void PrintTo(const PasswordPage& c, std::ostream* os) { *os << c.name; }

class PasswordsBeingSet : public Flood, public ::testing::WithParamInterface<PasswordPage> {};

// A password being set waits for its hash at most the wait bound, as a
// sign-in does: with every helper held past it, each page that sets one
// says so in its own message box, never its success, and stores nothing;
// with a turn, it is set.
TEST_P(PasswordsBeingSet, AHashWithoutATurnInTimeIsToldAndStoresNothing) {
  const PasswordPage& c = GetParam();
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (2, '研发', 0, 1)");
  switch (c.poster) {
    case PasswordPage::Poster::Zhang: signIn("zhang"); break;
    case PasswordPage::Poster::Visitor: break;
    case PasswordPage::Poster::ResetAdministrator:
      exec("INSERT INTO ZQ_LosePassword (ZQID, UserName, UserPassWord, Remark, SourceFrom) VALUES (1, 'wang', '', '电话', 0)");
      signIn("admin", {"CHKHRS01"}, 1);
      break;
    case PasswordPage::Poster::RoomKeeper: signIn("keeper", {"CHKEHY01"}); break;
  }
  const std::string before = scalar(c.stored).toText();
  const std::string zhang = scalar("SELECT UserPassWord FROM ZQ_UserInfor WHERE UserName = 'zhang'").toText();
  hold();
  runtime::resetPasswordHashPeak();
  std::vector<std::thread> held;
  for (int i = 0; i < kHelpers; ++i) held.emplace_back([&] { runtime::verifyPassword("x", zhang); });
  ASSERT_TRUE(eventually([] { return runtime::passwordHashLoad().peak == kHelpers; }));
  runtime::setPasswordHashWait(std::chrono::milliseconds(200));

  const testkit::Reply refused = post(c.path, c.fields);
  const std::string answer = refused.location.value_or("") + refused.body;
  EXPECT_THAT(answer, HasSubstr(c.told)) << answer.substr(0, 400);
  EXPECT_TRUE(answer.find(std::string(runtime::kPasswordNotSetText)) != std::string::npos ||
              answer.find(urlEncode(runtime::kPasswordNotSetText)) != std::string::npos)
      << answer.substr(0, 400);
  EXPECT_THAT(answer, Not(HasSubstr("Error")));
  EXPECT_EQ(scalar(c.stored).toText(), before) << "nothing stored";

  runtime::setPasswordHashWait(runtime::kDefaultPasswordHashWait);
  release();
  for (auto& t : held) t.join();
  post(c.path, c.fields);
  EXPECT_NE(scalar(c.stored).toText(), before) << "with a turn, it is set";
}

INSTANTIATE_TEST_SUITE_P(
    Flood, PasswordsBeingSet,
    ::testing::Values(
        PasswordPage{"OwnInformation", PasswordPage::Poster::Zhang, "/MyInforDo.asp",
                     {{"UserName", "zhang"}, {"TureName", "张"}, {"UserPassWord", "NewPw_1"},
                      {"UserPassWordOK", "NewPw_1"}, {"birthday", ""}, {"Email", ""}},
                     "MessageBoxReturn.asp", "SELECT UserPassWord FROM ZQ_UserInfor WHERE UserName = 'zhang'"},
        PasswordPage{"Registration", PasswordPage::Poster::Visitor, "/NewRegisterDo.asp",
                     {{"UserName", "newbie"}, {"TureName", "新人"}, {"birthday", ""}, {"UserPassWord", "Pw_123"},
                      {"PassWord", "Pw_123"}, {"DepartMentID", "2"}},
                     "MessageBoxReturn.asp", "SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName = 'newbie'"},
        PasswordPage{"AdministratorsReset", PasswordPage::Poster::ResetAdministrator, "/PeopLosePasswordReset.asp", {{"ZQID", "1"}, {"Reset", "重置密码"}}, "用户账号：wang",
                     "SELECT UserPassWord FROM ZQ_UserInfor WHERE UserName = 'wang'"},
        PasswordPage{"MeetingRoom", PasswordPage::Poster::RoomKeeper, "/ChatMeeting/OA_RoomList.asp",
                     {{"status", "save"}, {"txt_OAID", ""}, {"txt_Name", "室"}, {"txt_Subject", "议题"},
                      {"txt_PassWord", "Room_1"}},
                     "alert(\"", "SELECT COUNT(*) FROM OA_ChatRoom"}),
    [](const auto& info) { return info.param.name; });

// ---- Clients that close ----

// A client that closes its sending side once it has sent, and still reads,
// gets its answer, right or wrong, also while it waits its turn at the
// hashes (where the gate looks at its client as its turn comes); its
// failure counts as any other. An HTTP/1.0 client, which may be sent no
// interim answer to tell whether it still reads, is answered as one that
// does.
TEST_F(Flood, AClientThatHalfClosesAndStillReadsGetsItsAnswer) {
  int n = 0;
  for (const std::string version : {"HTTP/1.1", "HTTP/1.0"}) {
    SCOPED_TRACE(version);
    const std::string address = "10.8.1." + std::to_string(++n);
    EXPECT_EQ(sendHalfClosed(port(), signInPost(address, "zhang", "Secret_1", "", version)), "main.asp");
    EXPECT_EQ(sendHalfClosed(port(), signInPost(address, "zhang", "guess", "", version)), kWrongPassword);
    EXPECT_EQ(failures("LoginFailures.pair " + address + " zhang"), 1);
    hold();
    runtime::resetPasswordHashPeak();
    std::string held;
    std::thread waiting(
        [&] { held = sendHalfClosed(port(), signInPost("10.8.2." + std::to_string(n), "wang", "Secret_2", "", version)); });
    ASSERT_TRUE(eventually([] { return runtime::passwordHashLoad().waiting == 1 || runtime::passwordHashLoad().peak > 0; }));
    release();
    waiting.join();
    EXPECT_EQ(held, "main.asp");
  }
}

// ---- What a burst costs the database server ----

// The transactions the server has counted for this test's database, once
// every other connection has ended and so reported them: the count stands
// but for the two of each look.
long long serverTransactions(db::Connection& c) {
  db::releaseIdleHandles();
  long long last = -1;
  for (int i = 0; i < 60; ++i) {
    c.execute("SELECT pg_stat_clear_snapshot()");
    const long long now =
        c.scalar("SELECT xact_commit + xact_rollback FROM pg_stat_database WHERE datname = current_database()")
            .toInt64();
    if (last >= 0 && now - last <= 2) return now;
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // a backend reports at most once a second
  }
  return last;
}

// Two hundred and fifty sign-ins at once from one address: fifty take their
// tries, two hundred wait in line, and the settling of a failure, which
// lets no one in, wakes no one; the last makes the pause real, which each
// waiter hears once. Nor does a waiter look again on its own, since every
// try in flight is this host's.
TEST_F(Flood, ABurstFromOneAddressCostsAFewTransactionsASignIn) {
  if (db().engine() == "sqlite") GTEST_SKIP() << "the embedded engine keeps the counts in the host";
  constexpr int kBurst = 250;
  // A busy machine may hash slowly; a try that outlived its bound would be
  // handed back and wake the line, which is another count than this one.
  runtime::setPasswordHashWait(std::chrono::minutes(2));
  const long long before = serverTransactions(db());
  Arrivals arrivals([this] { release(); });
  for (int i = 0; i < kBurst; ++i) arrivals.send(port(), "burst", signInPost("10.8.2.1", "nobody" + std::to_string(i), "x"));
  arrivals.join();
  const long long spent = serverTransactions(db()) - before;
  EXPECT_EQ(arrivals.count("burst", kNoAccount), static_cast<std::size_t>(env_.settings.loginAddressFailuresBeforeDelay));
  EXPECT_EQ(arrivals.count("burst", kNoAccount) + arrivals.count("burst", kWaitLater), static_cast<std::size_t>(kBurst));
  EXPECT_LE(spent, 8 * kBurst) << static_cast<double>(spent) / kBurst << " a sign-in";
}

// A thousand clients that send a sign-in and close at once, the helpers
// held with the test's own hashes in them: none costs a hash or counts a
// failure, whether it was judged before or after it closed. (A closer
// given a free helper before it closed would be hashed, and count, as any
// client still there.)
TEST_F(Flood, AThousandClientsThatCloseCountNothing) {
  hold();
  const std::string stored = scalar("SELECT UserPassWord FROM ZQ_UserInfor WHERE UserName = 'zhang'").toText();
  runtime::resetPasswordHashPeak();
  std::vector<std::thread> held;
  for (int i = 0; i < kHelpers; ++i) held.emplace_back([&] { runtime::verifyPassword("x", stored); });
  ASSERT_TRUE(eventually([] { return runtime::passwordHashLoad().peak == kHelpers; }));
  for (int i = 0; i < 1000; ++i)
    sendAndClose(port(), signInPost("10.8.3." + std::to_string(i % 10 + 1), "nobody" + std::to_string(i), "x"));
  runtime::resetPasswordHashPeak();
  release();
  for (auto& t : held) t.join();
  // Each settles as a wait: its try handed back, the count gone.
  EXPECT_TRUE(eventually([&] {
    for (int a = 1; a <= 10; ++a)
      if (shared().get("LoginFailures.address 10.8.3." + std::to_string(a))) return false;
    return runtime::passwordHashLoad().waiting == 0;
  }));
  EXPECT_EQ(runtime::passwordHashLoad().run, 0);
}

// Two hundred colleagues behind one address sign in at once: all get in.
TEST_F(Flood, TwoHundredStaffFromOneAddressAllSignIn) {
  for (int i = 0; i < 200; ++i) addUser("staff" + std::to_string(i), "Secret_s");
  Arrivals arrivals([this] { release(); });
  for (int i = 0; i < 200; ++i) arrivals.send(port(), "staff", signInPost("10.8.4.1", "staff" + std::to_string(i), "Secret_s"));
  arrivals.join();
  EXPECT_EQ(arrivals.count("staff", "main.asp"), 200u);
}

// ---- Connections ----

// The connections the database server holds for this test's database.
long long serverConnections(db::Connection& c) {
  return c.scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()").toInt64();
}

// Thirty sign-ins wait for their hashes, the helpers held: the host keeps
// its connections within its bound all the while (each waiting sign-in
// gave its own back), a signed-in user's pages are answered beside them
// without a database error, and once the burst is over the idle
// connections close down to a few.
TEST_F(Flood, WaitingSignInsHoldNoConnectionAndTheHostKeepsItsBound) {
  const std::string menu = heldSession(store_, "zhang");
  ASSERT_EQ(page("/MenuMain.asp", menu).status, 200);
  db::releaseIdleHandles();
  db::setIdleLinger(std::chrono::milliseconds(200));
  const std::size_t own = db::openHandles();
  const std::size_t bound = own + 3;
  db::setConnectionBound(bound);
  const bool onServer = db().engine() == "postgresql";
  const long long serverBefore = onServer ? serverConnections(db()) : 0;
  hold();

  Arrivals arrivals([this] { release(); });
  constexpr int kSignIns = 30;
  for (int i = 0; i < kSignIns; ++i)
    arrivals.send(port(), "sign-in", signInPost("10.2.0." + std::to_string(i % 3 + 1), "nobody" + std::to_string(i), "x"));
  ASSERT_TRUE(eventually([] { return runtime::passwordHashLoad().waiting == kSignIns - kHelpers; }));
  std::size_t most = db::openHandles();
  long long serverMost = onServer ? serverConnections(db()) : 0;
  for (int i = 0; i < 5; ++i) {
    const LoopbackReply r = page(i % 2 ? "/MenuMain.asp" : "/messagelist.asp", menu);
    EXPECT_EQ(r.status, 200);
    EXPECT_THAT(r.body, Not(HasSubstr("Error"))) << r.body.substr(0, 300);
    most = std::max(most, db::openHandles());
    if (onServer) serverMost = std::max(serverMost, serverConnections(db()));
  }
  EXPECT_LE(most, bound);
  if (onServer) {
    EXPECT_LE(serverMost - serverBefore, static_cast<long long>(bound - own)) << "on the server too";
  }
  release();
  arrivals.join();
  EXPECT_EQ(arrivals.count("sign-in", kNoAccount), static_cast<std::size_t>(kSignIns));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(page("/MenuMain.asp", menu).status, 200);  // a pool looks at its idle handles as it is used
  EXPECT_LE(db::openHandles(), own + 4);
}

// ---- One line of sign-ins ----

// The account's count over all addresses near its limit: twelve right
// passwords at once from one new address all sign in, those that wait
// for the others' tries woken in turn, none held past them.
TEST_F(Flood, TwelveAtOnceNearTheAccountsLimitAllSignIn) {
  for (const int failed : {15, 16, 17, 18, 19}) {
    SCOPED_TRACE(failed);
    newSession();
    shared().set("LoginFailures.account zhang", std::to_string(failed) + " " + clock_.now().iso());
    Arrivals arrivals([this] { release(); });
    const std::string address = "10.3.0." + std::to_string(failed);
    const auto start = Clock::now();
    for (int i = 0; i < 12; ++i) arrivals.send(port(), "zhang", signInPost(address, "zhang", "Secret_1"));
    arrivals.join();
    EXPECT_EQ(arrivals.count("zhang", "main.asp"), 12u);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(env_.settings.loginWaitSeconds / 2)) << "no one waited it out";
  }
}

// Twenty-four wrong passwords at once for one account, the helpers held
// while the clock passes the pause its five tries would make: the waiting
// ones, woken, look again, and a waiter takes no try past the limit. Five
// are tested.
TEST_F(Flood, AWaiterTakesNoTryPastTheLimit) {
  const std::string pair = "LoginFailures.pair 10.4.0.1 zhang";
  hold();
  Arrivals arrivals([this] { release(); });
  for (int i = 0; i < 24; ++i) arrivals.send(port(), "guess", signInPost("10.4.0.1", "zhang", "guess"));
  ASSERT_TRUE(eventually([&] {
    return runtime::passwordHashLoad().waiting == 5 - kHelpers && env_.signInWaits.waiting(pair) >= 19u;
  })) << runtime::passwordHashLoad().waiting << " hashes waiting, " << env_.signInWaits.waiting(pair) << " in line";
  clock_.advanceSeconds(4);
  for (int i = 0; i < 19; ++i) env_.signInWaits.wakeFirst(pair);
  // Each woken one is judged again: it waits in line once more, or is told
  // to wait; one that took a sixth try would be neither.
  EXPECT_TRUE(eventually([&] { return env_.signInWaits.waiting(pair) + arrivals.answered() == 19u; }))
      << env_.signInWaits.waiting(pair) << " in line, " << arrivals.answered() << " answered";
  EXPECT_EQ(runtime::passwordHashLoad().waiting, 5 - kHelpers) << "no sixth try";
  release();
  arrivals.join();
  EXPECT_EQ(arrivals.count("guess", kWrongPassword), 5u);
  EXPECT_EQ(arrivals.count("guess", kWaitLater), 19u);
  EXPECT_EQ(failures(pair), 5);
}

// One woken in a line whose client has gone leaves untested and passes the
// wake on: the place it was woken for goes to the next in line, not to no
// one until the next one's wait runs out. (On a database server the next
// would also look again on its own, the tries in flight being another
// host's.)
TEST_F(Flood, AWokenSignInWhoseClientHasGonePassesTheWakeOn) {
  // Longer than the test waits for the answer.
  env_.settings.loginWaitSeconds = 120;
  const std::string address = "10.4.1.1", pair = "LoginFailures.pair " + address + " zhang";
  const Date now = clock_.now();
  const long long seconds = now.dayNumber() * 86400LL + now.hour * 3600 + now.minute * 60 + now.second;
  std::string full = "0 " + now.iso();
  for (int i = 0; i < env_.settings.loginFailuresBeforeDelay; ++i)
    full += " elsewhere" + std::to_string(i) + "@" + std::to_string(seconds);
  shared().set(pair, full);

  const int gone = testkit::connectLoopback(port());
  ASSERT_GE(gone, 0);
  const std::string first = signInPost(address, "zhang", "Secret_1");
  ASSERT_EQ(::write(gone, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  ASSERT_TRUE(eventually([&] { return env_.signInWaits.waiting(pair) == 1; }));
  Arrivals arrivals([this] { release(); });
  arrivals.send(port(), "next", signInPost(address, "zhang", "Secret_1"));
  ASSERT_TRUE(eventually([&] { return env_.signInWaits.waiting(pair) == 2; }));
  ::close(gone);

  // The tries settle elsewhere, unseen here, and one wake comes.
  shared().set(pair, "0 " + now.iso());
  env_.signInWaits.wakeFirst(pair);
  EXPECT_TRUE(eventually([&] { return arrivals.answered() == 1; }));
  EXPECT_EQ(arrivals.count("next", "main.asp"), 1u);
  arrivals.join();
}

}  // namespace
}  // namespace lumora
