// The embedded engine's writers of one process take the write lock in the
// order they asked for it, each woken as the one before commits; a lock
// another process holds is still waited for.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/db.h"
#include "platform/db/sqlite_driver.h"
#include "tests/platform/db/db_fixture.h"

namespace lumora::db {
namespace {

using testing::col;

class WriteGate : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (onPostgres()) GTEST_SKIP() << "the embedded engine's lock";
    db().createTable("W", {col("Id", ColumnType::Identity), col("Writer", ColumnType::Int)});
  }
  std::string file() const { return sqlitePathFor(ConnectionText::parse(text_)); }
  // Until `n` writers wait at the file's lock; the bound is a safety net.
  bool waiting(std::size_t n) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (embeddedWritersWaiting(file()) < n) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

// Writes of their own and whole transactions, asked for one after another
// while a transaction holds the lock, commit in that order once it ends.
TEST_F(WriteGate, WritersTakeTheLockInTheOrderTheyAsked) {
  constexpr int kWriters = 6;
  std::vector<std::future<void>> writers;
  std::vector<std::unique_ptr<Connection>> conns;
  for (int k = 0; k < kWriters; ++k) conns.push_back(open());
  {
    auto tx = db().begin();
    db().execute("INSERT INTO W (Writer) VALUES (0)");
    for (int k = 1; k <= kWriters; ++k) {
      writers.push_back(std::async(std::launch::async, [k, conn = conns[k - 1].get()] {
        if (k % 2) {
          conn->execute("INSERT INTO W (Writer) VALUES (?)", {k});
          return;
        }
        auto own = conn->begin();
        conn->execute("INSERT INTO W (Writer) VALUES (?)", {k});
        own.commit();
      }));
      ASSERT_TRUE(waiting(static_cast<std::size_t>(k))) << "writer " << k << " asked";
    }
    tx.commit();
  }
  for (auto& w : writers) w.get();
  std::string order;
  for (const Row& r : db().query("SELECT Writer FROM W ORDER BY Id")) order += r[0].toText();
  EXPECT_EQ(order, "0123456");
  EXPECT_EQ(embeddedWritersWaiting(file()), 0u);
}

// However a write ends, the lock is free for the next: a failed write of
// its own, a transaction rolled back, one whose connection goes back to
// the pool unfinished, one whose statement failed inside it. (A lock left
// held would keep the next writer waiting until it failed.)
TEST_F(WriteGate, EveryEndOfAWriteFreesTheLock) {
  db().execute("INSERT INTO W (Id, Writer) VALUES (1, 0)");
  const std::vector<std::pair<std::string, std::function<void()>>> ends = {
      {"AFailedWrite", [&] { EXPECT_THROW(open()->execute("INSERT INTO W (Id, Writer) VALUES (1, 1)"), DbError); }},
      {"ARollBack",
       [&] {
         auto conn = open();
         auto tx = conn->begin();
         conn->execute("INSERT INTO W (Writer) VALUES (2)");
         tx.rollback();
       }},
      {"AConnectionBackToThePoolInATransaction",
       [&] {
         auto conn = open();
         conn->driver().begin();
         conn->execute("INSERT INTO W (Writer) VALUES (3)");
       }},
      {"AFailureInside",
       [&] {
         auto conn = open();
         auto tx = conn->begin();
         EXPECT_THROW(conn->execute("INSERT INTO W (Id, Writer) VALUES (1, 4)"), DbError);
       }},
  };
  for (const auto& [name, end] : ends) {
    SCOPED_TRACE(name);
    end();
    EXPECT_EQ(embeddedWritersWaiting(file()), 0u);
    auto next = std::async(std::launch::async, [this] { open()->execute("INSERT INTO W (Writer) VALUES (9)"); });
    EXPECT_NO_THROW(next.get());
  }
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM W WHERE Writer = 9").toInt64(), 4);
}

// A transaction of another process (a handle of its own, as the backup
// tool's) holds the lock: a write of this one waits for it and then
// writes.
TEST_F(WriteGate, ALockAnotherProcessHoldsIsWaitedFor) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO W (Writer) VALUES (9)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  auto writer = std::async(std::launch::async, [this] { open()->execute("INSERT INTO W (Writer) VALUES (1)"); });
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  writer.get();
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM W").toInt64(), 2);
}

}  // namespace
}  // namespace lumora::db
