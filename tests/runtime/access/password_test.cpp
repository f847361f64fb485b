// Password hashing: the case-blind match, and the cap on hashes running at
// once that keeps a burst of sign-ins from taking every core.
#include "runtime/access/password.h"

#include <gtest/gtest.h>

#include "platform/value/value.h"

#include <atomic>
#include <thread>
#include <vector>

namespace lumora::runtime {
namespace {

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
  ASSERT_EQ(startPasswordHashers(2), 2);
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

}  // namespace
}  // namespace lumora::runtime
