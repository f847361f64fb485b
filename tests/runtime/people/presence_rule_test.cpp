// The presence rule with a fixed clock, and the stamp and prune over a real
// presence table.
#include <gmock/gmock.h>

#include <atomic>
#include <barrier>
#include <thread>

#include "runtime/people/presence.h"
#include "testkit/page_test.h"

namespace lumora::runtime::people::presence {
namespace {

// Tries isStale and isSameMinute on fixed pairs of times, then runs stamp, prune and isOnline
// against a real ZQ_PersonOnLine table. Every time is passed in, so no case depends on the wall
// clock. The table cases put rows in by plain SQL or through stamp and read them back. The prune
// case joins the two halves: the rows its statement deletes have to be the ones isStale calls
// stale.
struct StaleCase {
  std::string name;
  Date stamp, now;
  bool stale;
};

// Seconds matter only through the minute they fall in. 10:00:00 against 10:01:59 is 119 seconds
// apart but crosses one minute boundary, so it is fresh; 10:00:59 against 10:02:00 is 61 seconds
// apart but crosses two, so it is stale.
TEST(PresenceRule, MoreThanOneClockMinuteEitherWay) {
  const StaleCase cases[] = {
      {"SameMinute", {2026, 1, 5, 10, 0, 0}, {2026, 1, 5, 10, 0, 59}, false},
      {"NextMinuteAlmostTwoMinutesLater", {2026, 1, 5, 10, 0, 0}, {2026, 1, 5, 10, 1, 59}, false},
      {"SecondBoundaryAtOnce", {2026, 1, 5, 10, 0, 59}, {2026, 1, 5, 10, 2, 0}, true},
      {"SecondBoundaryFromTheStart", {2026, 1, 5, 10, 0, 0}, {2026, 1, 5, 10, 2, 0}, true},
      {"OneMinuteAhead", {2026, 1, 5, 10, 1, 30}, {2026, 1, 5, 10, 0, 10}, false},
      {"TwoMinutesAhead", {2026, 1, 5, 10, 2, 0}, {2026, 1, 5, 10, 0, 59}, true},
      {"AcrossMidnight", {2026, 1, 5, 23, 59, 30}, {2026, 1, 6, 0, 0, 10}, false},
      {"AcrossMidnightTwoBoundaries", {2026, 1, 5, 23, 59, 59}, {2026, 1, 6, 0, 1, 0}, true},
      {"DaysOld", {2026, 1, 1, 10, 0, 0}, {2026, 1, 5, 10, 0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isStale(c.stamp, c.now), c.stale);
  }
  // No stamp at all counts as stale, in line with prune, which drops the row without a LineTime.
  EXPECT_TRUE(isStale(std::nullopt, {2026, 1, 5, 10, 0, 0}));
}

TEST(PresenceRule, DiscussionRoomCountsTheSameClockMinute) {
  EXPECT_TRUE(isSameMinute({2026, 1, 5, 10, 0, 58}, {2026, 1, 5, 10, 0, 59}));
  EXPECT_FALSE(isSameMinute({2026, 1, 5, 10, 0, 58}, {2026, 1, 5, 10, 1, 2}));
  // The same time one day earlier: the date has to take part in the comparison, not just hour and
  // minute.
  EXPECT_FALSE(isSameMinute({2026, 1, 4, 10, 0, 58}, {2026, 1, 5, 10, 0, 58}));
}

class PresenceTable : public testkit::PageTest {
 protected:
  std::vector<std::string> online() {
    std::vector<std::string> users;
    for (const auto& r : query("SELECT UserName FROM ZQ_PersonOnLine ORDER BY UserName"))
      users.push_back(r["UserName"].toText());
    return users;
  }
};

TEST_F(PresenceTable, PruneKeepsTheRowsTheRuleKeepsAndNeverOneWithoutAStamp) {
  // With 10:01:30 as now, the stamps kept run from 10:00:00 to 10:02:59. The four rows sit on the
  // first and last second inside that range and one second outside it at either end.
  const Date now{2026, 1, 5, 10, 1, 30};
  exec("INSERT INTO ZQ_PersonOnLine (UserName, LineTime) VALUES"
       " ('early', '2026-01-05 10:00:00'), ('late', '2026-01-05 10:02:59'),"
       " ('stale', '2026-01-05 09:59:59'), ('ahead', '2026-01-05 10:03:00')");
  exec("INSERT INTO ZQ_PersonOnLine (UserName) VALUES ('nostamp')");
  prune(db(), now);
  EXPECT_EQ(online(), (std::vector<std::string>{"early", "late"}));
  // The rule and the statement agree on every row that was there.
  EXPECT_FALSE(isStale(Date{2026, 1, 5, 10, 0, 0}, now));
  EXPECT_FALSE(isStale(Date{2026, 1, 5, 10, 2, 59}, now));
  EXPECT_TRUE(isStale(Date{2026, 1, 5, 9, 59, 59}, now));
  EXPECT_TRUE(isStale(Date{2026, 1, 5, 10, 3, 0}, now));
}

TEST_F(PresenceTable, StampAddsOrRenewsOneRowWithItsTime) {
  stamp(db(), "zhang", {2026, 1, 5, 10, 0, 0});
  stamp(db(), "zhang", {2026, 1, 5, 10, 5, 0});
  EXPECT_EQ(online(), (std::vector<std::string>{"zhang"}));
  EXPECT_EQ(scalar("SELECT LineTime FROM ZQ_PersonOnLine").toDate(), (Date{2026, 1, 5, 10, 5, 0}));
  EXPECT_TRUE(isOnline(db(), "zhang"));
  EXPECT_FALSE(isOnline(db(), "li"));
  // The renewed stamp is 10:05:00, so 10:06:59 is one minute on and keeps the row, while 10:07:00
  // is two and drops it.
  prune(db(), {2026, 1, 5, 10, 6, 59});
  EXPECT_TRUE(isOnline(db(), "zhang"));
  prune(db(), {2026, 1, 5, 10, 7, 0});
  EXPECT_FALSE(isOnline(db(), "zhang"));
}

TEST_F(PresenceTable, FirstStampsOfOneAccountAtOnceBothSucceed) {
  // Each round, four connections stamp a new account at the same moment;
  // the ones that lose the insert must renew the row, not fail the page.
  constexpr int kThreads = 4;
  std::vector<std::unique_ptr<db::Connection>> conns;
  for (int i = 0; i < kThreads; ++i) conns.push_back(env_.dbFactory->open(connectString_));
  std::barrier start(kThreads);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 30; ++round) {
        // The barrier is used again in each round, so no thread can run ahead to the next name
        // while the others still stamp this one.
        start.arrive_and_wait();
        // An exception that left the thread would end the whole process, and a thread that left
        // its loop early would keep the others waiting at the barrier; so it is counted and the
        // round goes on.
        try {
          stamp(*conns[i], "race" + std::to_string(round), {2026, 1, 5, 10, 0, i});
        } catch (const std::exception&) {
          ++failures;
        }
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  // 30 rounds of four stamps are 120 calls on 30 names, and each name may have one row only.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_PersonOnLine WHERE UserName LIKE 'race%'").toInt64(), 30);
}

}  // namespace
}  // namespace lumora::runtime::people::presence
