// What only the server engine has to get right: lost connections, keys given
// by a statement, connection failures, the statements as the server is sent
// them. Runs with LUMORA_TEST_DB=postgresql; the IN lists' results are
// checked on both engines alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>

#include "platform/db/db.h"
#include "platform/db/pg_driver.h"
#include "platform/db/statement_count.h"
#include "testkit/cases.h"
#include "tests/platform/db/db_fixture.h"
#include "tests/support/pg_pooler.h"

namespace lumora::db {
namespace {

using testing::col;

class Server : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (!onPostgres()) GTEST_SKIP() << "needs LUMORA_TEST_DB=postgresql";
    db().createTable("T", {col("Id", ColumnType::Identity), col("A", ColumnType::Int)});
    exec("CREATE SEQUENCE once");
  }
  long long count() { return db().scalar("SELECT COUNT(*) FROM T").toInt64(); }
  // The server ends this connection in the middle of the statement.
  static constexpr const char* kDies = "pg_terminate_backend(pg_backend_pid()) IS NOT NULL";
};

TEST_F(Server, ReadOnALostConnectionIsRepeatedOnce) {
  exec("INSERT INTO T (A) VALUES (1)");
  // Dies the first time only: the sequence keeps counting across the loss.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM T WHERE nextval('once') > 1 OR " +
                        std::string(kDies)).toInt64(), 1);
  EXPECT_EQ(db().scalar("SELECT last_value FROM once").toInt64(), 2);
  EXPECT_THROW(db().scalar(std::string("SELECT 1 WHERE ") + kDies), DbError);  // twice: reported
  EXPECT_EQ(count(), 1);
}

TEST_F(Server, WriteOnALostConnectionIsReportedAndNotWritten) {
  try {
    exec(std::string("INSERT INTO T (A) SELECT 1 WHERE ") + kDies);
    ADD_FAILURE() << "reported as written";
  } catch (const DbError& e) {
    EXPECT_EQ(e.number(), kProviderError);
  }
  EXPECT_EQ(count(), 0);
  exec("INSERT INTO T (A) VALUES (2)");  // the connection serves again
  EXPECT_EQ(count(), 1);
}

TEST_F(Server, TransactionOnALostConnectionWritesNothing) {
  {
    auto tx = db().begin();
    exec("INSERT INTO T (A) VALUES (1)");
    EXPECT_THROW(db().scalar(std::string("SELECT 1 WHERE ") + kDies), DbError);
    // Not run on a fresh connection outside the transaction.
    EXPECT_THROW(exec("INSERT INTO T (A) VALUES (2)"), DbError);
    EXPECT_THROW(tx.commit(), DbError);
  }
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(count(), 0);
  auto tx = db().begin();
  exec("INSERT INTO T (A) VALUES (3)");
  tx.commit();
  EXPECT_EQ(count(), 1);
}

TEST_F(Server, IdleConnectionClosedByTheServerIsOpenedAgain) {
  const Value pid = db().scalar("SELECT pg_backend_pid()");
  open()->scalar("SELECT pg_terminate_backend(?, 5000)", {pid});
  exec("INSERT INTO T (A) VALUES (1)");  // never sent on the dead one: written once
  EXPECT_EQ(count(), 1);
  EXPECT_NE(db().scalar("SELECT pg_backend_pid()").toInt64(), pid.toInt64());
}

TEST_F(Server, KeyGivenByTheStatementMovesTheCounterPastIt) {
  exec("INSERT INTO T (Id, A) VALUES (?, 1)", {40});
  EXPECT_EQ(db().lastInsertId("T").toInt64(), 40);
  exec("INSERT INTO T (A) VALUES (2)");
  EXPECT_EQ(db().lastInsertId("T").toInt64(), 41);
  exec("INSERT INTO T (Id, A) VALUES (?, 3)", {10});  // below: the counter stays
  exec("INSERT INTO T (A) VALUES (4)");
  EXPECT_EQ(db().lastInsertId("t").toInt64(), 42);
}

TEST_F(Server, KeylessTableRowsAreUpdatedTwice) {
  db().createTable("Photo", {col("UserName", ColumnType::VarChar, 20), col("Pic", ColumnType::Image)});
  exec("INSERT INTO Photo (UserName) VALUES ('li')");
  Recordset rs = db().openForUpdate("Photo", "UserName = ?", {"LI"});
  ASSERT_EQ(rs.recordCount(), 1);
  rs.set("Pic", Value::bytes("one"));
  rs.update();
  rs.set("Pic", Value::bytes("two"));  // the row moved on the server with the first write
  rs.update();
  EXPECT_EQ(db().scalar("SELECT Pic FROM Photo").rawBytes(), "two");
}

TEST_F(Server, NumberPastAnIntColumnIsNoRowAndNoWrite) {
  exec("INSERT INTO T (A) VALUES (1)");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM T WHERE A = ? OR A = ?", {Value(2147483648LL), Value(1LL)}).toInt64(), 1);
  EXPECT_THROW(exec("UPDATE T SET A = ? WHERE A = 1", {Value(2147483648LL)}), DbError);
  EXPECT_THROW(exec("INSERT INTO T (A) VALUES (?)", {Value(-2147483649LL)}), DbError);
  EXPECT_EQ(db().scalar("SELECT A FROM T").toInt64(), 1);
}

// The embedded engine matches any pattern; the server's regular-expression
// engine refuses some as too complex, and then LIKE finds nothing rather
// than failing the statement.
TEST_F(Server, PatternTooComplexForTheServerMatchesNothing) {
  std::string runs, letters(100000, 'a');
  for (int i = 0; i < 40000; ++i) runs += "%a";
  const std::string value(40000, 'a');
  EXPECT_EQ(db().scalar("SELECT CASE WHEN ? LIKE ? THEN 1 ELSE 0 END", {value, runs}).toInt64(), 0);
  EXPECT_EQ(db().scalar("SELECT CASE WHEN ? NOT LIKE ? THEN 1 ELSE 0 END", {value, runs}).toInt64(), 1);
  db().createTable("Doc", {col("Title", ColumnType::Text)});
  exec("INSERT INTO Doc (Title) VALUES (?)", {letters});
  EXPECT_EQ(db().query("SELECT Title FROM Doc WHERE Title LIKE ? ESCAPE '\\'", {"%" + letters + "%"}).recordCount(), 0);
  EXPECT_EQ(db().query("SELECT Title FROM Doc WHERE Title LIKE ?", {"%" + letters.substr(0, 1000) + "%"}).recordCount(), 1);
}

// A database prepared by an older version gets the current functions when
// it is first opened again.
TEST_F(Server, OlderSetUpIsReplacedOnTheNextOpen) {
  exec("CREATE OR REPLACE FUNCTION lumora.oa_like_regex(p text) RETURNS text"
       " LANGUAGE sql IMMUTABLE AS 'SELECT ''^older$''::text'");
  exec("COMMENT ON SCHEMA lumora IS 'lumora setup 1'");
  EXPECT_EQ(db().scalar("SELECT CASE WHEN ? LIKE ? THEN 1 ELSE 0 END", {"abc", "a%"}).toInt64(), 0);
  conn_.reset();
  pg::closeIdle(database_);
  conn_ = open();
  EXPECT_EQ(db().scalar("SELECT CASE WHEN ? LIKE ? THEN 1 ELSE 0 END", {"abc", "a%"}).toInt64(), 1);
  EXPECT_EQ(db().scalar("SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace WHERE nspname = 'lumora'")
                .toText(),
            "lumora setup " + std::to_string(pg::setupVersion()));
}

// ---- Statements planned once ----

// The statements the connection keeps named on the server, by text.
std::vector<std::string> keptOn(Connection& c) {
  std::vector<std::string> out;
  for (const Row& row : c.query("SELECT statement FROM pg_prepared_statements WHERE name LIKE 'lumora%' ORDER BY name"))
    out.push_back(row[0].toText());
  return out;
}

bool isKept(Connection& c, const std::string& sent) {
  const std::vector<std::string> kept = keptOn(c);
  return std::find(kept.begin(), kept.end(), sent) != kept.end();
}

// A statement seen a second time is kept on its connection and from then
// on costs one round trip, planned by the server for it once.
TEST_F(Server, AStatementSeenAgainIsKeptAndCostsOneRoundTrip) {
  exec("INSERT INTO T (A) VALUES (1)");
  const std::string sql = "SELECT A FROM T WHERE A = ?";
  EXPECT_EQ(db().scalar(sql, {1}).toInt64(), 1);
  EXPECT_FALSE(isKept(db(), pg::rewriteSql(sql))) << "seen once";
  EXPECT_EQ(db().scalar(sql, {1}).toInt64(), 1);
  EXPECT_TRUE(isKept(db(), pg::rewriteSql(sql)));
  const long long before = roundTripsOnThisThread();
  EXPECT_EQ(db().scalar(sql, {2}).isEmpty(), true);
  EXPECT_EQ(roundTripsOnThisThread() - before, 1);
}

// Another connection widens a column a kept statement reads: the server
// refuses the kept plan, and the statement is planned again unnamed, with
// the right answer and no failure reaching the caller.
TEST_F(Server, AKeptStatementWhoseColumnsChangeIsPlannedAgain) {
  exec("INSERT INTO T (A) VALUES (7)");
  const std::string sql = "SELECT A FROM T WHERE Id > ?";
  for (int i = 0; i < 2; ++i) EXPECT_EQ(db().scalar(sql, {0}).toInt64(), 7);
  ASSERT_TRUE(isKept(db(), pg::rewriteSql(sql)));
  open()->execute("ALTER TABLE T ALTER COLUMN A TYPE bigint");
  open()->execute("UPDATE T SET A = 5000000000");
  EXPECT_EQ(db().scalar(sql, {0}).toInt64(), 5000000000LL);
  EXPECT_EQ(db().scalar(sql, {0}).toInt64(), 5000000000LL);
}

// What stays unnamed: a select list of '*' and the run-time tables, whose
// columns grow from other connections; LIKE, which the server plans best
// for the pattern at hand; and in a transaction, where a refused plan
// would end the page's work, every statement that answers rows.
TEST_F(Server, StatementsWhoseAnswersMayChangeShapeStayUnnamed) {
  db().createTable("OA_Lumora_5", {col("Id", ColumnType::Identity), col("F1", ColumnType::Text)});
  const std::vector<std::string> unnamed = {"SELECT * FROM T WHERE A = ?", "SELECT Id, F1 FROM OA_Lumora_5 WHERE Id = ?",
                                            "SELECT Id FROM T WHERE CAST(A AS TEXT) LIKE ?"};
  for (const std::string& sql : unnamed)
    for (int i = 0; i < 3; ++i) db().query(sql, {sql.find("LIKE") != std::string::npos ? Value("1%") : Value(1)});
  open()->execute("ALTER TABLE T ADD COLUMN B INTEGER");
  EXPECT_EQ(db().query("SELECT * FROM T WHERE A = ?", {1}).fieldCount(), 3) << "the new column comes back";
  {
    auto tx = db().begin();
    for (int i = 0; i < 3; ++i) {
      db().query("SELECT Id FROM T WHERE A = ?", {i});
      db().execute("UPDATE T SET A = ? WHERE Id = ?", {i, -1});
    }
    tx.commit();
  }
  for (const std::string& sql : unnamed) EXPECT_FALSE(isKept(db(), pg::rewriteSql(sql))) << sql;
  EXPECT_FALSE(isKept(db(), pg::rewriteSql("SELECT Id FROM T WHERE A = ?"))) << "answers rows in a transaction";
  EXPECT_TRUE(isKept(db(), pg::rewriteSql("UPDATE T SET A = ? WHERE Id = ?"))) << "answers none";
}

// The times the server ran a kept statement by its name, by its own count
// of the plans it used.
// (An insert's text gains the key it returns.)
long long runsByName(Connection& c, const std::string& sql) {
  const std::string sent = pg::rewriteSql(sql);
  return c.scalar("SELECT generic_plans + custom_plans FROM pg_prepared_statements"
                  " WHERE left(statement, length(?)) = ?",
                  {sent, sent})
      .toInt64();
}

// On a connection straight to the server, the statements of a transaction
// that answer no rows of their own are kept as outside one: the server
// runs them by name from their second use on, a round trip each.
TEST_F(Server, StatementsOfATransactionAreKeptOnTheConnectionsOwnSession) {
  const std::vector<std::string> writes = {"INSERT INTO T (A) VALUES (?)", "UPDATE T SET A = -A WHERE A = ?",
                                           "DELETE FROM T WHERE A = ?"};
  constexpr int kTransactions = 6;
  long long trips = 0;
  for (int i = 1; i <= kTransactions; ++i) {
    auto tx = db().begin();
    const long long before = roundTripsOnThisThread();
    db().execute(writes[0], {i});
    db().execute(writes[1], {i});
    db().execute(writes[2], {-i});
    if (i >= 3) trips += roundTripsOnThisThread() - before;
    tx.commit();
  }
  for (const std::string& sql : writes) EXPECT_EQ(runsByName(db(), sql), kTransactions - 1) << sql;
  EXPECT_EQ(trips, static_cast<long long>(writes.size()) * (kTransactions - 2));
  EXPECT_EQ(count(), 0);
}

// What a connection decides once stays with it: whether its server session
// is its own is asked at its first statement only, so a kept statement
// costs one round trip; and a time pinned or let go later reaches the very
// next statement, in or outside a transaction.
TEST_F(Server, WhatAConnectionDecidesOnceStaysAndAPinnedTimeReachesItsNextStatement) {
  exec("INSERT INTO T (A) VALUES (1)");
  const std::string sql = "SELECT A FROM T WHERE A = ?";
  for (int i = 0; i < 2; ++i) db().scalar(sql, {1});
  ASSERT_TRUE(isKept(db(), pg::rewriteSql(sql)));
  struct Phase {
    const char* what;
    std::optional<Date> pinned;
    bool inTransaction;
  };
  const Phase phases[] = {
      {"pinned", Date{2001, 2, 3, 4, 5, 6}, false},
      {"pinned anew in a transaction", Date{2002, 3, 4, 5, 6, 7}, true},
      {"let go", std::nullopt, false},
      {"pinned again", Date{2003, 4, 5, 6, 7, 8}, false},
      {"let go in a transaction", std::nullopt, true},
  };
  for (const Phase& p : phases) {
    SCOPED_TRACE(p.what);
    if (p.pinned) setDatabaseClock([d = *p.pinned] { return d; });
    else setDatabaseClock({});
    std::optional<Transaction> tx;
    if (p.inTransaction) tx.emplace(db().begin());
    const Date now = db().scalar("SELECT lumora.oa_now()").toDate();
    if (p.pinned) {
      EXPECT_EQ(now, *p.pinned);
    } else {
      EXPECT_GT(now.year, 2003);
    }
    const long long before = roundTripsOnThisThread();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(db().scalar(sql, {1}).toInt64(), 1);
    EXPECT_EQ(roundTripsOnThisThread() - before, 5);
    if (tx) tx->commit();
  }
  setDatabaseClock({});
}

// A connection keeps a bounded number: the least used go first.
TEST_F(Server, AConnectionKeepsABoundedNumberOfStatements) {
  for (int n = 0; n < 150; ++n)
    for (int i = 0; i < 2; ++i) db().scalar("SELECT A + " + std::to_string(n) + " FROM T WHERE Id = ?", {1});
  const std::vector<std::string> kept = keptOn(db());
  EXPECT_EQ(kept.size(), 100u);
  EXPECT_TRUE(isKept(db(), pg::rewriteSql("SELECT A + 149 FROM T WHERE Id = ?")));
  EXPECT_FALSE(isKept(db(), pg::rewriteSql("SELECT A + 0 FROM T WHERE Id = ?")));
}

// The name a statement is kept under on the connection's server session.
std::string keptName(Connection& c, const std::string& sql) {
  return c.scalar("SELECT name FROM pg_prepared_statements WHERE statement = ?", {pg::rewriteSql(sql)}).toText();
}

// Kept names are the connection's own: no other connection, of this
// process or any other, is given one of them.
TEST_F(Server, KeptNamesAreTheConnectionsOwn) {
  const std::string sql = "SELECT A FROM T WHERE Id = ?";
  auto other = open();
  for (int i = 0; i < 2; ++i) {
    db().scalar(sql, {1});
    other->scalar(sql, {1});
  }
  const std::string mine = keptName(db(), sql), theirs = keptName(*other, sql);
  ASSERT_FALSE(mine.empty());
  ASSERT_FALSE(theirs.empty());
  EXPECT_NE(mine, theirs);
  EXPECT_LE(mine.size(), 63u) << "within the server's length of a name";
}

// A session of a pooler in transaction mode serves many clients in turn:
// under the name of a statement this connection keeps it may hold
// nothing, or another client's statement. The same session is made to
// look so here, through the connection itself; outside a transaction each
// run then answers its own rows, never the other statement's. Inside one
// (this connection's session is its own, so it keeps the statement there
// too) the first run ends the transaction, of which nothing stands, the
// other statement's change neither; the next runs are its own.
struct StrayCase {
  std::string name;
  std::string kept;   // the statement kept, '?' for its values
  std::vector<Value> values;
  std::string other;  // prepared under its name; "" for none
  bool inTransaction;
};
void PrintTo(const StrayCase& c, std::ostream* os) { *os << c.name; }

class StrayNames : public Server, public ::testing::WithParamInterface<StrayCase> {};

TEST_P(StrayNames, AnswerTheirOwnRows) {
  const StrayCase& c = GetParam();
  exec("ALTER TABLE T ADD COLUMN B VARCHAR(20)");
  exec("INSERT INTO T (A, B) VALUES (1, 'sa'), (2, 'zhang'), (3, 'wang')");
  const auto run = [&](bool inside) -> std::string {
    if (!inside) {
      std::string out;
      for (const Row& r : db().query(c.kept, c.values)) out += r[0].toText() + ";";
      return out;
    }
    auto tx = db().begin();
    db().execute(c.kept, c.values);
    tx.commit();
    return "";
  };
  const std::string own = run(false);
  const auto rows = [&] {
    std::string out;
    for (const Row& r : db().query("SELECT Id, A, B FROM T ORDER BY Id"))
      out += r[0].toText() + "," + r[1].toText() + "," + r[2].toText() + ";";
    return out;
  };
  run(false);
  const std::string name = keptName(db(), c.kept);
  ASSERT_FALSE(name.empty()) << "kept at its second run";
  const std::string table = rows();
  exec("DEALLOCATE " + name);
  if (!c.other.empty()) exec("PREPARE " + name + " AS " + c.other);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    if (c.inTransaction && i == 0) {
      EXPECT_THROW(run(true), DbError);
    } else {
      EXPECT_EQ(run(c.inTransaction), own);
    }
    EXPECT_EQ(rows(), table) << "the other statement's change does not stand";
  }
}

const StrayCase kStray[] = {
    {"GoneOutside", "SELECT A FROM T WHERE Id = ?", {2}, "", false},
    {"OtherColumnsOutside", "SELECT A FROM T WHERE Id = ?", {2}, "SELECT B FROM T WHERE Id = $1", false},
    {"OtherRowsOfOneColumnOutside", "SELECT A FROM T WHERE Id = ?", {2}, "SELECT Id FROM T WHERE A = $1", false},
    {"OtherParameterTypeOutside", "SELECT A FROM T WHERE B = ?", {"sa"},
     "SELECT A FROM T WHERE Id = $1::bigint", false},
    {"MoreParametersOutside", "SELECT A FROM T WHERE Id = ?", {2}, "SELECT A FROM T WHERE Id = $1 AND B = $2", false},
    {"GoneInside", "UPDATE T SET A = ? WHERE Id = ?", {7, 2}, "", true},
    {"ADeleteInside", "UPDATE T SET A = ? WHERE Id = ?", {7, 2}, "DELETE FROM T WHERE Id = $2 OR A = $1", true},
    {"OtherParameterTypeInside", "UPDATE T SET A = ? WHERE B = ?", {7, "zhang"},
     "UPDATE T SET A = $1 WHERE Id = $2::bigint", true},
    {"FewerParametersInside", "UPDATE T SET A = ? WHERE Id = ?", {7, 2}, "DELETE FROM T WHERE Id = $1", true},
};

INSTANTIATE_TEST_SUITE_P(Pooled, StrayNames, ::testing::ValuesIn(kStray),
                         [](const auto& info) { return info.param.name; });

// Through a real pooler in transaction mode, two server sessions served
// in turn, so that each transaction may reach the other: every
// transaction commits what it was given, and every read answers its own
// rows, inside transactions and outside.
TEST_F(Server, BehindAPoolerInTransactionModeEveryTransactionCommits) {
  if (testsupport::PgPooler::program().empty()) GTEST_SKIP() << "needs pgbouncer (scripts/deps.sh --test)";
  testsupport::PgPooler pooler(ConnectionText::parse(text_));
  auto pooled = defaultFactory()->open(pooler.text().str());
  constexpr int kTransactions = 12;
  for (int i = 1; i <= kTransactions; ++i) {
    SCOPED_TRACE(i);
    auto tx = pooled->begin();
    pooled->execute("INSERT INTO T (A) VALUES (?)", {-i});
    pooled->execute("UPDATE T SET A = A * -1 WHERE A = ?", {-i});
    pooled->execute("DELETE FROM T WHERE A = ?", {-i});
    EXPECT_EQ(pooled->scalar("SELECT A FROM T WHERE A = ?", {i}).toInt64(), i);
    tx.commit();
  }
  for (int i = 1; i <= kTransactions; ++i)
    EXPECT_EQ(pooled->scalar("SELECT COUNT(*) FROM T WHERE A >= ?", {i}).toInt64(), kTransactions - i + 1);
  EXPECT_EQ(count(), kTransactions);
}

// Two clients of a pooler whose one server session each reaches in turn,
// their exchanges with the server taken in turns (a1 b1 a2 b2 ...), so
// that each statement's next exchange follows the other's last, as under
// load. An exchange is gone once it was answered or the pooler holds it
// waiting for the session; a client held there lets the other go on.
class Turns {
 public:
  explicit Turns(const testsupport::PgPooler& pooler) : pooler_(pooler) {}

  // Runs `work` for clients 0 and 1 at once, each on a thread of its own:
  // `ready` first, outside the turns, then `turns` in them.
  void run(const std::function<void(int)>& ready, const std::function<void(int)>& turns) {
    std::latch bothReady(2);
    std::vector<std::thread> clients;
    for (int c = 0; c < 2; ++c)
      clients.emplace_back([&, c] {
        ready(c);
        bothReady.arrive_and_wait();
        beforeEachRoundTrip([this, c] { before(c); });
        turns(c);
        beforeEachRoundTrip({});
        std::lock_guard lock(m_);
        done_[c] = true;
        moved_.notify_all();
      });
    for (std::thread& t : clients) t.join();
  }

 private:
  void before(int c) {
    std::unique_lock lock(m_);
    answered_[c] = sent_[c];
    const int o = 1 - c;
    const int need = c == 0 ? sent_[c] : sent_[c] + 1;  // the other's exchange this one follows
    moved_.notify_all();
    while (!(need == 0 || done_[o] || answered_[o] >= need ||
             (sent_[o] > answered_[o] && pooler_.waitingClients() > 0)))
      moved_.wait_for(lock, std::chrono::milliseconds(2));
    ++sent_[c];
    moved_.notify_all();
  }

  const testsupport::PgPooler& pooler_;
  std::mutex m_;
  std::condition_variable moved_;
  int sent_[2] = {0, 0}, answered_[2] = {0, 0};
  bool done_[2] = {false, false};
};

struct TurnsCase {
  std::string name;
  std::string sql[2];
  std::vector<Value> values[2];
  bool inTransaction[2];
};
void PrintTo(const TurnsCase& c, std::ostream* os) { *os << c.name; }

class PooledTurns : public Server, public ::testing::WithParamInterface<TurnsCase> {};

// Statements with a whole number past 32 bits, whose parameters the server
// describes first: each answers its own rows, twice (the second time a
// host would keep it), and the session keeps no statement of theirs.
TEST_P(PooledTurns, EachStatementAnswersItsOwnRows) {
  if (testsupport::PgPooler::program().empty()) GTEST_SKIP() << "needs pgbouncer (scripts/deps.sh --test)";
  const TurnsCase& c = GetParam();
  exec("INSERT INTO T (A) VALUES (1), (2), (3)");
  const auto answer = [&](Connection& conn, int client) {
    std::string out;
    try {
      std::optional<Transaction> tx;
      if (c.inTransaction[client]) tx.emplace(conn.begin());
      for (const Row& r : conn.query(c.sql[client], c.values[client])) out += r[0].toText() + ";";
      if (tx) tx->commit();
    } catch (const DbError& e) {
      out = std::string("error: ") + e.what();
    }
    return out;
  };
  const std::string straight[2] = {answer(db(), 0), answer(db(), 1)};
  ASSERT_EQ(straight[0], "1;");
  testsupport::PgPooler pooler(ConnectionText::parse(text_), 1);
  Turns turns(pooler);
  std::unique_ptr<Connection> conns[2];
  std::string got[2][2];
  turns.run(
      [&](int client) {
        conns[client] = defaultFactory()->open(pooler.text().str());
        conns[client]->scalar("SELECT A FROM T WHERE Id = ?", {0});
      },
      [&](int client) {
        for (std::string& run : got[client]) run = answer(*conns[client], client);
      });
  for (int client = 0; client < 2; ++client)
    for (const std::string& run : got[client]) EXPECT_EQ(run, straight[client]) << client;
  for (auto& conn : conns) conn.reset();
  EXPECT_EQ(defaultFactory()->open(pooler.text().str())->scalar("SELECT COUNT(*) FROM pg_prepared_statements")
                .toInt64(),
            0)
      << "nothing left in the session";
}

const TurnsCase kTurns[] = {
    {"OutsideTransactions",
     {"SELECT COUNT(*) FROM T WHERE A = ? OR A = ?", "SELECT COUNT(*) FROM T WHERE Id <> ?"},
     {{Value(2147483648LL), Value(1LL)}, {Value(5000000000LL)}},
     {false, false}},
    {"TheOtherInATransaction",
     {"SELECT COUNT(*) FROM T WHERE A = ? OR A = ?", "SELECT COUNT(*) FROM T WHERE Id <> ?"},
     {{Value(2147483648LL), Value(1LL)}, {Value(5000000000LL)}},
     {false, true}},
};

INSTANTIATE_TEST_SUITE_P(Pooler, PooledTurns, ::testing::ValuesIn(kTurns),
                         [](const auto& info) { return info.param.name; });

// A time pinned for the database clock goes with the statements of the
// client that pinned it: the session it reached keeps none of it for the
// next client.
TEST_F(Server, BehindAPoolerAPinnedTimeIsLeftToNoOne) {
  if (testsupport::PgPooler::program().empty()) GTEST_SKIP() << "needs pgbouncer (scripts/deps.sh --test)";
  testsupport::PgPooler pooler(ConnectionText::parse(text_), 1);
  auto pinned = defaultFactory()->open(pooler.text().str());
  auto other = defaultFactory()->open(pooler.text().str());
  exec("INSERT INTO T (A) VALUES (1)");
  setDatabaseClock([] { return Date{2001, 2, 3, 4, 5, 6}; });
  EXPECT_EQ(pinned->scalar("SELECT lumora.oa_now()").toDate().iso(), "2001-02-03 04:05:06");
  {
    auto tx = pinned->begin();
    pinned->execute("UPDATE T SET A = A + 1");
    EXPECT_EQ(pinned->scalar("SELECT lumora.oa_now()").toDate().iso(), "2001-02-03 04:05:06");
    tx.commit();
  }
  setDatabaseClock({});
  EXPECT_NE(other->scalar("SELECT lumora.oa_now()").toDate().year, 2001);
  EXPECT_NE(pinned->scalar("SELECT lumora.oa_now()").toDate().year, 2001);
  EXPECT_EQ(db().scalar("SELECT A FROM T").toInt64(), 2);
}

TEST(ServerConnection, FailureNamesNeitherServerNorPassword) {
  try {
    defaultFactory()->open("driver={postgresql};server=127.0.0.1:1;database=LumoraOA;uid=someone;pwd={s3cr;t}");
    ADD_FAILURE() << "opened";
  } catch (const DbError& e) {
    const std::string what = e.what();
    for (const char* secret : {"s3cr", "someone", "127.0.0.1"})
      EXPECT_EQ(what.find(secret), std::string::npos) << what;
  }
  EXPECT_THROW(defaultFactory()->open("driver={postgresql};server=127.0.0.1:1;database="), DbError);
}

struct RewriteCase {
  std::string name, sql, sent;
};
using lumora::testkit::PrintTo;

class Rewrites : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrites, AsTheServerIsSentIt) { EXPECT_EQ(pg::rewriteSql(GetParam().sql), GetParam().sent); }

INSTANTIATE_TEST_SUITE_P(
    InLists, Rewrites,
    ::testing::Values(
        RewriteCase{"Parameters", "SELECT a FROM t WHERE b IN (?, ?)", "SELECT a FROM t WHERE (b = $1 OR b = $2)"},
        RewriteCase{"QualifiedColumn", "SELECT a FROM t x WHERE x.b IN (?,?)",
                    "SELECT a FROM t x WHERE (x.b = $1 OR x.b = $2)"},
        RewriteCase{"QuotedColumn", "SELECT a FROM t WHERE \"B\" IN ('a')", "SELECT a FROM t WHERE (\"B\" = 'a')"},
        RewriteCase{"NotIn", "DELETE FROM t WHERE k = ? AND b NOT IN (?, ?)",
                    "DELETE FROM t WHERE k = $1 AND (b <> $2 AND b <> $3)"},
        RewriteCase{"TextLiterals", "SELECT a FROM t b WHERE b.Stag IN ('4', 'it''s')",
                    "SELECT a FROM t b WHERE (b.Stag = '4' OR b.Stag = 'it''s')"},
        RewriteCase{"NumbersAndNull", "SELECT a FROM t WHERE n IN (1, -2, 3.5, NULL)",
                    "SELECT a FROM t WHERE (n = 1 OR n = -2 OR n = 3.5 OR n = NULL)"},
        RewriteCase{"OneItem", "SELECT a FROM t WHERE b IN (?)", "SELECT a FROM t WHERE (b = $1)"},
        RewriteCase{"AnyLetterCaseAndLayout", "select a from t where b in(?)or c not in\n( ? )",
                    "select a from t where (b = $1)or (c <> $2)"},
        RewriteCase{"InsideCase", "SELECT a FROM t WHERE (CASE WHEN b.Stag IN (?, ?) THEN 1 ELSE 0 END) <> 0",
                    "SELECT a FROM t WHERE (CASE WHEN (b.Stag = $1 OR b.Stag = $2) THEN 1 ELSE 0 END) <> 0"},
        RewriteCase{"ParametersNumberedOn", "SELECT a FROM t WHERE a = ? AND b IN (?, ?) AND c LIKE ? ESCAPE '\\'",
                    "SELECT a FROM t WHERE a = $1 AND (b = $2 OR b = $3) AND c LIKE lumora.oa_like_escape(( $4 ),  '\\')"},
        RewriteCase{"AfterNot", "SELECT a FROM t WHERE NOT b IN (?)", "SELECT a FROM t WHERE NOT (b = $1)"},
        RewriteCase{"OnJoin", "SELECT a FROM t JOIN u ON u.k = t.k AND u.s IN ('1')",
                    "SELECT a FROM t JOIN u ON u.k = t.k AND (u.s = '1')"},
        // Left as they are:
        RewriteCase{"Subquery", "SELECT a FROM t WHERE b IN (SELECT c FROM u WHERE d IN (?))",
                    "SELECT a FROM t WHERE b IN (SELECT c FROM u WHERE (d = $1))"},
        RewriteCase{"FunctionOfColumn", "SELECT a FROM t WHERE lower(b) IN (?, ?)",
                    "SELECT a FROM t WHERE lower(b) IN ($1, $2)"},
        RewriteCase{"Sum", "SELECT a FROM t WHERE a + b IN (1, 2)", "SELECT a FROM t WHERE a + b IN (1, 2)"},
        RewriteCase{"Concatenation", "SELECT a FROM t WHERE 'x' || b IN (?)", "SELECT a FROM t WHERE 'x' || b IN ($1)"},
        RewriteCase{"CastColumn", "SELECT a FROM t WHERE b::text IN (?)", "SELECT a FROM t WHERE b::text IN ($1)"},
        RewriteCase{"ThreePartName", "SELECT a FROM t WHERE s.t.b IN (?)", "SELECT a FROM t WHERE s.t.b IN ($1)"},
        RewriteCase{"ColumnsInList", "SELECT a FROM t WHERE b IN (c, ?)", "SELECT a FROM t WHERE b IN (c, $1)"},
        RewriteCase{"ExpressionInList", "SELECT a FROM t WHERE b IN (? || 'x')", "SELECT a FROM t WHERE b IN ($1 || 'x')"},
        RewriteCase{"ParameterOnTheLeft", "SELECT a FROM t WHERE ? IN (a, b)", "SELECT a FROM t WHERE $1 IN (a, b)"},
        RewriteCase{"SelectList", "SELECT b IN (1, 2) FROM t", "SELECT b IN (1, 2) FROM t"},
        RewriteCase{"CommentInList", "SELECT a FROM t WHERE b IN (?, /* x */ ?)",
                    "SELECT a FROM t WHERE b IN ($1, /* x */ $2)"},
        RewriteCase{"ExponentNumber", "SELECT a FROM t WHERE n IN (1e3)", "SELECT a FROM t WHERE n IN (1e3)"},
        RewriteCase{"InsideLiteral", "SELECT a FROM t WHERE b = 'c IN (1)'", "SELECT a FROM t WHERE b = 'c IN (1)'"},
        RewriteCase{"EmptyList", "SELECT a FROM t WHERE b IN ()", "SELECT a FROM t WHERE b IN ()"},
        RewriteCase{"Unclosed", "SELECT a FROM t WHERE b IN (?, ?", "SELECT a FROM t WHERE b IN ($1, $2"},
        // The target of ON CONFLICT names its column; the driver puts in
        // the index's own expression when it sends it.
        RewriteCase{"ConflictTarget", "INSERT INTO t (Name, n) VALUES (?, ?) ON CONFLICT (Name) DO NOTHING",
                    "INSERT INTO t (Name, n) VALUES ($1, $2) ON CONFLICT (\"name\") DO NOTHING"}),
    [](const auto& info) { return info.param.name; });

// The spelled-out lists answer as the IN lists do on the embedded engine:
// text compared blind to letter case and trailing blanks, NULL neither in
// nor out of a list.
struct InCase {
  std::string name, where;
  std::vector<Value> params;
  std::vector<long long> ids;
};

class InResults : public testing::DbTest, public ::testing::WithParamInterface<InCase> {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    db().createTable("Acct", {col("Id", ColumnType::Identity), col("UserName", ColumnType::VarChar, 20),
                              col("N", ColumnType::Int)});
    db().execute("CREATE INDEX IX_Acct_User ON Acct (" + db().driver().indexColumnSql("Acct", "UserName") + ")");
    exec("INSERT INTO Acct (UserName, N) VALUES ('Abc', 1)");
    exec("INSERT INTO Acct (UserName, N) VALUES ('abd ', 2)");
    exec("INSERT INTO Acct (UserName, N) VALUES (NULL, NULL)");
    exec("INSERT INTO Acct (UserName, N) VALUES ('x', 3)");
  }
};

TEST_P(InResults, SameRowsAsAnInList) {
  const InCase& c = GetParam();
  std::vector<long long> ids;
  for (const auto& row : db().query("SELECT a.Id FROM Acct a WHERE " + c.where + " ORDER BY a.Id", c.params))
    ids.push_back(row["Id"].toInt64());
  EXPECT_EQ(ids, c.ids);
}

INSTANTIATE_TEST_SUITE_P(
    InLists, InResults,
    ::testing::Values(
        InCase{"CaseBlind", "a.UserName IN (?, ?)", {"ABC", "zz"}, {1}},
        InCase{"TrailingBlankBlind", "UserName IN (?, ?)", {"abc  ", "ABD"}, {1, 2}},
        InCase{"Literals", "a.UserName IN ('ABC ', 'X')", {}, {1, 4}},
        InCase{"OneItem", "UserName IN (?)", {"ABD"}, {2}},
        InCase{"NullInTheList", "UserName IN (?, NULL)", {"x"}, {4}},
        InCase{"NullParameter", "UserName IN (?, ?)", {Value::null(), "abd"}, {2}},
        InCase{"NotIn", "a.UserName NOT IN (?, ?)", {"ABC", "X "}, {2}},
        InCase{"NotInAListHoldingNull", "UserName NOT IN (?, NULL)", {"x"}, {}},
        InCase{"NullColumnNeitherInNorOut", "N IN (1, 2, 3) OR N NOT IN (1, 2, 3)", {}, {1, 2, 4}},
        InCase{"Numbers", "a.N IN (2, 3.0, -1)", {}, {2, 4}},
        InCase{"NumberParameters", "N NOT IN (?)", {Value(1LL)}, {2, 4}},
        InCase{"InsideALargerExpression", "(CASE WHEN a.UserName IN (?, ?) THEN 1 ELSE 0 END) <> 0 AND a.N > ?",
               {"abc", "ABD", Value(1LL)}, {2}},
        InCase{"ParametersNumberedAfterwards", "N IN (?, ?) AND UserName = ? AND N < ?",
               {Value(1LL), Value(2LL), "abd", Value(5LL)}, {2}},
        InCase{"AfterNot", "NOT a.UserName IN (?)", {"abc"}, {2, 4}},
        InCase{"SubqueryLeftAsItIs", "a.Id IN (SELECT Id FROM Acct WHERE UserName IN (?))", {"X"}, {4}},
        // A key past the INT column names no row, as the embedded engine answers.
        InCase{"PastTheIntColumn", "a.N = ?", {Value(2147483648LL)}, {}},
        InCase{"BelowTheIntColumn", "N > ?", {Value(-2147483649LL)}, {1, 2, 4}},
        InCase{"PastTheIntColumnInAList", "N IN (?, ?)", {Value(9223372036854775807LL), Value(2LL)}, {2}},
        InCase{"PastTheIntColumnBesideText", "UserName = ? OR N = ?", {Value(3000000000LL), Value(3000000000LL)}, {}}),
    [](const auto& info) { return info.param.name; });

// ON CONFLICT on a unique text column meets the row that text equals as
// the database compares it, on either engine, and its condition decides
// which rows are written and answered.
class Upserts : public testing::DbTest {};

TEST_F(Upserts, AConflictOnAUniqueTextKeyMeetsTheRowTheDatabaseCallsEqual) {
  db().createTable("U", {col("Name", ColumnType::VarChar, 20, std::nullopt, true), col("N", ColumnType::Int)});
  const std::string upsert =
      "INSERT INTO U (Name, N) VALUES (?, ?) ON CONFLICT (Name) DO UPDATE SET N = excluded.N"
      " WHERE U.N = excluded.N - 1 RETURNING Name";
  EXPECT_EQ(db().query(upsert, {"Abc", 1}).recordCount(), 1);
  EXPECT_EQ(db().query(upsert, {"ABC ", 2}).recordCount(), 1) << "one less than the new: written";
  EXPECT_EQ(db().query(upsert, {"abc", 9}).recordCount(), 0) << "its condition fails: left alone";
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM U").toInt64(), 1);
  EXPECT_EQ(db().scalar("SELECT N FROM U").toInt64(), 2);
  EXPECT_EQ(db().scalar("SELECT Name FROM U").toText(), "Abc");
}

}  // namespace
}  // namespace lumora::db
