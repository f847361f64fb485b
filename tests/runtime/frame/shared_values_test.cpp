// The shared values in both forms, the choice between them, the login
// failure counts that several hosts on one database count together, and
// what a host keeps of the values it has read.
#include "runtime/frame/shared_values.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/db/statement_count.h"
#include "runtime/frame/page.h"
#include "runtime/setup/install.h"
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

Date at(int minute) { return Date{2026, 1, 5, 8, minute, 0}; }

// A step reads all its names at once and writes what it returns; a name
// it leaves out stays, and one it empties is gone (in the database its row
// stays empty, fading at once, for the sweep): no row is made for a name
// that had none. One statement reads and one writes.
TEST_P(SharedValuesTest, AStepChangesSeveralNamesTogether) {
  SharedValues& v = *values_;
  v.set("a", "1");
  v.set("b", "2");
  SharedValues::Found seen;
  const long long before = db::statementsOnThisThread();
  v.updateTogether({"b", "A", "c", "d"}, [&](const SharedValues::Found& current) {
    seen = current;
    return SharedValues::Changes{{"a", SharedValues::Fading{"11", at(10)}}, {"b", std::nullopt},
                                 {"c", SharedValues::Fading{"3", at(20)}}, {"d", std::nullopt}};
  });
  if (GetParam()) EXPECT_EQ(db::statementsOnThisThread() - before, 2);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen["a"], "1");
  EXPECT_EQ(seen["b"], "2");
  EXPECT_EQ(v.get("a"), "11");
  EXPECT_EQ(v.get("b"), std::nullopt);
  EXPECT_EQ(v.get("c"), "3");
  EXPECT_EQ(v.get("d"), std::nullopt);
  if (!GetParam()) return;
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_SharedValue").toInt64(), 3) << "no row for d";
  Date later = clock_.now();
  later.second += 1;
  v.removeFaded(later);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_SharedValue").toInt64(), 2) << "b's row swept";
}

// Steps at once on their own connections, naming their values in opposite
// orders: none waits on another for good, and no change is lost.
TEST_P(SharedValuesTest, StepsAtOnceNeitherDeadlockNorLoseAChange) {
  constexpr int kSteppers = 4, kEach = 20;
  std::vector<std::unique_ptr<db::Connection>> conns;
  std::vector<std::unique_ptr<SharedValues>> hosts;
  for (int i = 0; i < kSteppers && GetParam(); ++i) {
    conns.push_back(env_.dbFactory->open(connectString_));
    hosts.push_back(std::make_unique<DatabaseSharedValues>(*conns.back()));
  }
  const auto plusOne = [](const SharedValues::Found& current, const std::string& name) {
    const auto it = current.find(name);
    return SharedValues::Fading{std::to_string((it == current.end() ? 0 : std::stoi(it->second)) + 1), at(59)};
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kSteppers; ++i) {
    SharedValues& v = GetParam() ? *hosts[i] : *values_;
    const std::vector<std::string> names = i % 2 ? std::vector<std::string>{"x", "y"} : std::vector<std::string>{"Y", "X"};
    threads.emplace_back([&v, names, plusOne] {
      for (int n = 0; n < kEach; ++n)
        v.updateTogether(names, [&](const SharedValues::Found& current) {
          return SharedValues::Changes{{"x", plusOne(current, "x")}, {"y", plusOne(current, "y")}};
        });
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(values_->get("x"), std::to_string(kSteppers * kEach));
  EXPECT_EQ(values_->get("y"), std::to_string(kSteppers * kEach));
}

// Only values whose fade time has passed go; a value set again without
// one stays however old.
TEST_P(SharedValuesTest, TheSweepRemovesWhatHasFaded) {
  SharedValues& v = *values_;
  v.updateTogether({"old", "young", "kept"}, [](const SharedValues::Found&) {
    return SharedValues::Changes{{"old", SharedValues::Fading{"1", at(10)}},
                                 {"young", SharedValues::Fading{"2", at(30)}},
                                 {"kept", SharedValues::Fading{"3", at(10)}}};
  });
  v.set("kept", "3 for good");
  v.set("plain", "4");
  v.removeFaded(at(10));
  EXPECT_EQ(v.get("old"), "1") << "not before its time";
  v.removeFaded(at(11));
  EXPECT_EQ(v.get("old"), std::nullopt);
  EXPECT_EQ(v.get("young"), "2");
  EXPECT_EQ(v.get("kept"), "3 for good");
  EXPECT_EQ(v.get("plain"), "4");
  v.removeFaded(at(31));
  EXPECT_EQ(v.get("young"), std::nullopt);
  EXPECT_EQ(v.get("kept"), "3 for good");
}

// The database form on the test's engine.
class SharedValuesDatabaseTest : public testkit::PageTest {};

// The sweep of a database finds the faded rows by an index, however many
// rows the table holds.
TEST_F(SharedValuesDatabaseTest, TheSweepReadsByAnIndex) {
  const std::string sweep = "SELECT ValueName FROM OA_SharedValue WHERE FadeTime < ? ORDER BY FadeTime LIMIT 500";
  std::string plan;
  if (db().engine() == "postgresql") {
    exec("SET enable_seqscan = off");
    for (const auto& row : query("EXPLAIN " + sweep, {at(1)})) plan += row[0].toText() + "\n";
    exec("SET enable_seqscan = on");
    EXPECT_THAT(plan, ::testing::HasSubstr("ix_oa_sharedvalue_fade"));
  } else {
    for (const auto& row : query("EXPLAIN QUERY PLAN " + sweep, {at(1)})) plan += row["detail"].toText() + "\n";
    EXPECT_THAT(plan, ::testing::HasSubstr("IX_OA_SharedValue_Fade"));
  }
}

// Login counts stored before fade times get one a day after their last
// change; other values get none.
TEST_F(SharedValuesDatabaseTest, AnOlderDatabasesLoginCountsFade) {
  exec("UPDATE OA_SchemaVersion SET Version = 17");
  exec("INSERT INTO OA_SharedValue (ValueName, ValueText, Revision, ChangeTime) VALUES"
       " ('LoginFailures.pair 10.0.0.1 zhang', '3 2026-01-05 08:00:00', 1, ?), ('Room_1_x', 'a', 1, ?)",
       {at(0), at(0)});
  runtime::prepareDatabase(db());
  EXPECT_EQ(scalar("SELECT FadeTime FROM OA_SharedValue WHERE ValueName = 'LoginFailures.pair 10.0.0.1 zhang'").toDate(),
            (Date{2026, 1, 6, 8, 0, 0}));
  EXPECT_TRUE(scalar("SELECT FadeTime FROM OA_SharedValue WHERE ValueName = 'Room_1_x'").isNull());
  DatabaseSharedValues(db()).removeFaded(Date{2026, 1, 6, 8, 0, 1});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_SharedValue").toInt64(), 1);
}

// A step of the database form never joins the transaction the page holds:
// it is committed when the page's work is rolled back.
TEST_F(SharedValuesDatabaseTest, AStepStaysOutOfThePagesTransaction) {
  // The embedded engine has one writer at a time, and keeps these values
  // in the host's memory.
  if (db().engine() == "sqlite") GTEST_SKIP();
  const auto pageConn = env_.dbFactory->open(connectString_);
  DatabaseSharedValues values(*pageConn, [&] { return env_.dbFactory->open(connectString_); });
  {
    db::Transaction tx = pageConn->begin();
    pageConn->execute("INSERT INTO OA_SharedValue (ValueName, ValueText) VALUES ('page', 'x')");
    values.updateTogether({"step"}, [](const SharedValues::Found&) {
      return SharedValues::Changes{{"step", SharedValues::Fading{"1", at(50)}}};
    });
  }
  EXPECT_EQ(DatabaseSharedValues(db()).get("step"), "1");
  EXPECT_EQ(DatabaseSharedValues(db()).get("page"), std::nullopt);
}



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
// the host, save what a sign-in proves, which it keeps in the database; a
// server engine keeps all in the database, and a page without a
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
    EXPECT_EQ(env_.sharedValues.get("choice"), "1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_SharedValue").toInt64(), 0);
    // What a sign-in proves, read and written together with host values.
    const std::string generation = "StaffSignIns.zhang", proved = "LoginFailures.proved 10.0.0.7 zhang";
    SharedValues::Snapshot seen = chosen.readForChange({"choice", generation, proved});
    EXPECT_EQ(seen["choice"].text, "1");
    EXPECT_TRUE(chosen
                    .writeSeen(seen, {{"choice", SharedValues::Fading{"2", Date{2030, 1, 1}}},
                                      {generation, SharedValues::Fading{"g1", Date{2030, 1, 1}}},
                                      {proved, SharedValues::Fading{"p1", Date{2030, 1, 1}}}})
                    .empty());
    EXPECT_EQ(env_.sharedValues.get("choice"), "2");
    EXPECT_FALSE(env_.sharedValues.get(generation));
    EXPECT_EQ(scalar("SELECT ValueText FROM OA_SharedValue WHERE ValueName = ?", {generation}).toText(), "g1");
    EXPECT_EQ(scalar("SELECT ValueText FROM OA_SharedValue WHERE ValueName = ?", {proved}).toText(), "p1");
    EXPECT_EQ(chosen.getMany({"choice", generation}).size(), 2u);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_SharedValue").toInt64(), 2) << "the host's value stays in the host";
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
  Snapshot readForChange(const std::vector<std::string>& names) override { return store.readForChange(names); }
  std::vector<std::string> writeSeen(Snapshot& seen, const Changes& changes) override {
    return store.writeSeen(seen, changes);
  }
  void removeFaded(const Date& now) override { store.removeFaded(now); }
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
