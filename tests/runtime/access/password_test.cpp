// Password hashing: the case-blind match, the cap on hashes running at
// once that keeps a burst of sign-ins from taking every core, the order that
// lets a pass holder's hash go first, the bound on a password's length, and
// the helper processes, which no request kills and which are replaced when
// they die.
#include "runtime/access/password.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <unistd.h>

#include "platform/sys/eventlog.h"
#include "platform/value/value.h"
#include "tests/support/proc_files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lumora::runtime {
namespace {

constexpr int kHelpers = 2;

// The event log the helpers of this program report to.
sys::MemoryEventLog& helperLog() {
  static auto* log = new sys::MemoryEventLog;
  return *log;
}

// The helpers, started once for the program (the process keeps them).
void useHelpers() {
  static const int started = startPasswordHashers(kHelpers, helperLog());
  ASSERT_EQ(started, kHelpers);
  setPasswordHashLimit(kHelpers);
}

std::set<int> livePids() {
  std::set<int> pids;
  for (const testsupport::ChildProcess& c : testsupport::childProcesses())
    if (c.state != 'Z') pids.insert(c.pid);
  return pids;
}

bool anyZombie() {
  const auto all = testsupport::childProcesses();
  return std::any_of(all.begin(), all.end(), [](const testsupport::ChildProcess& c) { return c.state == 'Z'; });
}

// Waits, within a bound a loaded machine keeps, for the condition.
template <class F>
bool eventually(F&& condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(Password, MatchesInAnyLetterCaseAndNeverAgainstNonHashes) {
  setPasswordHashCost(HashCost::Minimal);
  const std::string stored = hashPassword("Secret_1");
  EXPECT_TRUE(verifyPassword("secret_1", stored));
  EXPECT_TRUE(verifyPassword("SECRET_1", stored));
  EXPECT_FALSE(verifyPassword("secret_2", stored));
  EXPECT_FALSE(verifyPassword("Secret_1", "Secret_1"));
  EXPECT_FALSE(verifyPassword("", ""));
}

// Room passwords count letter case: the exact text only.
TEST(Password, ExactFormMatchesTheExactTextOnly) {
  setPasswordHashCost(HashCost::Minimal);
  const std::string stored = hashExactPassword("Secret_1");
  EXPECT_TRUE(verifyExactPassword("Secret_1", stored));
  EXPECT_FALSE(verifyExactPassword("secret_1", stored));
  EXPECT_FALSE(verifyExactPassword("Secret_1 ", stored));
  EXPECT_FALSE(verifyExactPassword("Secret_1", "Secret_1"));
  EXPECT_FALSE(verifyPassword("secret_1", hashExactPassword("Secret_1"))) << "the two forms do not mix";
}

// A name that is no account's is tested against a hash of no password:
// one in the form and at the cost the hasher writes (so that its check
// costs what an account's does), made without a hash of its own, even at
// the first such name.
TEST(Password, ANameOfNoAccountCostsOneCheckAtTheCostNewHashesHave) {
  for (const HashCost cost : {HashCost::Minimal, HashCost::Interactive}) {
    SCOPED_TRACE(cost == HashCost::Minimal ? "minimal" : "interactive");
    setPasswordHashCost(cost);
    const auto [ops, mem] = cost == HashCost::Minimal
                                ? std::pair{crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}
                                : std::pair{crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
    const std::string none = hashOfNoPassword();
    EXPECT_EQ(crypto_pwhash_str_needs_rehash(none.c_str(), ops, mem), 0) << none;
    EXPECT_EQ(none.size(), hashPassword("Secret_1").size());
    EXPECT_NE(none, hashOfNoPassword());
    EXPECT_FALSE(verifyPassword("", none));
    const long long before = passwordHashLoad().run;
    EXPECT_FALSE(verifyPasswordOfNoAccount("Secret_1"));
    EXPECT_EQ(passwordHashLoad().run - before, 1);
  }
  setPasswordHashCost(HashCost::Minimal);
}

TEST(Password, NoMoreHashesRunAtOnceThanTheLimit) {
  // Real cost, so that the hashes overlap.
  setPasswordHashCost(HashCost::Interactive);
  for (const int limit : {1, 2}) {
    SCOPED_TRACE(limit);
    setPasswordHashLimit(limit);
    resetPasswordHashPeak();
    std::atomic<int> matched{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
      threads.emplace_back([&matched, i] {
        const std::string pw = "pw" + std::to_string(i);
        if (verifyPassword(pw, hashPassword(pw))) ++matched;
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(matched, 6);
    const HashLoad load = passwordHashLoad();
    EXPECT_EQ(load.limit, limit);
    EXPECT_GE(load.peak, 1);
    EXPECT_LE(load.peak, limit);
  }
  setPasswordHashLimit(0);  // read as 1: never none at all
  EXPECT_EQ(passwordHashLoad().limit, 1);
}

TEST(Password, HelperProcessesHashAndCapTheLoad) {
  setPasswordHashCost(HashCost::Minimal);
  useHelpers();
  resetPasswordHashPeak();
  std::atomic<int> matched{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&matched, i] {
      const std::string pw = "Pw" + std::to_string(i);
      const std::string stored = hashPassword(pw);
      if (verifyPassword(toLowerAscii(pw), stored) && !verifyPassword("other", stored)) ++matched;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(matched, 8);
  const HashLoad load = passwordHashLoad();
  EXPECT_EQ(load.helpers, 2);
  EXPECT_EQ(load.limit, 2);
  EXPECT_LE(load.peak, 2);
}

// A password past the bound is a wrong password at once, for every check:
// nothing is hashed (the peak stays at none), no helper ends, and none is
// hashed to be stored. The bound never passes what a helper reads, however
// it is set.
TEST(Password, PasswordsPastTheBoundFailWithoutAHashAndKillNoHelper) {
  setPasswordHashCost(HashCost::Minimal);
  useHelpers();
  const std::set<int> helpers = livePids();
  ASSERT_EQ(helpers.size(), static_cast<std::size_t>(kHelpers));
  const std::size_t logged = helperLog().errors().size();
  const std::string atBound(kDefaultPasswordCheckBytes, 'q');
  const std::string stored = hashPassword(atBound), exact = hashExactPassword(atBound);
  EXPECT_TRUE(verifyPassword(atBound, stored)) << "the longest password checked";
  EXPECT_TRUE(verifyExactPassword(atBound, exact));
  struct Case {
    const char* name;
    std::size_t bound, bytes;
  };
  for (const Case& c : {Case{"one byte past the bound", kDefaultPasswordCheckBytes, kDefaultPasswordCheckBytes + 1},
                        Case{"a helper's whole text", kDefaultPasswordCheckBytes, 1 << 20},
                        Case{"a byte past a helper's text", kDefaultPasswordCheckBytes, (1 << 20) + 1},
                        Case{"past a helper's text, bound set higher", 16 << 20, (1 << 20) + 1},
                        Case{"past a lower bound", 64, 65}}) {
    SCOPED_TRACE(c.name);
    setPasswordCheckBytes(c.bound);
    // It begins with the right password: only the bound refuses it.
    const std::string pw = c.bytes > atBound.size() ? atBound + std::string(c.bytes - atBound.size(), 'q')
                                                    : std::string(c.bytes, 'q');
    resetPasswordHashPeak();
    EXPECT_FALSE(verifyPassword(pw, stored));
    EXPECT_FALSE(verifyExactPassword(pw, exact));
    EXPECT_FALSE(verifyPasswordOfNoAccount(pw));
    EXPECT_THROW(hashPassword(pw), std::length_error);
    EXPECT_THROW(hashExactPassword(pw), std::length_error);
    EXPECT_EQ(passwordHashLoad().peak, 0) << "nothing was hashed";
  }
  setPasswordCheckBytes(kDefaultPasswordCheckBytes);
  EXPECT_EQ(passwordHashLoad().helpers, kHelpers);
  EXPECT_EQ(livePids(), helpers) << "every helper lives on";
  EXPECT_EQ(helperLog().errors().size(), logged);
  EXPECT_TRUE(verifyPassword(atBound, stored));
}

// A helper that dies, idle or under a hash, is reaped (no zombie stays),
// logged and replaced by a new process; a hash it held is done in the
// server, and hashes go on.
TEST(Password, AHelperThatDiesIsReapedLoggedAndReplaced) {
  setPasswordHashCost(HashCost::Minimal);
  useHelpers();
  const std::string stored = hashPassword("Pw_1");
  for (const bool underAHash : {false, true}) {
    SCOPED_TRACE(underAHash ? "under a hash" : "idle");
    const std::set<int> before = livePids();
    ASSERT_EQ(before.size(), static_cast<std::size_t>(kHelpers));
    const std::size_t logged = helperLog().errors().size();
    std::set<int> victims{*before.begin()};
    std::thread hash;
    std::atomic<bool> matched{false};
    if (underAHash) {
      // Both stopped, so the hash waits in one of them.
      victims = before;
      for (const int pid : before) ::kill(pid, SIGSTOP);
      resetPasswordHashPeak();
      hash = std::thread([&] { matched = verifyPassword("pw_1", stored); });
      ASSERT_TRUE(eventually([] { return passwordHashLoad().peak == 1; }));
    }
    for (const int pid : victims) ASSERT_EQ(::kill(pid, SIGKILL), 0);
    if (hash.joinable()) {
      hash.join();
      EXPECT_TRUE(matched) << "the hash was done in the server";
    }
    EXPECT_TRUE(eventually([&] {
      const std::set<int> now = livePids();
      return passwordHashLoad().helpers == kHelpers && now.size() == before.size() &&
             std::none_of(victims.begin(), victims.end(), [&](int pid) { return now.count(pid) > 0; });
    })) << "replaced";
    EXPECT_FALSE(anyZombie());
    const auto errors = helperLog().errors();
    ASSERT_EQ(errors.size(), logged + victims.size());
    for (const int pid : victims) {
      const bool named = std::any_of(errors.begin() + static_cast<std::ptrdiff_t>(logged), errors.end(),
                                     [pid](const std::string& e) { return e.find(std::to_string(pid)) != std::string::npos; });
      EXPECT_TRUE(named) << pid;
    }
    EXPECT_NE(errors.back().find("killed by signal 9"), std::string::npos) << errors.back();
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
      threads.emplace_back([&] { right += verifyPassword("PW_1", stored) && !verifyPassword("pw_2", stored); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(right, 6);
    EXPECT_EQ(livePids().size(), static_cast<std::size_t>(kHelpers));
  }
}

// The gate held: its one slot's hash sits in a stopped helper until
// release(), so that the hashes after it wait.
class HeldGate {
 public:
  HeldGate() {
    useHelpers();
    setPasswordHashLimit(1);
    setPasswordHashCost(HashCost::Minimal);
    quick_ = hashPassword("pw");
    helpers_ = livePids();
    for (const int pid : helpers_) ::kill(pid, SIGSTOP);
    resetPasswordHashPeak();
    holder_ = std::thread([this] { EXPECT_TRUE(verifyPassword("pw", quick_)); });
    EXPECT_TRUE(eventually([] { return passwordHashLoad().peak == 1; }));
  }
  ~HeldGate() {
    release();
    setPasswordHashesWaiting(kDefaultPasswordHashesWaiting);
    setPasswordHashWait(kDefaultPasswordHashWait);
    setPasswordHashLimit(kHelpers);
  }
  void release() {
    if (!holder_.joinable()) return;
    for (const int pid : helpers_) ::kill(pid, SIGCONT);
    holder_.join();
  }
  const std::string& quick() const { return quick_; }

 private:
  std::string quick_;
  std::set<int> helpers_;
  std::thread holder_;
};

// One waiting check: its place, network and client, and how it ended.
struct Queued {
  std::string who;
  HashTurn::Place place = HashTurn::Place::InTurn;
  std::string network;
  long long failures = 0;
  bool failing = false;
  std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>>(false);
  std::string share;  // ahead: whose share
  bool known = false;  // its staff signed in right of late
};

class Waiting {
 public:
  explicit Waiting(const std::string& stored) : stored_(stored) {}
  ~Waiting() { join(); }
  // Queues the check and waits until the gate counts it waiting (or it
  // ended at once, refused).
  void add(const Queued& q) {
    const int before = passwordHashLoad().waiting;
    const std::size_t endedBefore = endedCount();
    threads_.emplace_back([this, q] {
      std::string outcome;
      try {
        const HashTurn turn(q.place, q.network, [gone = q.gone] { return gone->load(); }, q.failures, q.failing,
                            q.share, q.known);
        outcome = verifyPassword("pw", stored_) ? "served" : "wrong";
      } catch (const HashNotRun& e) {
        outcome = e.why == HashNotRun::Why::ClientGone ? "dropped"
                  : e.why == HashNotRun::Why::TooMany  ? "refused"
                                                       : "too long";
      }
      std::lock_guard lock(m_);
      ended_.push_back(q.who);
      outcomes_[q.who] = outcome;
    });
    // Counted waiting, or ended, or waiting in the place of one that ended.
    EXPECT_TRUE(eventually([&] {
      std::lock_guard lock(m_);
      return passwordHashLoad().waiting > before || outcomes_.count(q.who) > 0 || ended_.size() > endedBefore;
    })) << q.who;
  }
  std::size_t endedCount() {
    std::lock_guard lock(m_);
    return ended_.size();
  }
  void join() {
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }
  std::string outcome(const std::string& who) {
    std::lock_guard lock(m_);
    return outcomes_.count(who) ? outcomes_[who] : "waiting";
  }
  // The served checks in the order they ended, which with one slot is the
  // order they were served.
  std::vector<std::string> served() {
    std::lock_guard lock(m_);
    std::vector<std::string> out;
    for (const std::string& who : ended_)
      if (outcomes_[who] == "served") out.push_back(who);
    return out;
  }

 private:
  std::string stored_;
  std::mutex m_;
  std::vector<std::thread> threads_;
  std::vector<std::string> ended_;
  std::map<std::string, std::string> outcomes_;
};

// A slow hash, so that the order checks end in is the order they were
// served.
std::string slowHash() {
  EXPECT_GE(sodium_init(), 0);
  char slow[crypto_pwhash_STRBYTES];
  EXPECT_EQ(crypto_pwhash_str(slow, "pw", 2, 40, 8 << 20), 0);
  return slow;
}

// With the gate full, the checks ahead go first; then the networks take
// turns, one check each, so that one with many waiting is served behind
// one with a single check, in the order the networks came; a check
// without a turn of its own (a password being set) takes a turn too.
TEST(Password, HashesAheadGoFirstThenTheNetworksTakeTurns) {
  const std::string slow = slowHash();
  HeldGate gate;
  Waiting waiting(slow);
  using P = HashTurn::Place;
  for (const std::string who : {"A1", "A2", "A3", "A4"}) waiting.add({who, P::InTurn, "10.0.0.1"});
  waiting.add({"B1", P::InTurn, "10.0.0.2"});
  waiting.add({"C1", P::InTurn, "2001:db8:1::/48"});
  waiting.add({.who = "pass", .place = P::Ahead, .network = "10.0.0.1", .share = "pass holder"});
  waiting.add({.who = "colleague", .place = P::Ahead, .network = "10.0.0.1", .share = "colleague"});
  std::thread setting([&] { EXPECT_FALSE(verifyPassword("other", slow)); });
  ASSERT_TRUE(eventually([] { return passwordHashLoad().waiting == 9; }));
  gate.release();
  waiting.join();
  setting.join();
  const std::vector<std::string> expected = {"pass", "colleague", "A1", "B1", "C1", "A2", "A3", "A4"};
  EXPECT_EQ(waiting.served(), expected);
}

// A check whose client has gone before its turn is dropped untested, and
// the turn goes to the next; so is one that waits ahead.
TEST(Password, ACheckWhoseClientHasGoneIsDroppedBeforeItsHash) {
  const std::string slow = slowHash();
  HeldGate gate;
  Waiting waiting(slow);
  const Queued gone{"gone", HashTurn::Place::InTurn, "10.0.0.1"};
  const Queued goneAhead{"gone ahead", HashTurn::Place::Ahead, "10.0.0.1"};
  waiting.add(gone);
  waiting.add(goneAhead);
  waiting.add({"stays", HashTurn::Place::InTurn, "10.0.0.2"});
  gone.gone->store(true);
  goneAhead.gone->store(true);
  resetPasswordHashPeak();
  gate.release();
  waiting.join();
  EXPECT_EQ(waiting.outcome("gone"), "dropped");
  EXPECT_EQ(waiting.outcome("gone ahead"), "dropped");
  EXPECT_EQ(waiting.outcome("stays"), "served");
  EXPECT_EQ(passwordHashLoad().run, 1) << "only the check whose client stayed";
}

// Past the bound of checks waiting in turn, a network's next one is refused
// at once, unless another network waits with more than one more than it
// has: that network's latest is refused in its place. Checks ahead and
// checks without a turn are never refused; clients gone leave room first.
TEST(Password, PastTheBoundTheNetworkWithTheMostGivesWay) {
  const std::string slow = slowHash();
  HeldGate gate;
  setPasswordHashesWaiting(3);
  Waiting waiting(slow);
  using P = HashTurn::Place;
  for (const std::string who : {"A1", "A2", "A3"}) waiting.add({who, P::InTurn, "10.0.0.1"});
  EXPECT_TRUE(wouldRefuseHashOf("10.0.0.1"));
  EXPECT_FALSE(wouldRefuseHashOf("10.0.0.2")) << "A has more than one more";
  waiting.add({"A4", P::InTurn, "10.0.0.1"});
  EXPECT_EQ(waiting.outcome("A4"), "refused");
  waiting.add({"B1", P::InTurn, "10.0.0.2"});
  ASSERT_TRUE(eventually([&] { return waiting.outcome("A3") == "refused"; }));
  EXPECT_EQ(waiting.outcome("B1"), "waiting");
  waiting.add({"B2", P::InTurn, "10.0.0.2"});
  EXPECT_EQ(waiting.outcome("B2"), "refused") << "A has no more than one more than B";
  waiting.add({"ahead", P::Ahead, "10.0.0.2"});
  std::thread setting([&] { EXPECT_FALSE(verifyPassword("other", slow)); });
  ASSERT_TRUE(eventually([] { return passwordHashLoad().waiting == 5; }));
  EXPECT_TRUE(wouldRefuseHashOf("10.0.0.1"));
  gate.release();
  waiting.join();
  setting.join();
  for (const std::string who : {"A1", "A2", "B1", "ahead"}) EXPECT_EQ(waiting.outcome(who), "served") << who;
}

// Room made by a client gone: at the bound its check leaves, and the new
// one waits in its place.
TEST(Password, AtTheBoundAGoneClientsCheckMakesRoom) {
  const std::string slow = slowHash();
  HeldGate gate;
  setPasswordHashesWaiting(2);
  Waiting waiting(slow);
  const Queued first{"first", HashTurn::Place::InTurn, "10.0.0.1"};
  waiting.add(first);
  waiting.add({"second", HashTurn::Place::InTurn, "10.0.0.2"});
  first.gone->store(true);
  // The gate looks at the clients a few times a second at most.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  waiting.add({"third", HashTurn::Place::InTurn, "10.0.0.2"});
  EXPECT_EQ(waiting.outcome("first"), "dropped");
  EXPECT_EQ(waiting.outcome("third"), "waiting");
  gate.release();
  waiting.join();
  EXPECT_EQ(waiting.outcome("second"), "served");
  EXPECT_EQ(waiting.outcome("third"), "served");
}

// However busy the ahead line, the others get every fourth turn: a check
// in turn waits behind three ahead at most, then the next network's; and
// behind one of a share's crowd, as another share's check does.
TEST(Password, TheAheadLineTakesThreeTurnsInFourWhileOthersWait) {
  const std::string slow = slowHash();
  using P = HashTurn::Place;
  for (const bool oneShare : {false, true}) {
    SCOPED_TRACE(oneShare ? "one account's seven" : "seven accounts");
    HeldGate gate;
    Waiting waiting(slow);
    for (const std::string who : {"a1", "a2", "a3", "a4", "a5", "a6", "a7"})
      waiting.add({.who = who, .place = P::Ahead, .network = "10.0.0.1", .share = oneShare ? "crowd" : who});
    waiting.add({"x1", P::InTurn, "10.0.0.2"});
    waiting.add({"y1", P::InTurn, "10.0.0.3"});
    gate.release();
    waiting.join();
    const std::vector<std::string> expected =
        oneShare ? std::vector<std::string>{"a1", "x1", "a2", "y1", "a3", "a4", "a5", "a6", "a7"}
                 : std::vector<std::string>{"a1", "a2", "a3", "x1", "a4", "a5", "a6", "y1", "a7"};
    EXPECT_EQ(waiting.served(), expected);
  }
}

// Ahead, each share takes one turn after another: one account's crowd
// delays another's by one hash, however many it has waiting.
TEST(Password, TheAheadLineServesOneOfEachShareInTurn) {
  const std::string slow = slowHash();
  HeldGate gate;
  Waiting waiting(slow);
  using P = HashTurn::Place;
  for (const std::string who : {"a1", "a2", "a3", "a4", "a5"})
    waiting.add({.who = who, .place = P::Ahead, .network = "10.0.0.1", .share = "crowd"});
  waiting.add({.who = "b1", .place = P::Ahead, .network = "10.0.0.2", .share = "colleague"});
  waiting.add({.who = "c1", .place = P::Ahead, .network = "10.0.0.1", .share = "pass holder"});
  gate.release();
  waiting.join();
  const std::vector<std::string> expected = {"a1", "b1", "c1", "a2", "a3", "a4", "a5"};
  EXPECT_EQ(waiting.served(), expected);
}

// A network whose staff signed in right of late goes before those
// without such a history, from that sign-in on, however many it has
// waiting. At the bound, networks alike share it: a newcomer takes one of
// the office's places while it has none; once the office has a history, it
// takes the place of one without, and a network never seen takes none of
// its places.
TEST(Password, ANetworkWithAHistoryGoesBeforeThoseWithoutAndNewcomersTakeNoneOfItsPlaces) {
  const std::string slow = slowHash();
  HeldGate gate;
  setPasswordHashesWaiting(4);
  Waiting waiting(slow);
  using P = HashTurn::Place;
  for (const std::string who : {"office1", "office2", "office3"})
    waiting.add({.who = who, .place = P::InTurn, .network = "10.0.0.1"});
  waiting.add({.who = "crowd1", .place = P::InTurn, .network = "10.0.0.2"});
  waiting.add({.who = "crowd2", .place = P::InTurn, .network = "10.0.0.3"});
  EXPECT_EQ(waiting.outcome("office3"), "refused") << "alike, the office shares the bound";
  networkStandsAt("10.0.0.1", 0, false, true);
  EXPECT_TRUE(wouldRefuseHashOf("10.0.0.4")) << "a network never seen finds no place";
  waiting.add({.who = "office4", .place = P::InTurn, .network = "10.0.0.1", .known = true});
  const bool firstGaveWay = waiting.outcome("crowd1") == "refused";
  EXPECT_NE(firstGaveWay, waiting.outcome("crowd2") == "refused") << "one without a history gives way";
  waiting.add({.who = "never seen", .place = P::InTurn, .network = "10.0.0.4"});
  EXPECT_EQ(waiting.outcome("never seen"), "refused");
  gate.release();
  waiting.join();
  const std::vector<std::string> expected = {"office1", "office2", "office4", firstGaveWay ? "crowd2" : "crowd1"};
  EXPECT_EQ(waiting.served(), expected) << "the office first, from its right sign-in on";
}

// The networks that have failed least here go first, those that failed
// alike in the order they came; a password being set counts as never
// failed.
TEST(Password, TheNetworksThatFailedLeastGoFirst) {
  const std::string slow = slowHash();
  HeldGate gate;
  Waiting waiting(slow);
  using P = HashTurn::Place;
  waiting.add({"flood1", P::InTurn, "10.0.0.1", 40, true});
  waiting.add({"flood2", P::InTurn, "10.0.0.1", 41, true});
  waiting.add({"typo", P::InTurn, "10.0.0.2", 1});
  waiting.add({"guesser", P::InTurn, "10.0.0.3", 9, true});
  waiting.add({"new", P::InTurn, "10.0.0.4", 0});
  waiting.add({"also new", P::InTurn, "10.0.0.5", 0});
  gate.release();
  waiting.join();
  const std::vector<std::string> expected = {"new", "also new", "typo", "guesser", "flood1", "flood2"};
  EXPECT_EQ(waiting.served(), expected);
}

// At the bound a network that has failed little takes the place of the
// latest of the one that failed most, however few it has waiting; one
// that has failed more than all others finds none. The networks that keep
// failing share half the bound: past it one of them gives way only to
// another of them that failed less, and the others still find room.
TEST(Password, ANetworkThatFailedLittleFindsRoomAtTheCostOfThoseThatKeepFailing) {
  const std::string slow = slowHash();
  HeldGate gate;
  setPasswordHashesWaiting(4);
  Waiting waiting(slow);
  using P = HashTurn::Place;
  waiting.add({"f1", P::InTurn, "10.0.1.1", 12, true});
  waiting.add({"f2", P::InTurn, "10.0.1.2", 30, true});
  EXPECT_TRUE(wouldRefuseHashOf("10.0.1.3", 40, true)) << "the failing half is full";
  EXPECT_FALSE(wouldRefuseHashOf("10.0.1.3", 20, true)) << "f2 failed more";
  waiting.add({"f3", P::InTurn, "10.0.1.3", 20, true});
  EXPECT_EQ(waiting.outcome("f2"), "refused");
  waiting.add({"c1", P::InTurn, "10.0.2.1", 1});
  waiting.add({"c2", P::InTurn, "10.0.2.2", 2});
  EXPECT_EQ(passwordHashLoad().waiting, 4);
  waiting.add({"new", P::InTurn, "10.0.2.3", 0});
  EXPECT_EQ(waiting.outcome("f3"), "refused") << "the one that failed most gave way";
  waiting.add({"worst", P::InTurn, "10.0.2.4", 99, true});
  EXPECT_EQ(waiting.outcome("worst"), "refused");
  gate.release();
  waiting.join();
  for (const std::string who : {"f1", "c1", "c2", "new"}) EXPECT_EQ(waiting.outcome(who), "served") << who;
}

// A check not run within the wait bound leaves its line untested, ahead
// or in turn; a password being set then fails, never stored unhashed.
TEST(Password, ACheckThatWaitsPastTheBoundLeavesUntested) {
  const std::string slow = slowHash();
  HeldGate gate;
  setPasswordHashWait(std::chrono::milliseconds(100));
  Waiting waiting(slow);
  waiting.add({"in turn", HashTurn::Place::InTurn, "10.0.0.1"});
  waiting.add({"ahead", HashTurn::Place::Ahead, "10.0.0.2"});
  EXPECT_THROW(hashPassword("new password"), HashNotRun);
  EXPECT_TRUE(eventually([&] { return waiting.endedCount() == 2; }));
  EXPECT_EQ(waiting.outcome("in turn"), "too long");
  EXPECT_EQ(waiting.outcome("ahead"), "too long");
  EXPECT_EQ(passwordHashLoad().waiting, 0);
  gate.release();
}

}  // namespace
}  // namespace lumora::runtime
