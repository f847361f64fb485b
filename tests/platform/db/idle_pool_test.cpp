// The idle handles both drivers keep: which one is handed out, which are
// closed, and how many stay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/idle_pool.h"

namespace lumora::db {
namespace {

// A handle that notes when it is closed.
struct Handle {
  std::string target;
  int serial;
  std::vector<int>* closed;
  // Runs once per handle, when its last owner lets go, so the order of the serials is the order of
  // closing.
  ~Handle() { closed->push_back(serial); }
};

using Pool = IdleHandles<Handle>;

class IdlePool : public ::testing::Test {
 protected:
  void keep(const std::string& target, int serial) {
    pool.keep(std::make_unique<Handle>(target, serial, &closed));
  }
  Pool::Taken takeOn(const std::string& target) {
    return pool.take([&](const Handle& h, bool found) {
      // Once one is found the rest are skipped, so other handles on the same target stay idle for
      // the next call.
      return !found && h.target == target ? Pool::Choice::take : Pool::Choice::skip;
    });
  }
  // Declared before the pool and so destroyed after it: handles still idle at the end write their
  // serials here as they close.
  std::vector<int> closed;
  Pool pool{3};
};

TEST_F(IdlePool, HandsOutTheNewestOfItsTarget) {
  keep("a", 1);
  keep("b", 2);
  keep("a", 3);
  auto taken = takeOn("a");
  ASSERT_NE(taken.handle, nullptr);
  EXPECT_EQ(taken.handle->serial, 3);
  // The temporary result closes its handle at the end of the statement, so serial 1 does not
  // return to the pool.
  EXPECT_EQ(takeOn("a").handle->serial, 1);
  EXPECT_EQ(takeOn("a").handle, nullptr);
  EXPECT_EQ(takeOn("b").handle->serial, 2);
}

TEST_F(IdlePool, ClosesTheOldestBeyondItsSize) {
  for (int i = 1; i <= 5; ++i) keep("a", i);
  // The pool holds three: keeping 4 closes 1, keeping 5 closes 2, and 3 to 5 stay.
  EXPECT_EQ(closed, (std::vector<int>{1, 2}));
  EXPECT_EQ(takeOn("a").handle->serial, 5);
}

TEST_F(IdlePool, ClosesWhatTheChoiceDropsAndCountsIt) {
  keep("a", 1);
  keep("a", 2);
  keep("b", 3);
  auto taken = pool.take([](const Handle& h, bool) {
    // Asked from the newest down: 3 is skipped, 2 is taken, and 1 is still asked about afterwards
    // and dropped.
    return h.serial == 2 ? Pool::Choice::take : h.target == "a" ? Pool::Choice::drop : Pool::Choice::skip;
  });
  EXPECT_EQ(taken.handle->serial, 2);
  EXPECT_EQ(taken.dropped, 1u);
  // Serial 2 is absent because taken still owns it.
  EXPECT_EQ(closed, (std::vector<int>{1}));
  pool.drop([](const Handle& h) { return h.target == "b"; });
  EXPECT_EQ(closed, (std::vector<int>{1, 3}));
  EXPECT_EQ(takeOn("b").handle, nullptr);
}

TEST_F(IdlePool, ShrinksToTheNewestAndTouchesTheRest) {
  for (int i = 1; i <= 3; ++i) keep("a", i);
  std::vector<int> touched;
  pool.shrink(1, [&](Handle& h) { touched.push_back(h.serial); });
  EXPECT_EQ(closed, (std::vector<int>{1, 2}));
  // Only the handle that stays is passed to the callback; those closed by the shrink are not.
  EXPECT_EQ(touched, (std::vector<int>{3}));
}

}  // namespace
}  // namespace lumora::db
