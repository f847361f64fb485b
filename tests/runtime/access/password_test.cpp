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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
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

struct Child {
  int pid = 0;
  char state = '?';
};

// This process's children, from /proc.
std::vector<Child> children() {
  std::vector<Child> out;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = '?';
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == ::getpid())
      out.push_back({std::stoi(name), state});
  }
  return out;
}

std::set<int> livePids() {
  std::set<int> pids;
  for (const Child& c : children())
    if (c.state != 'Z') pids.insert(c.pid);
  return pids;
}

bool anyZombie() {
  const auto all = children();
  return std::any_of(all.begin(), all.end(), [](const Child& c) { return c.state == 'Z'; });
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

// With the gate full, a hash of a thread holding HashesAhead is served
// before the plain ones that were waiting longer.
TEST(Password, AHashAheadIsServedBeforeTheWaitingOnes) {
  useHelpers();
  setPasswordHashLimit(1);
  // The waiting checks are slow, so the order they end in is the order
  // they were served.
  ASSERT_GE(sodium_init(), 0);
  char slow[crypto_pwhash_STRBYTES];
  ASSERT_EQ(crypto_pwhash_str(slow, "pw", 2, 40, 8 << 20), 0);
  setPasswordHashCost(HashCost::Minimal);
  const std::string quick = hashPassword("pw");
  // The gate's one hash sits in a stopped helper.
  const std::set<int> helpers = livePids();
  for (const int pid : helpers) ::kill(pid, SIGSTOP);
  resetPasswordHashPeak();
  std::thread holder([&] { EXPECT_TRUE(verifyPassword("pw", quick)); });
  ASSERT_TRUE(eventually([] { return passwordHashLoad().peak == 1; }));
  std::mutex m;
  std::vector<std::string> served;
  std::vector<std::thread> waiting;
  auto queue = [&](std::string who, bool ahead) {
    waiting.emplace_back([&, who, ahead] {
      std::optional<HashesAhead> first;
      if (ahead) first.emplace();
      EXPECT_TRUE(verifyPassword("pw", slow));
      std::lock_guard lock(m);
      served.push_back(who);
    });
    const int queued = static_cast<int>(waiting.size());
    ASSERT_TRUE(eventually([queued] { return passwordHashLoad().waiting == queued; }));
  };
  queue("plain 1", false);
  queue("plain 2", false);
  queue("plain 3", false);
  queue("ahead", true);
  for (const int pid : helpers) ::kill(pid, SIGCONT);
  holder.join();
  for (auto& t : waiting) t.join();
  ASSERT_EQ(served.size(), 4u);
  EXPECT_EQ(served.front(), "ahead");
  setPasswordHashLimit(kHelpers);
}

}  // namespace
}  // namespace lumora::runtime
