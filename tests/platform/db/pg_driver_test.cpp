// What only the server engine has to get right: lost connections, keys given
// by a statement, connection failures. Runs with LUMORA_TEST_DB=postgresql.
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "platform/db/pg_driver.h"
#include "tests/platform/db/db_fixture.h"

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

}  // namespace
}  // namespace lumora::db
