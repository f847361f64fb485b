// The schema language and the start-up step that creates and migrates.
#include <gtest/gtest.h>

#include "platform/db/schema.h"
#include "platform/sys/settings.h"
#include "tests/platform/db/db_fixture.h"
#include "tests/support/temp_folder.h"
#include "lumora/source_dir.h"

namespace lumora::db {
namespace {

// Checks the path from schema text to a live database. The SchemaParse tests turn text into a
// SchemaDef and look at its tables, columns, seeds, indexes and version, or at the position an
// error reports. The ApplySchema tests hand such definitions to applySchema(), often twice, and
// query what is there: the first call creates or upgrades, and a repeat must change nothing. The
// version stored in OA_SchemaVersion links successive calls, since it decides which migrations
// run. The last test covers how the schema folder is found.
TEST(SchemaParse, ReadsTypesDefaultsIndexesSeedsAndVersion) {
  const SchemaDef s = parseSchema(R"(-- Sample.
-- version 3
CREATE TABLE Doc (
  DocID IDENTITY,
  Title NVARCHAR(200) NOT NULL UNIQUE,   -- a comment; with a semicolon
  Body NTEXT,
  Cost DECIMAL(18,2) DEFAULT -1.5,
  Hits SMALLINT DEFAULT 0,
  Big BIGINT,
  Made SMALLDATETIME DEFAULT NOW,
  Pic IMAGE,
  Shown BIT DEFAULT 1,
  Kind CHAR(1) DEFAULT 'a''b'
);
INSERT INTO Doc (Title) VALUES ('x; y');
CREATE UNIQUE INDEX IX_Doc ON Doc (Kind, Hits);
-- version 2
)");
  // The text names version 3 at the top and version 2 at the end, and 3 is the one that counts.
  EXPECT_EQ(s.version, 3);
  ASSERT_EQ(s.tables.size(), 1u);
  const TableDef& t = s.tables[0];
  ASSERT_EQ(t.columns.size(), 10u);
  // One entry per column, in declared order. Several spellings share a type: NVARCHAR and CHAR
  // become VarChar, DECIMAL becomes Float, SMALLINT becomes Int and SMALLDATETIME becomes
  // DateTime.
  const ColumnType types[] = {ColumnType::Identity, ColumnType::VarChar, ColumnType::Text,
                              ColumnType::Float,    ColumnType::Int,     ColumnType::BigInt,
                              ColumnType::DateTime, ColumnType::Image,   ColumnType::Bit,
                              ColumnType::VarChar};
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    SCOPED_TRACE(t.columns[i].name);
    EXPECT_EQ(t.columns[i].type, types[i]);
  }
  EXPECT_EQ(t.columns[1].width, 200);
  EXPECT_TRUE(t.columns[1].notNull);
  EXPECT_TRUE(t.columns[1].unique);
  // Defaults are kept as SQL text, not as values: the sign stays on -1.5, NOW stays a word, and
  // 'a''b' keeps its quotes and the doubled one inside.
  EXPECT_EQ(t.columns[3].defaultSql, "-1.5");
  EXPECT_EQ(t.columns[6].defaultSql, "NOW");
  EXPECT_EQ(t.columns[9].defaultSql, "'a''b'");
  EXPECT_EQ(t.columns[9].width, 1);
  ASSERT_EQ(t.seedSql.size(), 1u);
  // The semicolon inside the quotes does not end the statement, while the one that does end it is
  // left off the stored text. The semicolon in the comment after Title must not split the table
  // either.
  EXPECT_EQ(t.seedSql[0], "INSERT INTO Doc (Title) VALUES ('x; y')");
  ASSERT_EQ(s.indexes.size(), 1u);
  EXPECT_TRUE(s.indexes[0].unique);
  EXPECT_EQ(s.indexes[0].columns, (std::vector<std::string>{"Kind", "Hits"}));
}

// The data tables of user-defined forms name their columns in Chinese.
TEST(SchemaParse, ReadsNamesInChinese) {
  const SchemaDef s = parseSchema("CREATE TABLE OA_Lumora_1 (UsrID IDENTITY, PQ请假类别 VARCHAR(22), PQ事由 TEXT);\n"
                                  "CREATE INDEX IX_请假 ON OA_Lumora_1 (PQ请假类别);\n");
  ASSERT_EQ(s.tables.size(), 1u);
  ASSERT_EQ(s.tables[0].columns.size(), 3u);
  EXPECT_EQ(s.tables[0].columns[1].name, "PQ请假类别");
  // VARCHAR(22) is read as 22 even though the column name before it is not ASCII.
  EXPECT_EQ(s.tables[0].columns[1].width, 22);
  EXPECT_EQ(s.tables[0].columns[2].name, "PQ事由");
  ASSERT_EQ(s.indexes.size(), 1u);
  EXPECT_EQ(s.indexes[0].columns, (std::vector<std::string>{"PQ请假类别"}));
}

// An index column may say its direction; one that says none goes up.
TEST(SchemaParse, ReadsIndexDirections) {
  const SchemaDef s = parseSchema("CREATE TABLE A (Id IDENTITY, Hits INT, Made DATETIME);\n"
                                  "CREATE INDEX IX_A ON A (Hits desc, Id ASC, Made);\n");
  ASSERT_EQ(s.indexes.size(), 1u);
  EXPECT_EQ(s.indexes[0].columns, (std::vector<std::string>{"Hits", "Id", "Made"}));
  // descending runs parallel to columns, one flag for each, so Hits is true while Id and Made are
  // false. The keyword is read in either letter case.
  EXPECT_EQ(s.indexes[0].descending, (std::vector<bool>{true, false, false}));
  // A word other than ASC or DESC after the column is an error and is not skipped.
  EXPECT_THROW(parseSchema("CREATE TABLE A (x INT);\nCREATE INDEX I ON A (x DOWN);"), DbError);
}

TEST(SchemaParse, ErrorsNameFileAndLine) {
  struct Case {
    const char* name;
    const char* text;
    const char* where;
  };
  const Case cases[] = {
      {"UnknownType", "CREATE TABLE A (\n  x INT,\n  y VARCHR(5)\n);", "t.sql:3:"},
      {"NoWidth", "CREATE TABLE A (\n  y VARCHAR\n);", "t.sql:2:"},
      {"NoSemicolon", "CREATE TABLE A (x INT);\n\nCREATE TABLE B (x INT)\n", "t.sql:3:"},
      {"UnknownStatement", "\n\nDROP TABLE A;", "t.sql:3:"},
      {"IndexOnUnknownColumn", "CREATE TABLE A (x INT);\nCREATE INDEX I ON A (y);", "t.sql:2:"},
      {"SeedForUndeclaredTable", "CREATE TABLE A (x INT);\n\nINSERT INTO B VALUES (1);", "t.sql:3:"},
      {"TableTwice", "CREATE TABLE A (x INT);\nCREATE TABLE a (x INT);", "t.sql:2:"},
      {"ColumnTwice", "CREATE TABLE A (\n x INT,\n X INT);", "t.sql:3:"},
      {"BadDefault", "CREATE TABLE A (\n x DATETIME DEFAULT getdate()\n);", "t.sql:2:"},
      {"UnclosedText", "CREATE TABLE A (x INT);\nINSERT INTO A VALUES ('x);\n", "t.sql:"},
      {"BadVersion", "-- version two\nCREATE TABLE A (x INT);", "t.sql:1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parseSchema(c.text, "t.sql");
      // Reached only when parseSchema() returned, which means that a bad text was accepted.
      ADD_FAILURE() << "parsed";
    } catch (const DbError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
    }
  }
}

class ApplySchema : public testing::DbTest {
 protected:
  long long count(const std::string& sql) { return db().scalar(sql).toInt64(); }
};

// The older state for the upgrade tests: one seeded table, and Dept with just an identity and a
// name.
constexpr const char* kV1 = R"(-- version 1
CREATE TABLE ZQ_System (
  FirstLogin VARCHAR(1) DEFAULT '1'
);
INSERT INTO ZQ_System (FirstLogin) VALUES ('1');
CREATE TABLE Dept (
  DeptID IDENTITY,
  Name VARCHAR(50)
);
)";

// Compared with kV1, Dept gains three columns and an index, and Duty is new with a seed of its
// own. ZQ_System and its seed are repeated unchanged, so an upgrade that ran every seed again
// would leave a second row there.
constexpr const char* kV2 = R"(-- version 2
CREATE TABLE ZQ_System (
  FirstLogin VARCHAR(1) DEFAULT '1'
);
INSERT INTO ZQ_System (FirstLogin) VALUES ('1');
CREATE TABLE Dept (
  DeptID IDENTITY,
  Name VARCHAR(50),
  ParentID INT DEFAULT 0,
  Code VARCHAR(10) UNIQUE,
  Made DATETIME DEFAULT NOW
);
CREATE TABLE Duty (
  DutyID IDENTITY,
  DutyName VARCHAR(50)
);
INSERT INTO Duty (DutyName) VALUES ('Manager');
CREATE INDEX IX_Dept_Parent ON Dept (ParentID);
)";

TEST_F(ApplySchema, CreatesEverythingFromNothing) {
  applySchema(db(), parseSchema(kV2));
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ_System WHERE FirstLogin = '1'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Duty"), 1);
  // The schema text does not declare OA_SchemaVersion; applySchema() makes it and stores the
  // number from the version comment.
  EXPECT_EQ(count("SELECT Version FROM OA_SchemaVersion"), 2);
  EXPECT_TRUE(indexExists("IX_Dept_Parent"));
  exec("INSERT INTO Dept (Name, Code) VALUES ('a', 'X1')");
  // 'x1' collides with 'X1', so UNIQUE on a text column ignores letter case on both engines.
  EXPECT_THROW(exec("INSERT INTO Dept (Name, Code) VALUES ('b', 'x1')"), DbError);
}

TEST_F(ApplySchema, BringsAnOlderDatabaseForwardKeepingRows) {
  applySchema(db(), parseSchema(kV1));
  exec("INSERT INTO Dept (Name) VALUES ('Sales')");
  exec("INSERT INTO Dept (Name) VALUES ('Gone')");
  // Uses up DeptID 2 and removes its row, so that the highest id present (1) differs from the
  // highest id ever given out (2).
  exec("DELETE FROM Dept WHERE Name = 'Gone'");
  // Moves the seeded row away from its seed value. Running the seed again would add a row, and
  // writing it over would bring back '1'.
  exec("UPDATE ZQ_System SET FirstLogin = '0'");

  const SchemaDef v2 = parseSchema(kV2);
  applySchema(db(), v2);
  applySchema(db(), v2);  // a second start-up changes nothing

  EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ_System"), 1);  // seeds only for new tables
  EXPECT_EQ(db().scalar("SELECT FirstLogin FROM ZQ_System").toText(), "0");
  const Recordset rs = db().query("SELECT * FROM Dept");
  ASSERT_EQ(rs.recordCount(), 1);
  EXPECT_EQ(rs["Name"].toText(), "Sales");
  // The row that was there before gets the default of the new column, while Code has no default
  // and is NULL.
  EXPECT_EQ(rs["ParentID"].toInt64(), 0);
  EXPECT_TRUE(rs["Code"].isNull());
  EXPECT_EQ(count("SELECT COUNT(*) FROM Duty"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_SchemaVersion"), 1);
  EXPECT_EQ(count("SELECT Version FROM OA_SchemaVersion"), 2);
  exec("INSERT INTO Dept (Name) VALUES ('New')");
  // If the upgrade rebuilt the table and counted on from the rows it found, the new row would get
  // 2, and an old reference to the deleted department would point at it.
  EXPECT_EQ(db().lastInsertId("Dept").toInt64(), 3);  // 2 was used before the migration
}

// A key kept in a narrower column by an older schema takes 64-bit values
// once the schema declares it BIGINT; its rows and its index stay.
TEST_F(ApplySchema, WidensKeysNowDeclaredBigInt) {
  applySchema(db(), parseSchema("CREATE TABLE Plan (PlanID IDENTITY, ParentID INT DEFAULT 0);\n"
                                "CREATE INDEX IX_Plan_Parent ON Plan (ParentID);"));
  exec("INSERT INTO Plan (ParentID) VALUES (7)");
  const SchemaDef wide = parseSchema("-- version 2\nCREATE TABLE Plan (PlanID IDENTITY, ParentID BIGINT DEFAULT 0);\n"
                                     "CREATE INDEX IX_Plan_Parent ON Plan (ParentID);");
  applySchema(db(), wide);
  applySchema(db(), wide);  // a second start-up changes nothing
  // 5000000000 lies above 2147483647, the largest 32-bit value, so it is stored only if the column
  // was really widened.
  exec("INSERT INTO Plan (ParentID) VALUES (?)", {Value(5000000000LL)});
  EXPECT_EQ(count("SELECT COUNT(*) FROM Plan WHERE ParentID = 7"), 1);
  EXPECT_EQ(db().scalar("SELECT ParentID FROM Plan WHERE ParentID > 7").toInt64(), 5000000000LL);
  // An index on a column whose type changes is easily lost on the way, hence this check after the
  // widening.
  EXPECT_TRUE(indexExists("IX_Plan_Parent"));
}

// A column written DESC is made descending, text columns too (they are
// indexed through an expression on PostgreSQL), and only that column.
TEST_F(ApplySchema, MakesDescendingIndexColumns) {
  applySchema(db(), parseSchema("CREATE TABLE Post (PostID IDENTITY, Hits INT, Title VARCHAR(20));\n"
                                "CREATE INDEX IX_Post_Hits ON Post (Hits DESC, PostID);\n"
                                "CREATE INDEX IX_Post_Title ON Post (Title DESC);"));
  // Each engine keeps the text of an index in its own catalogue. PostgreSQL folds unquoted names
  // to lower case, so the name asked for is folded too.
  const std::string sql = onPostgres() ? "SELECT indexdef FROM pg_indexes WHERE indexname = lower(?)"
                                       : "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?";
  const std::string hits = db().scalar(sql, {"IX_Post_Hits"}).toText();
  EXPECT_NE(hits.find("DESC"), std::string::npos) << hits;
  // The first and the last DESC are at the same place, so there is exactly one: Hits goes down and
  // PostID beside it does not.
  EXPECT_EQ(hits.find("DESC"), hits.rfind("DESC")) << hits;
  EXPECT_NE(db().scalar(sql, {"IX_Post_Title"}).toText().find("DESC"), std::string::npos);
}

// On PostgreSQL a text column is indexed as its folded text; the index
// carries the column too, so that a list counted off such an index never
// reads the table. An index of the older form is built again, once; long
// text (one long column, or several that are long together) is not carried.
TEST_F(ApplySchema, TextIndexesCarryTheirColumns) {
  if (!onPostgres()) GTEST_SKIP() << "the embedded engine indexes text columns as they are";
  // The widths sit on both sides of the limit. Kind alone, at 255, is still carried, but Kind with
  // RegMan comes to 305 and is not. Title at 1000 is too long by itself, and Note has no width at
  // all.
  const SchemaDef schema = parseSchema(
      "CREATE TABLE Reg (RegID IDENTITY, RegMan VARCHAR(50), Title VARCHAR(1000), Note TEXT, Kind VARCHAR(255));\n"
      "CREATE INDEX IX_Reg_Man ON Reg (RegMan, RegID);\n"
      "CREATE INDEX IX_Reg_Title ON Reg (Title);\n"
      "CREATE INDEX IX_Reg_Note ON Reg (Note, RegMan);\n"
      "CREATE INDEX IX_Reg_Kinds ON Reg (Kind, RegMan);\n"
      "CREATE INDEX IX_Reg_Kind ON Reg (Kind, RegID);");
  applySchema(db(), schema);
  auto definition = [&](const char* name) {
    return db().scalar("SELECT indexdef FROM pg_indexes WHERE indexname = lower(?)", {name}).toText();
  };
  // The closing bracket right after regman matters: RegID is already a key of the index and is not
  // carried a second time.
  EXPECT_NE(definition("IX_Reg_Man").find("INCLUDE (regman)"), std::string::npos) << definition("IX_Reg_Man");
  EXPECT_NE(definition("IX_Reg_Kind").find("INCLUDE (kind)"), std::string::npos) << definition("IX_Reg_Kind");
  for (const char* longText : {"IX_Reg_Title", "IX_Reg_Note", "IX_Reg_Kinds"})
    EXPECT_EQ(definition(longText).find("INCLUDE"), std::string::npos) << definition(longText);

  exec("DROP INDEX IX_Reg_Man");
  // Puts an index of the older form under the same name: folded text as its key, but no INCLUDE.
  // Looking for the name alone would find it and leave it as it is.
  exec("CREATE INDEX IX_Reg_Man ON Reg ((rtrim(lower(RegMan::text))), RegID)");
  applySchema(db(), schema);
  EXPECT_NE(definition("IX_Reg_Man").find("INCLUDE (regman)"), std::string::npos) << definition("IX_Reg_Man");
  // PostgreSQL gives a dropped and recreated index a new oid, so an equal oid shows that the index
  // was left alone, which an equal definition could not.
  auto oid = [&] { return db().scalar("SELECT oid FROM pg_class WHERE relname = 'ix_reg_man'").toInt64(); };
  const long long built = oid();
  applySchema(db(), schema);  // a second start-up builds nothing
  EXPECT_EQ(oid(), built);

  // RegID is i + 1 and odd i store "Sunhao", so that name owns the even ids 2 to 50 and "lina" the
  // odd ones.
  for (int i = 0; i < 50; ++i) exec("INSERT INTO Reg (RegMan) VALUES (?)", {i % 2 ? "Sunhao" : "lina"});
  // With 50 rows the planner would rather read the whole table. Turning off sequential and bitmap
  // scans makes it use the index if it can. The settings last for the session, not just for the
  // next query.
  exec("SET enable_seqscan = off");
  exec("SET enable_bitmapscan = off");
  std::string plan;
  for (const auto& row : db().query("EXPLAIN SELECT RegID FROM Reg WHERE RegMan = ? ORDER BY RegID LIMIT 5 OFFSET 10",
                                    {"SUNHAO "}))
    plan += row[0].toText() + "\n";
  // "Index Only" is the point: a plain index scan would mean that the query needs something which
  // the index does not carry.
  EXPECT_NE(plan.find("Index Only Scan using ix_reg_man"), std::string::npos) << plan;
  std::vector<long long> ids;
  for (const auto& row : db().query("SELECT RegID FROM Reg WHERE RegMan = ? ORDER BY RegID LIMIT 3 OFFSET 10", {"SUNHAO "}))
    ids.push_back(row["RegID"].toInt64());
  // "SUNHAO " finds the rows despite its capitals and the blank at its end. OFFSET 10 skips the
  // ids 2 to 20, and the next three are 22, 24 and 26.
  EXPECT_EQ(ids, (std::vector<long long>{22, 24, 26}));
}

TEST_F(ApplySchema, FailedMigrationLeavesTheDatabaseAsItWas) {
  applySchema(db(), parseSchema(kV1));
  exec("INSERT INTO Dept (Name) VALUES ('Sales')");
  // Must is NOT NULL without a default, so there is no value for the Dept row that already exists
  // and the step has to fail.
  const SchemaDef bad = parseSchema(
      "-- version 2\nCREATE TABLE Dept (DeptID IDENTITY, Name VARCHAR(50), Must INT NOT NULL);\n"
      "CREATE TABLE Extra (x INT);");
  EXPECT_THROW(applySchema(db(), bad), DbError);
  // Extra could be created by itself. Its absence and the stored version 1 show that the whole
  // upgrade is undone, not just the step that failed.
  EXPECT_FALSE(db().tableExists("Extra"));
  EXPECT_EQ(count("SELECT Version FROM OA_SchemaVersion"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Dept"), 1);
}

// A migration fills the rows of an older database once: on the start-up
// that passes its version, after the new table exists, and in the same
// transaction, so a failing one leaves the database and its version as
// they were.
TEST_F(ApplySchema, MigrationsRunOnceWhenTheStoredVersionIsBelowTheirs) {
  applySchema(db(), parseSchema(kV1));
  exec("INSERT INTO Dept (Name) VALUES ('Sales')");
  int runs = 0;
  // Code does not exist in version 1, so this UPDATE works only if the columns are added before
  // the migration runs. The entry for version 1 must be passed over, because the stored version is
  // not below it.
  const std::vector<Migration> fill = {{2, [&](Connection& c) {
                                          ++runs;
                                          c.execute("UPDATE Dept SET Code = 'C' || DeptID");
                                        }},
                                       {1, [&](Connection&) { ADD_FAILURE() << "version 1 is stored"; }}};
  const SchemaDef v2 = parseSchema(kV2);
  applySchema(db(), v2, fill);
  // The stored version is now 2, which is not below 2, so the fill does not run again and runs
  // stays at 1.
  applySchema(db(), v2, fill);
  EXPECT_EQ(runs, 1);
  // The single Dept row has DeptID 1, which gives 'C' || 1 = "C1".
  EXPECT_EQ(db().scalar("SELECT Code FROM Dept").toText(), "C1");

  // Sets the stored version back by hand so that a migration for version 2 is due again, although
  // the tables already have their new form. Code is cleared so that anything left by the failing
  // fill would be seen.
  exec("DELETE FROM OA_SchemaVersion");
  exec("INSERT INTO OA_SchemaVersion (Version) VALUES (1)");
  exec("UPDATE Dept SET Code = NULL");
  const std::vector<Migration> failing = {
      {2, [](Connection& c) {
         c.execute("UPDATE Dept SET Code = 'half'");
         // Thrown after the UPDATE on purpose: the row already holds 'half' inside the
         // transaction, and only a rollback makes it NULL again.
         throw DbError(kProviderError, "the fill failed");
       }}};
  EXPECT_THROW(applySchema(db(), v2, failing), DbError);
  EXPECT_TRUE(db().scalar("SELECT Code FROM Dept").isNull());
  EXPECT_EQ(count("SELECT Version FROM OA_SchemaVersion"), 1);
}

// The variable is read on every call, so one process can go through all three cases: an existing
// folder, a missing one and no variable at all.
TEST(SchemaFolder, EnvironmentVariableOverridesTheSourceFolder) {
  const testsupport::TempFolder elsewhere;
  ::setenv("LUMORA_SCHEMA_DIR", elsewhere.path().c_str(), 1);
  EXPECT_EQ(defaultSchemaDir(), elsewhere.path());
  // A folder that is not there is refused, never read as an empty schema.
  ::setenv("LUMORA_SCHEMA_DIR", (elsewhere.path() / "not-there").c_str(), 1);
  EXPECT_THROW(defaultSchemaDir(), sys::SettingRefused);
  ::unsetenv("LUMORA_SCHEMA_DIR");
  // Checked last, once the variable is removed. That also keeps the override from reaching later
  // tests in the same process.
  EXPECT_EQ(defaultSchemaDir(), std::filesystem::path(LUMORA_SOURCE_DIR) / "schema");
}

}  // namespace
}  // namespace lumora::db
