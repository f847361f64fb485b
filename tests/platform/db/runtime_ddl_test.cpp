// Run-time schema changes of the user-defined tables on both engines: each
// change keeps the rows, works inside a transaction and is undone with it;
// and the read-only runner of the statements that administrators store.
#include <gtest/gtest.h>

#include "tests/platform/db/db_fixture.h"

namespace lumora::db {
namespace {

using testing::col;

// Runs column and table changes against a small two-row table and reads the result back through
// the same calls that pages would use. SetUp builds that table afresh, and the two inserts get
// UsrID 1 ("li") and 2 ("wang"), which the tests address by number. The base set-up runs first
// because the lines after it already use db(). Schema tests compare columnsOf() and rows() with
// this starting state, while the tests of the read-only runner make a table Dept of their own.
class RuntimeDdl : public testing::DbTest {
 protected:
  const std::string t = userTableName(12);
  void SetUp() override {
    DbTest::SetUp();
    db().createTable(t, {col("UsrID", ColumnType::Identity), col("UserName", ColumnType::VarChar, 30),
                         col("WorkStag", ColumnType::Int, 0, "0"),
                         col("ApplyDate", ColumnType::DateTime, 0, "NOW")});
    exec("INSERT INTO " + t + " (UserName) VALUES (?)", {"li"});
    exec("INSERT INTO " + t + " (UserName) VALUES (?)", {"wang"});
  }
  long long rows() { return db().scalar("SELECT COUNT(*) FROM " + t).toInt64(); }
};

// The column kinds the field types use: text of a width, long text, bytes.
TEST_F(RuntimeDdl, EachColumnKindAddsRenamesAndDropsKeepingRows) {
  // Each entry pairs a column with a value that strains its kind: Chinese text, 5000 characters
  // without a declared width, and bytes with a zero among them. The length 6 is passed because a
  // literal read as a C string would end at that zero.
  const struct {
    ColumnDef c;
    Value stored;
  } kinds[] = {
      {col("PQ名称", ColumnType::VarChar, 20), Value("北京")},
      {col("PQnote", ColumnType::Text), Value(std::string(5000, 'x'))},
      {col("PQphoto", ColumnType::Image), Value::bytes(Bytes("\x89PNG\0\1", 6))},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.c.name);
    db().addColumn(t, k.c);
    // Only row 1 gets a value. The name goes through quoteIdent because it is joined into the SQL
    // text, where a placeholder cannot stand for an identifier.
    exec("UPDATE " + t + " SET " + db().driver().quoteIdent(k.c.name) + " = ? WHERE UsrID = 1",
         {k.stored});
    const std::string renamed = k.c.name + "2";
    db().renameColumn(t, k.c.name, renamed);
    const Recordset rs = db().query("SELECT * FROM " + t + " WHERE UsrID = 1");
    // ASSERT stops here if the new name is missing, since the lines below read the field by that
    // name.
    ASSERT_TRUE(rs.hasField(renamed));
    EXPECT_FALSE(rs.hasField(k.c.name));
    EXPECT_EQ(rs[renamed].toText(), k.stored.toText());
    // Dropping the column returns the table to its four columns before the next kind, so the check
    // after the loop also shows that three rounds left names and order alone.
    db().dropColumn(t, renamed);
    EXPECT_EQ(rows(), 2);
  }
  EXPECT_EQ(db().columnsOf(t), (std::vector<std::string>{"UsrID", "UserName", "WorkStag", "ApplyDate"}));
}

// The two names differ only in letter case, so a rename that compared names without case could
// wrongly take it for no change.
TEST_F(RuntimeDdl, RenameKeepsTheWidthCheckAndTakesANewLetterCase) {
  db().addColumn(t, col("PQcode", ColumnType::VarChar, 4));
  exec("UPDATE " + t + " SET PQcode = 'ab' WHERE UsrID = 2");
  db().renameColumn(t, "PQcode", "PQCODE");
  const Recordset rs = db().query("SELECT * FROM " + t + " WHERE UsrID = 2");
  // The table starts with four columns, so the added one is at index 4. Asking by position returns
  // the stored spelling, whichever way lookup by name treats case.
  EXPECT_EQ(rs.fieldName(4), "PQCODE");
  EXPECT_EQ(rs["PQCODE"].toText(), "ab");
  // Five characters against a width of 4 must still fail after the rename. The same value is
  // accepted below once the width is 10.
  EXPECT_THROW(exec("UPDATE " + t + " SET PQCODE = 'abcde'"), DbError);
  // Widening keeps the rows and the new spelling.
  db().alterColumnType(t, col("PQCODE", ColumnType::VarChar, 10));
  exec("UPDATE " + t + " SET PQCODE = 'abcde' WHERE UsrID = 1");
  EXPECT_EQ(db().columnsOf(t).back(), "PQCODE");
  EXPECT_EQ(rows(), 2);
}

TEST_F(RuntimeDdl, ChangesInsideATransactionAreUndoneWithIt) {
  {
    // Neither this block nor the next one calls commit(), so leaving the scope rolls back
    // everything done in it.
    auto tx = db().begin();
    db().addColumn(t, col("PQa", ColumnType::VarChar, 10));
    db().alterColumnType(t, col("UserName", ColumnType::Text));
    db().renameColumn(t, "WorkStag", "Stage");
    exec("DELETE FROM " + t + " WHERE UsrID = 1");
    // the rollback of a failed step takes every step with it
  }
  EXPECT_EQ(db().columnsOf(t), (std::vector<std::string>{"UsrID", "UserName", "WorkStag", "ApplyDate"}));
  EXPECT_EQ(rows(), 2);
  // UserName was Text inside the transaction. Refusing 31 characters shows that its old width of
  // 30 is back, which the column names alone would not tell.
  EXPECT_THROW(exec("UPDATE " + t + " SET UserName = ?", {std::string(31, 'x')}), DbError);

  {
    auto tx = db().begin();
    db().createTable(userTableName(13), {col("UsrID", ColumnType::Identity)});
    db().dropTable(t);
  }
  EXPECT_TRUE(db().tableExists(t));
  EXPECT_FALSE(db().tableExists(userTableName(13)));

  // The counterpart: with commit() the added column stays.
  auto tx = db().begin();
  db().addColumn(t, col("PQb", ColumnType::VarChar, 10));
  tx.commit();
  EXPECT_TRUE(db().query("SELECT * FROM " + t).hasField("PQb"));
}

// Pages change the schema on whichever pooled connection they get.
TEST_F(RuntimeDdl, AColumnAddedOnAnotherConnectionIsChangedHere) {
  // The two connections take turns, each changing a column that the other one last touched. A
  // connection working from a remembered column list would fail on the name or report the wrong
  // count.
  auto other = open();
  other->addColumn(t, col("PQ好", ColumnType::VarChar, 20));
  EXPECT_EQ(db().columnsOf(t).back(), "PQ好");
  db().renameColumn(t, "PQ好", "PQ很好");
  other->alterColumnType(t, col("PQ很好", ColumnType::VarChar, 40));
  db().dropColumn(t, "PQ很好");
  EXPECT_EQ(other->columnsOf(t).size(), 4u);
}

TEST_F(RuntimeDdl, ReadOnlyRunnerServesOnePlainSelect) {
  exec("CREATE TABLE Dept (Name VARCHAR(20))");
  exec("INSERT INTO Dept (Name) VALUES ('甲')");
  exec("INSERT INTO Dept (Name) VALUES ('乙')");
  // One closing semicolon is allowed. Descending order puts 甲 (U+7532) before 乙 (U+4E59), so the
  // sort goes by code point and not by pronunciation.
  const Recordset rs = db().queryReadOnly("SELECT Name FROM Dept ORDER BY Name DESC;");
  ASSERT_EQ(rs.recordCount(), 2);
  EXPECT_EQ(rs[0].toText(), "甲");
  // Leading blanks and lower-case keywords must not hide that the statement is a SELECT.
  EXPECT_EQ(db().queryReadOnly("  select count(*) from Dept")[0].toInt64(), 2);
  EXPECT_EQ(db().queryReadOnly("WITH x AS (SELECT Name FROM Dept) SELECT Name FROM x").recordCount(), 2);
}

TEST_F(RuntimeDdl, ReadOnlyRunnerRefusesWhatIsNoPlainSelect) {
  exec("CREATE TABLE Dept (Name VARCHAR(20))");
  exec("INSERT INTO Dept (Name) VALUES ('甲')");
  // Besides plain writes, the list holds a write behind a harmless SELECT, a placeholder for which
  // no value is given, an empty text and a transaction command.
  const char* refused[] = {
      "DELETE FROM Dept",
      "UPDATE Dept SET Name = 'x'",
      "INSERT INTO Dept (Name) VALUES ('x')",
      "DROP TABLE Dept",
      "CREATE TABLE Other (A INT)",
      "SELECT Name FROM Dept; DELETE FROM Dept",
      "SELECT Name FROM Dept WHERE Name = ?",
      "",
      "BEGIN",
  };
  for (const char* sql : refused) {
    SCOPED_TRACE(sql);
    EXPECT_THROW(db().queryReadOnly(sql), ReadOnlyRefused);
  }
  // SQLite does not parse a change inside WITH; PostgreSQL refuses it.
  EXPECT_THROW(db().queryReadOnly("WITH d AS (DELETE FROM Dept RETURNING Name) SELECT Name FROM d"),
               DbError);
  // These reach SQLite's own facilities. The last one is written as an ordinary SELECT, so looking
  // at the first word would not be enough to stop it.
  if (!onPostgres()) {
    for (const char* sql : {"PRAGMA table_info(Dept)", "ATTACH DATABASE 'x.db' AS x",
                            "SELECT * FROM pragma_table_info('Dept')"}) {
      SCOPED_TRACE(sql);
      EXPECT_THROW(db().queryReadOnly(sql), DbError);
    }
  }
  // The exceptions alone would not show that nothing ran first, so the row count and the absence
  // of Other are checked as well.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Dept").toInt64(), 1);
  EXPECT_FALSE(db().tableExists("Other"));
  // A failing query is a failure, not a refusal; the connection goes on.
  EXPECT_THROW(db().queryReadOnly("SELECT Nothing FROM Dept"), DbError);
  EXPECT_EQ(db().queryReadOnly("SELECT Name FROM Dept").recordCount(), 1);
  // The query that just succeeded is refused while a transaction is open on the same connection.
  auto tx = db().begin();
  EXPECT_THROW(db().queryReadOnly("SELECT Name FROM Dept"), ReadOnlyRefused);
}

}  // namespace
}  // namespace lumora::db
