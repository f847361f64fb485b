// The shared values in both forms, the choice between them, the login
// failure counts that several hosts on one database count together, and
// what a host keeps of the values it has read.
#include "runtime/frame/shared_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/frame/page.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using runtime::DatabaseSharedValues;
using runtime::LocalSharedValues;
using runtime::RecentValues;
using runtime::SharedValues;

class SharedValuesTest : public testkit::PageTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    if (GetParam()) {
      values_ = std::make_unique<DatabaseSharedValues>(db());
    } else {
      values_ = std::make_unique<LocalSharedValues>();
    }
  }
  // A second host's view of the same values: its own connection for the
  // database form, the same object for the in-process one.
  std::unique_ptr<db::Connection> otherConn_;
  SharedValues& otherHost() {
    if (!GetParam()) return *values_;
    otherConn_ = env_.dbFactory->open(connectString_);
    other_ = std::make_unique<DatabaseSharedValues>(*otherConn_);
    return *other_;
  }
  std::unique_ptr<SharedValues> values_;
  std::unique_ptr<SharedValues> other_;
};

TEST_P(SharedValuesTest, SetGetRemoveAndLetterCase) {
  SharedValues& v = *values_;
  EXPECT_EQ(v.get("room.1"), std::nullopt);
  v.set("room.1", "张伟 lina");
  EXPECT_EQ(v.get("ROOM.1"), "张伟 lina");
  v.set("Room.1", "");
  EXPECT_EQ(v.get("room.1"), "") << "an empty value is a value, not none";
  v.remove("room.1");
  EXPECT_EQ(v.get("room.1"), std::nullopt);
  v.remove("room.1");  // removing what is not there is no failure
}

TEST_P(SharedValuesTest, UpdateSeesTheCurrentValueAndMayRemoveIt) {
  SharedValues& v = *values_;
  std::vector<std::optional<std::string>> seen;
  auto append = [&](const std::optional<std::string>& cur) -> std::optional<std::string> {
    seen.push_back(cur);
    return cur.value_or("") + "x";
  };
  v.update("k", append);
  v.update("k", append);
  EXPECT_EQ(v.get("k"), "xx");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::nullopt);
  EXPECT_EQ(seen[1], "x");
  v.update("k", [](const std::optional<std::string>&) { return std::nullopt; });
  EXPECT_EQ(v.get("k"), std::nullopt);
  // Nothing to remove and nothing made: no row appears.
  v.update("none", [](const std::optional<std::string>&) { return std::nullopt; });
  EXPECT_EQ(v.get("none"), std::nullopt);
}

TEST_P(SharedValuesTest, GetManyGivesTheNamesThatHaveAValue) {
  SharedValues& v = *values_;
  EXPECT_TRUE(v.getMany({}).empty());
  v.set("Room_1_x", "一");
  v.set("room_3_X", "");
  const SharedValues::Found found = v.getMany({"ROOM_1_X", "Room_2_x", "Room_3_x", "room_1_x"});
  EXPECT_EQ(found.size(), 2u);
  EXPECT_EQ(found.at("room_1_x"), "一") << "names compare without letter case";
  EXPECT_EQ(found.at("Room_3_x"), "");
  EXPECT_FALSE(found.count("Room_2_x"));
}

TEST_P(SharedValuesTest, AnotherHostSeesEveryChange) {
  SharedValues& mine = *values_;
  SharedValues& theirs = otherHost();
  mine.set("topic", "a");
  EXPECT_EQ(theirs.get("topic"), "a");
  theirs.update("topic", [](const std::optional<std::string>& c) { return *c + "b"; });
  EXPECT_EQ(mine.get("topic"), "ab");
  theirs.remove("topic");
  EXPECT_EQ(mine.get("topic"), std::nullopt);
}

// Writers on their own connections, as hosts are: no increment is lost,
// neither the first (both insert) nor a later one (both update).
TEST_P(SharedValuesTest, UpdatesAtOnceAllCount) {
  constexpr int kWriters = 4, kEach = 25;
  std::vector<std::unique_ptr<db::Connection>> conns;
  std::vector<std::unique_ptr<SharedValues>> hosts;
  for (int i = 0; i < kWriters; ++i) {
    if (GetParam()) {
      conns.push_back(env_.dbFactory->open(connectString_));
      hosts.push_back(std::make_unique<DatabaseSharedValues>(*conns.back()));
    }
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < kWriters; ++i) {
    SharedValues& v = GetParam() ? *hosts[i] : *values_;
    threads.emplace_back([&v] {
      for (int n = 0; n < kEach; ++n)
        v.update("count", [](const std::optional<std::string>& c) {
          return std::to_string((c ? std::stoi(*c) : 0) + 1);
        });
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(values_->get("count"), std::to_string(kWriters * kEach));
}

class SharedValuesRetryTest : public testkit::PageTest {};

// The benches read how often a host's updates had to read again: only a
// writer between the read and the write costs a retry, and the change is
// then made on top of that writer's value.
TEST_F(SharedValuesRetryTest, AWriterInBetweenCostsOneRetry) {
  DatabaseSharedValues mine(db());
  const auto otherConn = env_.dbFactory->open(connectString_);
  DatabaseSharedValues theirs(*otherConn);
  mine.set("n", "1");
  mine.update("n", [](const std::optional<std::string>& c) { return std::to_string(std::stoi(*c) + 1); });
  EXPECT_EQ(mine.retries(), 0);
  bool first = true;
  mine.update("n", [&](const std::optional<std::string>& c) {
    if (first) {
      first = false;
      theirs.set("n", "10");
    }
    return std::to_string(std::stoi(*c) + 1);
  });
  EXPECT_EQ(mine.get("n"), "11");
  EXPECT_EQ(mine.retries(), 1);
  EXPECT_EQ(theirs.retries(), 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, SharedValuesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Database" : "InProcess"; });

// The page connection's engine decides: the embedded one keeps the values in
// the host, a server engine in the database, and a page without a
// connection (it failed to open) still counts in the host.
class SharedValuesChoiceTest : public testkit::PageTest {};

TEST_F(SharedValuesChoiceTest, FollowsThePageConnection) {
  Request request(Request::Init{});
  Response response;
  Session session("s");
  Server server(webRoot_, "/");
  runtime::PageContext ctx{env_, request, response, session, env_.application, server, "", ""};
  EXPECT_EQ(&runtime::sharedValues(ctx), &env_.sharedValues);
  ctx.conn = env_.dbFactory->open(connectString_);
  SharedValues& chosen = runtime::sharedValues(ctx);
  chosen.set("choice", "1");
  if (ctx.conn->engine() == "sqlite") {
    EXPECT_EQ(&chosen, &env_.sharedValues);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_SharedValue").toInt64(), 0);
  } else {
    EXPECT_NE(&chosen, &env_.sharedValues);
    EXPECT_EQ(scalar("SELECT ValueText FROM OA_SharedValue WHERE ValueName = ?", {"choice"}).toText(), "1");
    // A new connection of the page gets a form on the new one.
    ctx.conn = env_.dbFactory->open(connectString_);
    EXPECT_EQ(runtime::sharedValues(ctx).get("choice"), "1");
  }
}

// The values of another host's writes, with the reads counted; `during`
// runs inside a read, after the value was read, as another thread would.
class CountedValues final : public SharedValues {
 public:
  std::optional<std::string> get(std::string_view name) override {
    ++reads;
    std::optional<std::string> v = store.get(name);
    if (during) std::exchange(during, nullptr)();
    return v;
  }
  Found getMany(const std::vector<std::string>& names) override { return store.getMany(names); }
  void set(std::string_view name, std::string_view value) override { store.set(name, value); }
  void remove(std::string_view name) override { store.remove(name); }
  void update(std::string_view name, const Change& change) override { store.update(name, change); }
  LocalSharedValues store;
  int reads = 0;
  std::function<void()> during;
};

TEST(RecentValuesTest, ReadsAValueOnceInTheLifetime) {
  CountedValues values;
  RecentValues recent;
  values.store.set("StaffSignIns.clerk", "g1");
  EXPECT_EQ(recent.get(values, "StaffSignIns.clerk", 100.0, 1), "g1");
  values.store.set("StaffSignIns.clerk", "g2");  // another host's write
  EXPECT_EQ(recent.get(values, "staffsignins.CLERK", 100.9, 1), "g1") << "names compare without letter case";
  EXPECT_EQ(values.reads, 1);
  EXPECT_EQ(recent.get(values, "StaffSignIns.clerk", 101.0, 1), "g2") << "read again once the lifetime is over";
  EXPECT_EQ(values.reads, 2);
  // No value is kept as well: an account that never had a new password.
  EXPECT_EQ(recent.get(values, "StaffSignIns.other", 101.0, 1), std::nullopt);
  EXPECT_EQ(recent.get(values, "StaffSignIns.other", 101.5, 1), std::nullopt);
  EXPECT_EQ(values.reads, 3);
  // A clock set back makes every kept read old.
  EXPECT_EQ(recent.get(values, "StaffSignIns.clerk", 50.0, 1), "g2");
  EXPECT_EQ(values.reads, 4);
}

TEST(RecentValuesTest, ThisHostsWriteCountsAtOnce) {
  CountedValues values;
  RecentValues recent;
  values.store.set("v", "old");
  EXPECT_EQ(recent.get(values, "v", 10.0, 1), "old");
  recent.set(values, "v", "new", 10.1, 1);
  EXPECT_EQ(values.store.get("v"), "new");
  EXPECT_EQ(recent.get(values, "v", 10.2, 1), "new");
  EXPECT_EQ(values.reads, 1);
}

// A read that began before a write of this host may bring the older value
// back after the write was kept: the write stays.
TEST(RecentValuesTest, AReadBegunBeforeAWriteNeverHidesIt) {
  CountedValues values;
  RecentValues recent;
  values.store.set("v", "old");
  values.during = [&] { recent.set(values, "v", "new", 10.0, 1); };
  EXPECT_EQ(recent.get(values, "v", 10.0, 1), "old") << "what the read found";
  EXPECT_EQ(recent.get(values, "v", 10.1, 1), "new");
  EXPECT_EQ(values.reads, 1);
}

// A sign-in reads afresh, whatever is kept, and what it read serves the
// views after it; a name nothing was kept for is not kept by it, since
// the names a sign-in is asked for are the sender's.
TEST(RecentValuesTest, AFreshReadReplacesWhatIsKept) {
  CountedValues values;
  RecentValues recent;
  values.store.set("v", "g1");
  EXPECT_EQ(recent.get(values, "v", 10.0, 1), "g1");
  values.store.set("v", "g2");
  EXPECT_EQ(recent.read(values, "v", 10.2, 1), "g2");
  EXPECT_EQ(recent.get(values, "v", 10.3, 1), "g2");
  EXPECT_EQ(values.reads, 2);
  EXPECT_EQ(recent.read(values, "unknown", 10.3, 1), std::nullopt);
  EXPECT_EQ(recent.get(values, "unknown", 10.4, 1), std::nullopt);
  EXPECT_EQ(values.reads, 4) << "read again: the fresh read kept nothing";
}

TEST(RecentValuesTest, ALifetimeOfNothingReadsEveryTime) {
  CountedValues values;
  RecentValues recent;
  recent.set(values, "v", "g1", 10.0, 0);
  EXPECT_EQ(recent.get(values, "v", 10.0, 0), "g1");
  EXPECT_EQ(recent.get(values, "v", 10.0, 0), "g1");
  EXPECT_EQ(values.reads, 2);
}

}  // namespace
}  // namespace lumora
