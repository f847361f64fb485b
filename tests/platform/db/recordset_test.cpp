// Recordsets, updates, keys, transactions, run-time tables and the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include "platform/db/db.h"
#include "platform/db/sqlite_driver.h"
#include "platform/db/statement_count.h"
#include "tests/platform/db/db_fixture.h"

namespace lumora::db {
namespace {

using testing::col;

class Items : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    db().createTable("Item", {col("Id", ColumnType::Identity),
                              col("Name", ColumnType::VarChar, 30),
                              col("Qty", ColumnType::Int, 0, "0"),
                              col("Photo", ColumnType::Image)});
    auto tx = db().begin();
    for (int i = 1; i <= 23; ++i) exec("INSERT INTO Item (Name) VALUES (?)", {"item" + std::to_string(i)});
    tx.commit();
  }
  long long count() { return db().scalar("SELECT COUNT(*) FROM Item").toInt64(); }
};

TEST_F(Items, PagesByMovingFromTheFirstRow) {
  struct Page {
    long long page, firstId, rows;
  };
  for (const Page p : {Page{1, 1, 9}, Page{2, 10, 9}, Page{3, 19, 5}}) {
    SCOPED_TRACE(p.page);
    Recordset rs = db().query("SELECT Id, Name FROM Item ORDER BY Id");
    ASSERT_EQ(rs.recordCount(), 23);  // known before a row is read
    rs.move((p.page - 1) * 9);
    EXPECT_EQ(rs["id"].toInt64(), p.firstId);
    long long shown = 0;
    for (; !rs.eof() && shown < 9; rs.moveNext()) ++shown;
    EXPECT_EQ(shown, p.rows);
  }
}

// A connection that let go of what it kept (its statements, its cache of
// pages) answers as before, inside a transaction too, where the writes not
// yet committed stay its own and commit.
TEST_F(Items, AConnectionThatLetGoOfItsMemoryAnswersAsBefore) {
  const std::string sql = "SELECT Name FROM Item WHERE Id = ?";
  EXPECT_EQ(db().scalar(sql, {3}).toText(), "item3");
  db().releaseMemory();
  EXPECT_EQ(db().scalar(sql, {3}).toText(), "item3");
  {
    auto tx = db().begin();
    exec("UPDATE Item SET Name = ? WHERE Id = ?", {"changed", 3});
    db().releaseMemory();
    EXPECT_EQ(db().scalar(sql, {3}).toText(), "changed");
    exec("INSERT INTO Item (Name) VALUES (?)", {"item24"});
    tx.commit();
  }
  db().releaseMemory();
  EXPECT_EQ(db().scalar(sql, {3}).toText(), "changed");
  EXPECT_EQ(count(), 24);
}

TEST_F(Items, CursorEndsAndFields) {
  Recordset rs = db().query("SELECT Id, Name AS Label FROM Item WHERE Id <= 3 ORDER BY Id");
  EXPECT_FALSE(rs.bof());
  EXPECT_FALSE(rs.eof());
  EXPECT_EQ(rs.fieldCount(), 2);
  EXPECT_EQ(rs.fieldName(1), "Label");
  EXPECT_EQ(rs["LABEL"].toText(), "item1");
  EXPECT_EQ(rs[1].toText(), "item1");
  EXPECT_TRUE(rs.hasField("label"));
  try {
    rs["Name"];
    ADD_FAILURE() << "found";
  } catch (const DbError& e) {
    EXPECT_EQ(e.number(), kNoSuchField);
  }
  EXPECT_THROW(rs[2], DbError);
  rs.move(10);
  EXPECT_TRUE(rs.eof());
  try {
    rs["Id"];
    ADD_FAILURE() << "read at EOF";
  } catch (const DbError& e) {
    EXPECT_EQ(e.number(), kNoCurrentRecord);
  }
  EXPECT_THROW(rs.moveNext(), DbError);
  rs.move(-2);
  EXPECT_EQ(rs["Id"].toInt64(), 2);
  rs.move(-5);
  EXPECT_TRUE(rs.bof());
  rs.moveFirst();  // the rewind after writing a thread
  EXPECT_EQ(rs["Id"].toInt64(), 1);
  long long walked = 0;
  for (const Row& row : rs) walked += row["id"].toInt64();
  EXPECT_EQ(walked, 6);

  Recordset none = db().query("SELECT Id FROM Item WHERE Id < 0");
  EXPECT_TRUE(none.eof());
  EXPECT_TRUE(none.bof());
  EXPECT_EQ(none.recordCount(), 0);
  EXPECT_EQ(none.fieldCount(), 1);
  EXPECT_THROW(none.move(1), DbError);
}

TEST_F(Items, FieldNamesKeepTheirSpelling) {
  const Recordset all = db().query("SELECT * FROM Item WHERE Id = 1");
  std::vector<std::string> names;
  for (int i = 0; i < all.fieldCount(); ++i) names.push_back(all.fieldName(i));
  EXPECT_EQ(names, (std::vector<std::string>{"Id", "Name", "Qty", "Photo"}));
  const Recordset some = db().query("SELECT qty, Name AS ItemName FROM Item WHERE Id = 1");
  EXPECT_EQ(some.fieldName(0), "Qty");  // as the table declares it
  EXPECT_EQ(some.fieldName(1), "ItemName");  // as the statement spells it
}

TEST_F(Items, DeletedKeyIsNotHandedOutAgain) {
  exec("DELETE FROM Item WHERE Id = 23");
  exec("INSERT INTO Item (Name) VALUES ('next')");
  EXPECT_EQ(db().lastInsertId("Item").toInt64(), 24);
}

TEST_F(Items, LastInsertIdIsThisConnectionsInsert) {
  auto other = open();
  exec("INSERT INTO Item (Name) VALUES ('mine')");
  other->execute("INSERT INTO Item (Name) VALUES ('theirs')");
  EXPECT_EQ(db().lastInsertId("Item").toInt64(), 24);
  EXPECT_EQ(other->lastInsertId("Item").toInt64(), 25);
}

TEST_F(Items, TransactionRollsBackOnExceptionAndOnDestruction) {
  try {
    auto tx = db().begin();
    exec("DELETE FROM Item");
    throw std::runtime_error("page failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(count(), 23);
  {
    auto tx = db().begin();
    exec("DELETE FROM Item WHERE Id = 1");
  }
  EXPECT_EQ(count(), 23);
  {
    auto tx = db().begin();
    exec("DELETE FROM Item WHERE Id = 1");
    tx.commit();
  }
  EXPECT_EQ(count(), 22);
  EXPECT_FALSE(db().inTransaction());
}

TEST_F(Items, NestedBeginCountsDepthAndInnerRollbackLosesAll) {
  {
    auto outer = db().begin();
    {
      auto inner = db().begin();
      exec("DELETE FROM Item WHERE Id = 1");
      inner.commit();
    }
    EXPECT_TRUE(db().inTransaction());
    outer.commit();
  }
  EXPECT_EQ(count(), 22);
  {
    auto outer = db().begin();
    exec("DELETE FROM Item WHERE Id = 2");
    { auto inner = db().begin(); }  // rolled back
    exec("DELETE FROM Item WHERE Id = 3");
    EXPECT_THROW(outer.commit(), DbError);  // not a success: nothing was written
  }
  EXPECT_EQ(count(), 22);
  EXPECT_FALSE(db().inTransaction());
}

TEST_F(Items, UpdateRefusedWhenRowChangedOrGone) {
  auto other = open();
  struct Case {
    const char* name;
    const char* meanwhile;
  };
  for (const Case c : {Case{"OtherColumnChanged", "UPDATE Item SET Qty = 5 WHERE Id = 1"},
                       Case{"OnlyLetterCaseChanged", "UPDATE Item SET Name = 'ITEM1' WHERE Id = 1"},
                       Case{"Deleted", "DELETE FROM Item WHERE Id = 1"}}) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM Item WHERE Id = 1");
    exec("INSERT INTO Item (Id, Name) VALUES (1, 'item1')");
    Recordset rs = db().openForUpdate("Item", "Id = ?", {1});
    ASSERT_FALSE(rs.eof());
    other->execute(c.meanwhile);
    rs.set("Name", "mine");
    try {
      rs.update();
      ADD_FAILURE() << "the later write went through";
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), kRowChanged);
    }
    EXPECT_EQ(db().query("SELECT Id FROM Item WHERE Name = 'mine'").recordCount(), 0);
  }
}

TEST_F(Items, UpdateWritesChangedFieldsAndReadsRowBack) {
  Recordset rs = db().openForUpdate("Item", "Id >= ? ORDER BY Id DESC", {22});
  ASSERT_EQ(rs.recordCount(), 2);
  EXPECT_EQ(rs["Id"].toInt64(), 23);
  rs.set("qty", 7);
  EXPECT_EQ(rs["Qty"].toInt64(), 7);  // the edit shows before update()
  rs.update();
  rs.set("Name", "again");  // the row as re-read is the base of the next check
  rs.moveNext();            // a pending edit is written before the cursor moves
  EXPECT_EQ(rs["Id"].toInt64(), 22);
  EXPECT_EQ(db().scalar("SELECT Name || ':' || Qty FROM Item WHERE Id = 23").toText(), "again:7");
  EXPECT_EQ(db().scalar("SELECT Qty FROM Item WHERE Id = 22").toInt64(), 0);
}

// The page bench finds pages that read row by row from this count: each
// statement sent counts once, whichever call sent it; reading a recordset's
// rows sends none.
TEST_F(Items, StatementCountCountsEachStatementSent) {
  struct Step {
    const char* name;
    std::function<void(Connection&)> run;
    long long statements;
  };
  const Step steps[] = {
      {"query", [](Connection& c) { c.query("SELECT Id FROM Item WHERE Id < ?", {5}); }, 1},
      {"scalar", [](Connection& c) { c.scalar("SELECT COUNT(*) FROM Item"); }, 1},
      {"execute", [](Connection& c) { c.execute("UPDATE Item SET Qty = 1 WHERE Id = ?", {3}); }, 1},
      {"walkingRowsSendsNothing",
       [](Connection& c) {
         Recordset rs = c.query("SELECT Id, Name FROM Item");
         for (; !rs.eof(); rs.moveNext()) (void)rs["Name"];
       },
       1},
      {"updatableRecordsetAndItsUpdate",
       [](Connection& c) {
         Recordset rs = c.openForUpdate("Item", "Id = ?", {4});
         rs.set("Qty", 9);
         rs.update();
       },
       2},
      {"queryReadOnly", [](Connection& c) { c.queryReadOnly("SELECT Name FROM Item"); }, 1},
      {"eachRow", [](Connection& c) { c.eachRow("SELECT Id FROM Item", {}, [](const std::vector<Value>&) {}); }, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const long long before = db().statements();
    const long long onThread = statementsOnThisThread();
    s.run(db());
    EXPECT_EQ(db().statements() - before, s.statements);
    EXPECT_EQ(statementsOnThisThread() - onThread, s.statements);
  }
}

// A row read as the engine reads it holds what the same row of a query
// holds, though its values are filled again for every row: a long text
// before a short one, a text before NULL and back, a number beside them.
TEST_F(Items, EachRowGivesWhatTheQueryGives) {
  exec("UPDATE Item SET Name = NULL WHERE Id IN (4, 5, 9)");
  exec("UPDATE Item SET Name = ? WHERE Id = 6", {std::string(30, 'x')});
  exec("UPDATE Item SET Name = '', Qty = 7 WHERE Id = 7");
  const std::string sql = "SELECT Id, Name, Qty FROM Item WHERE Id > ? ORDER BY Id";
  const Recordset whole = db().query(sql, {2});
  std::vector<std::vector<Value>> rows;
  db().eachRow(sql, {2}, [&](const std::vector<Value>& row) { rows.push_back(row); });
  ASSERT_EQ(static_cast<long long>(rows.size()), whole.recordCount());
  std::size_t i = 0;
  for (const Row& expected : whole) {
    SCOPED_TRACE(expected[0].toText());
    ASSERT_EQ(rows[i].size(), 3u);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(rows[i][c].kind(), expected[c].kind());
      EXPECT_EQ(rows[i][c].toText(), expected[c].toText());
    }
    ++i;
  }
  EXPECT_THROW(db().eachRow("SELECT Nothing FROM Item", {}, [](const std::vector<Value>&) {}), DbError);
  // The connection serves the next statement after a failed one.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Item WHERE Name IS NULL").toInt64(), 3);
}

// A row handler that fails ends the read; the cursor is closed for the
// next statement.
TEST_F(Items, EachRowStopsAtAFailingHandler) {
  int seen = 0;
  EXPECT_THROW(db().eachRow("SELECT Id FROM Item ORDER BY Id", {},
                            [&](const std::vector<Value>&) {
                              if (++seen == 3) throw std::runtime_error("stop");
                            }),
               std::runtime_error);
  EXPECT_EQ(seen, 3);
  int again = 0;
  db().eachRow("SELECT Id FROM Item ORDER BY Id", {}, [&](const std::vector<Value>&) { ++again; });
  EXPECT_EQ(again, 23);
}

// The benches count a page's statements on its thread: what another thread
// sends is not counted here.
TEST_F(Items, ThreadCountLeavesOtherThreadsOut) {
  const long long before = statementsOnThisThread();
  long long there = 0;
  std::thread other([&] {
    const long long start = statementsOnThisThread();
    db().scalar("SELECT COUNT(*) FROM Item");
    there = statementsOnThisThread() - start;
  });
  other.join();
  EXPECT_EQ(there, 1);
  EXPECT_EQ(statementsOnThisThread(), before);
}

TEST_F(Items, AddNewWhenNoRowHasTheKey) {
  Recordset rs = db().openForUpdate("Item", "Id = ?", {999});
  ASSERT_TRUE(rs.eof());
  rs.addNew();
  rs.set("Name", "new");
  rs.set("Photo", Value::bytes(std::string(100, 'p')));
  rs.update();
  EXPECT_EQ(rs.newKey().toInt64(), 24);
  EXPECT_EQ(rs["Id"].toInt64(), 24);  // read back from the row after the insert
  EXPECT_EQ(rs["Qty"].toInt64(), 0);  // the column default
  EXPECT_EQ(rs.getChunk("Photo", 10), std::string(10, 'p'));
  EXPECT_EQ(db().scalar("SELECT length(Photo) FROM Item WHERE Id = 24").toInt64(), 100);

  rs.addNew();  // nothing set: every column takes its default
  rs.update();
  EXPECT_EQ(rs.newKey().toInt64(), 25);
  EXPECT_EQ(rs.recordCount(), 2);
}

TEST_F(Items, ReadOnlyRecordsetRefusesEdits) {
  Recordset rs = db().query("SELECT * FROM Item");
  for (auto edit : {+[](Recordset& r) { r.addNew(); }, +[](Recordset& r) { r.set("Name", "x"); }}) {
    try {
      edit(rs);
      ADD_FAILURE() << "edited";
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), kNotUpdatable);
    }
  }
  Recordset up = db().openForUpdate("Item", "Id = 1");
  EXPECT_THROW(up.set("NoSuchColumn", 1), DbError);
  EXPECT_EQ(db().openForUpdate("Item", "ORDER BY Id DESC")["Id"].toInt64(), 23);
}

class RunTime : public testing::DbTest {};

TEST_F(RunTime, TableChangesKeepRowsAndKeys) {
  const std::string t = userTableName(7);
  db().createTable(t, {col("ID", ColumnType::Identity),
                       col("ApplyUser", ColumnType::VarChar, 30),
                       col("Amount", ColumnType::Int, 0, "0")});
  db().execute("CREATE INDEX IX_user7 ON " + t + " (ApplyUser)");
  for (const char* u : {"li", "wang", "zhao"}) exec("INSERT INTO " + t + " (ApplyUser) VALUES (?)", {u});
  exec("DELETE FROM " + t + " WHERE ID = 3");

  setDatabaseClock([] { return Date{2005, 3, 8, 10, 0, 0}; });
  db().addColumn(t, col("Note", ColumnType::VarChar, 30));
  db().addColumn(t, col("ApplyDate", ColumnType::DateTime, 0, "NOW"));  // rebuilds
  EXPECT_EQ(db().columnsOf(t),
            (std::vector<std::string>{"ID", "ApplyUser", "Amount", "Note", "ApplyDate"}));
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM " + t).toInt64(), 2);

  db().alterColumnType(t, col("ApplyUser", ColumnType::Text));
  const std::string longName(40, 'x');
  exec("INSERT INTO " + t + " (ApplyUser) VALUES (?)", {longName});
  EXPECT_EQ(db().lastInsertId(t).toInt64(), 4);  // 3 was deleted before the rebuild
  EXPECT_EQ(db().scalar("SELECT ApplyDate FROM " + t + " WHERE ID = 4").toDate(),
            (Date{2005, 3, 8, 10, 0, 0}));
  EXPECT_EQ(db().scalar("SELECT ApplyUser FROM " + t + " WHERE ApplyUser = 'LI'").toText(), "li");
  EXPECT_TRUE(indexExists("IX_user7"));

  // Narrowing below what is stored fails and leaves the table as it was.
  EXPECT_THROW(db().alterColumnType(t, col("ApplyUser", ColumnType::VarChar, 5)), DbError);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM " + t).toInt64(), 3);

  db().dropColumn(t, "Note");
  EXPECT_EQ(db().columnsOf(t).size(), 4u);
  db().dropTable(t);
  EXPECT_FALSE(db().tableExists(t));
}

TEST_F(RunTime, PoolHandsBackCleanHandles) {
  db().createTable("P", {col("A", ColumnType::Int)});
  {
    auto c = open();
    c->execute("BEGIN");  // left open by the page
    c->execute("INSERT INTO P VALUES (1)");
  }
  {
    auto c = open();
    auto tx = c->begin();  // would fail inside a transaction left open
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM P").toInt64(), 0);
  }
  if (onPostgres()) return;
  // A database file replaced under the pool (a restore) is opened afresh,
  // also by a thread that gave back a handle of the old file.
  std::promise<void> gaveBack, replaced;
  std::future<bool> seenAfter = std::async(std::launch::async, [&] {
    open()->execute("INSERT INTO P VALUES (2)");
    gaveBack.set_value();
    replaced.get_future().wait();
    return open()->tableExists("P");
  });
  gaveBack.get_future().wait();
  conn_.reset();
  std::filesystem::remove_all(dir_);
  conn_ = open();
  EXPECT_FALSE(db().tableExists("P"));
  replaced.set_value();
  EXPECT_FALSE(seenAfter.get());
}

// After a storm the handles that its threads kept for themselves are closed
// down to the few a quiet server uses, and those threads open afresh.
TEST_F(RunTime, QuietingClosesTheHandlesThreadsKeep) {
  if (onPostgres()) return;
  db().createTable("P", {col("A", ColumnType::Int)});
  constexpr std::size_t kThreads = 12;
  std::latch gaveBack(kThreads);
  std::promise<void> released;
  std::shared_future<void> quiet = released.get_future().share();
  std::vector<std::future<long long>> rows;
  for (std::size_t i = 0; i < kThreads; ++i)
    rows.push_back(std::async(std::launch::async, [&] {
      open()->execute("INSERT INTO P VALUES (1)");
      gaveBack.count_down();
      quiet.wait();
      return open()->scalar("SELECT COUNT(*) FROM P").toInt64();
    }));
  gaveBack.wait();
  EXPECT_GE(embeddedHandleCount(), kThreads + 1);
  releaseIdleHandles();
  EXPECT_LE(embeddedHandleCount(), 1u + 4u);  // the test's own and the quiet few
  released.set_value();
  for (auto& r : rows) EXPECT_EQ(r.get(), static_cast<long long>(kThreads));
}

// A connection that waits (a page on a password hash) hands its handle back
// whenever no transaction is open, also after a write of its own (which has
// committed then); its next statement takes a handle again. Only the key of
// an insert before it stays behind: asked for, it fails plainly rather than
// give another page's key, until the next write.
TEST_F(RunTime, HandBackOutsideATransactionAlsoAfterAWrite) {
  db().createTable("P", {col("Id", ColumnType::Identity), col("A", ColumnType::Int)});
  exec("INSERT INTO P (A) VALUES (1)");
  {
    auto c = open();
    c->scalar("SELECT COUNT(*) FROM P");
    EXPECT_TRUE(c->handBack());
    EXPECT_FALSE(c->handBack());  // nothing left to give
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM P").toInt64(), 1);
  }
  {
    auto c = open();
    auto tx = c->begin();
    c->execute("INSERT INTO P (A) VALUES (9)");
    EXPECT_FALSE(c->handBack()) << "a transaction keeps its handle";
    tx.rollback();
  }
  {
    auto c = open();
    c->execute("INSERT INTO P (A) VALUES (2)");
    const long long mine = c->lastInsertId("P").toInt64();
    EXPECT_TRUE(c->handBack());
    // Another page inserts on the handle meanwhile.
    open()->execute("INSERT INTO P (A) VALUES (3)");
    EXPECT_THROW(c->lastInsertId("P"), DbError);
    EXPECT_EQ(db().scalar("SELECT A FROM P WHERE Id = ?", {mine}).toInt64(), 2) << "the write stands";
    c->execute("INSERT INTO P (A) VALUES (4)");
    EXPECT_EQ(db().scalar("SELECT A FROM P WHERE Id = ?", {c->lastInsertId("P")}).toInt64(), 4);
  }
}

// However many pages run at once, the process keeps no more handles open
// than its bound: a page past it waits for a running page's handle, never
// for one whose page waits on slow work with its handle handed back; a page
// that holds one may open a second (it would otherwise wait for itself).
// Idle handles beyond the few close once they have lain idle a while.
TEST_F(RunTime, HandlesStayWithinTheBoundAndCloseDownAfterABurst) {
  db().createTable("P", {col("A", ColumnType::Int)});
  exec("INSERT INTO P VALUES (1)");
  releaseIdleHandles();
  const std::size_t own = openHandles();  // the fixture's and the quiet few
  const std::size_t bound = own + 3;
  setConnectionBound(bound);
  setIdleLinger(std::chrono::milliseconds(100));
  constexpr int kEach = 12;
  std::atomic<std::size_t> most{0};
  const auto note = [&] {
    for (std::size_t seen = most.load(), now = openHandles(); now > seen && !most.compare_exchange_weak(seen, now);) {
    }
  };
  std::latch othersRan(kEach);
  std::vector<std::future<long long>> pages;
  for (int i = 0; i < kEach; ++i) {
    // A page that waits on a hash, its handle handed back, until all the
    // others have run.
    pages.push_back(std::async(std::launch::async, [&] {
      auto c = open();
      long long n = c->scalar("SELECT COUNT(*) FROM P").toInt64();
      note();
      EXPECT_TRUE(c->handBack());
      othersRan.wait();
      n += c->scalar("SELECT COUNT(*) FROM P").toInt64();
      note();
      return n;
    }));
    pages.push_back(std::async(std::launch::async, [&, i] {
      auto c = open();
      long long n = c->scalar("SELECT COUNT(*) FROM P").toInt64();
      note();
      // Every fourth opens a second connection while it holds the first.
      if (i % 4 == 0) n += open()->scalar("SELECT COUNT(*) FROM P").toInt64();
      note();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      othersRan.count_down();
      return n;
    }));
  }
  long long read = 0;
  for (auto& p : pages) read += p.get();
  EXPECT_EQ(read, 3 * kEach + kEach / 4);
  EXPECT_LE(most.load(), bound + kEach / 4) << "past the bound only by the second connections";
  EXPECT_LE(openHandles(), bound);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  open()->scalar("SELECT COUNT(*) FROM P");  // a pool looks at its idle handles as it is used
  EXPECT_LE(openHandles(), own + 4 + 1);
  setConnectionBound(0);
  setIdleLinger(std::chrono::seconds(10));
}

// Threads that wait with their handles handed back leave them to the
// threads that run meanwhile, which then open none of their own.
TEST_F(RunTime, WaitingThreadsLeaveTheirHandlesToOthers) {
  if (onPostgres()) return;
  db().createTable("P", {col("A", ColumnType::Int)});
  exec("INSERT INTO P VALUES (1)");
  releaseIdleHandles();
  constexpr std::size_t kWaiting = 12;
  std::latch allRead(kWaiting), handedBack(kWaiting);
  std::promise<void> done;
  std::shared_future<void> go = done.get_future().share();
  std::vector<std::future<long long>> waiting;
  for (std::size_t i = 0; i < kWaiting; ++i)
    waiting.push_back(std::async(std::launch::async, [&] {
      auto c = open();
      c->scalar("SELECT COUNT(*) FROM P");
      allRead.arrive_and_wait();  // each holds a handle of its own now
      const bool gave = c->handBack();
      handedBack.count_down();
      go.wait();
      return gave ? c->scalar("SELECT COUNT(*) FROM P").toInt64() : -1;
    }));
  handedBack.wait();
  const std::size_t before = embeddedHandleCount();
  // The others keep what they took (a thread's own slot) until all counted.
  std::latch ran(kWaiting);
  std::vector<std::future<long long>> others;
  for (std::size_t i = 0; i < kWaiting; ++i)
    others.push_back(std::async(std::launch::async, [&] {
      const long long n = open()->scalar("SELECT COUNT(*) FROM P").toInt64();
      ran.count_down();
      go.wait();
      return n;
    }));
  ran.wait();
  EXPECT_EQ(embeddedHandleCount(), before);
  done.set_value();
  for (auto& o : others) EXPECT_EQ(o.get(), 1);
  for (auto& w : waiting) EXPECT_EQ(w.get(), 1);
}

}  // namespace
}  // namespace lumora::db
