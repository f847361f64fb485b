// Text, dates and values as the embedded engine stores, compares and reads
// them back: the OA collation, LIKE, the oa_* functions, bound parameters.
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "platform/sys/clock.h"
#include "tests/platform/db/db_fixture.h"

namespace lumora::db {
namespace {

using testing::col;
using testing::DbTest;

// Runs SQL through the connection that the DbTest fixture supplies and compares row counts and
// values with fixed expectations, branching on onPostgres() where the two engines differ. The
// tests create the tables they need, write rows with exec() and read them back through query() or
// scalar(); this fixture does so for the collation tests with its Acct table. Two pieces of state
// lie outside the tables: the clock set by setDatabaseClock(), which has to be handed back before
// real time can be compared, and embeddedWriteCount(), which is compared only with an earlier
// reading of itself.
class Collation : public DbTest {
 protected:
  // The base set-up runs first, since createTable() already works through db().
  void SetUp() override {
    DbTest::SetUp();
    // The last argument of UserName makes it unique, which the test of refused names rests on.
    // Note has no such rule, so 'x' and 'X' can both be stored there and then grouped.
    db().createTable("Acct", {col("Id", ColumnType::Identity),
                              col("UserName", ColumnType::VarChar, 20, std::nullopt, true),
                              col("Note", ColumnType::Text)});
  }
};

// The table holds one row, so a count of 1 or 0 says whether the comparison held. Blanks at the
// end are ignored, one at the front is not.
TEST_F(Collation, EqualityIgnoresCaseAndTrailingBlanks) {
  exec("INSERT INTO Acct (UserName, Note) VALUES ('abc', 'Hello')");
  EXPECT_EQ(db().query("SELECT Id FROM Acct WHERE UserName = ?", {"ABC  "}).recordCount(), 1);
  EXPECT_EQ(db().query("SELECT Id FROM Acct WHERE Note = ?", {"hello "}).recordCount(), 1);
  EXPECT_EQ(db().query("SELECT Id FROM Acct WHERE UserName = ?", {" abc"}).recordCount(), 0);
  EXPECT_EQ(db().query("SELECT Id FROM Acct WHERE UserName = ?", {"abd"}).recordCount(), 0);
  // The collation has to hold against an expression too: lower('ABC  ') still ends in two blanks,
  // which the comparison must ignore.
  EXPECT_EQ(db().query("SELECT Id FROM Acct WHERE UserName = lower(?)", {"ABC  "}).recordCount(), 1);
  EXPECT_EQ(db().query("SELECT Id FROM Acct WHERE UserName IN (?, ?)", {"x", "Abc"}).recordCount(), 1);
  // Inequality has to be the exact opposite of equality. A comparison byte by byte would find
  // 'abc' and 'ABC ' different and return the row.
  EXPECT_EQ(db().query("SELECT Id FROM Acct WHERE UserName <> ?", {"ABC "}).recordCount(), 0);
  // Column against column, with no parameter involved. Joining the one-row table to itself gives a
  // single pair: 'abc' with 'Hello' fails, and after the update 'abc' with 'ABC ' matches.
  EXPECT_EQ(db().query("SELECT a.Id FROM Acct a, Acct b WHERE a.UserName = b.Note").recordCount(), 0);
  exec("UPDATE Acct SET Note = 'ABC '");
  EXPECT_EQ(db().query("SELECT a.Id FROM Acct a, Acct b WHERE a.UserName = b.Note").recordCount(), 1);
}

TEST_F(Collation, OrderAndGroupIgnoreCase) {
  // Inserted out of order, so that insertion order cannot pass for sorting. By byte value the
  // capital of 'Banana' would put it before 'apple'.
  for (const char* n : {"cherry", "Banana", "apple"}) exec("INSERT INTO Acct (UserName) VALUES (?)", {n});
  std::vector<std::string> order;
  // The column is asked for as "username" though it was created as UserName: looking up a field by
  // name ignores case.
  for (const auto& row : db().query("SELECT UserName FROM Acct ORDER BY UserName"))
    order.push_back(row["username"].toText());
  EXPECT_EQ(order, (std::vector<std::string>{"apple", "Banana", "cherry"}));

  // The three names inserted above left Note NULL. Without the IS NOT NULL condition they would
  // form a group of their own and the count would be 2.
  for (const char* n : {"x", "X"}) exec("INSERT INTO Acct (Note) VALUES (?)", {n});
  EXPECT_EQ(db().query("SELECT Note FROM Acct WHERE Note IS NOT NULL GROUP BY Note").recordCount(), 1);
  // PostgreSQL groups by the text type's own equality, which counts
  // trailing blanks; '=' and unique keys do not.
  if (onPostgres()) return;
  exec("INSERT INTO Acct (Note) VALUES ('x ')");
  EXPECT_EQ(db().query("SELECT Note FROM Acct WHERE Note IS NOT NULL GROUP BY Note").recordCount(), 1);
}

TEST_F(Collation, UniqueRefusesTheSameNameInOtherCase) {
  exec("INSERT INTO Acct (UserName) VALUES ('sa')");
  // A refused insert must leave nothing behind that blocks the next. The last name, 'sa1', shows
  // that a longer name with the same beginning is no duplicate.
  EXPECT_THROW(exec("INSERT INTO Acct (UserName) VALUES (?)", {"SA"}), DbError);
  EXPECT_THROW(exec("INSERT INTO Acct (UserName) VALUES (?)", {"Sa "}), DbError);
  EXPECT_NO_THROW(exec("INSERT INTO Acct (UserName) VALUES (?)", {"sa1"}));
}

// One comparison: expected is 1 for a match and 0 for none, as the CASE expression returns it. A
// NULL result would also fall to the ELSE and read as 0, so NULL has tests of its own.
struct LikeCase {
  const char* value;
  const char* pattern;
  int expected;
};

class Like : public DbTest {};

TEST_F(Like, PatternsOfTheOldDatabase) {
  // Lengths count characters, not bytes: "中文字" fits "_文_" but not "__". A set ends at its first
  // closing bracket, so "[]]" is an empty set followed by a bracket and matches nothing, while
  // "[[]" is a literal opening bracket. A reversed range holds nothing: "[z-a]" refuses 'b',
  // "[z-ab]" takes it through the separate b, and "[^z-a]" takes it because nothing is excluded.
  // An unclosed set matches nothing, not even its own text.
  const LikeCase cases[] = {
      {"abc", "a%", 1},          {"abc", "%C", 1},         {"abc", "_b_", 1},
      {"abc", "__", 0},          {"ABC", "abc", 1},        {"abc", "%", 1},
      {"", "%", 1},              {"", "", 1},              {"a", "", 0},
      {"b", "[a-c]", 1},         {"B", "[a-c]", 1},        {"d", "[a-c]", 0},
      {"x", "[xyz]", 1},         {"b", "[^a]", 1},         {"a", "[^a]", 0},
      {"A", "[^a]", 0},          {"a[b", "a[[]b", 1},      {"a[b", "%[%", 0},
      {"100%", "100[%]", 1},     {"1000", "100[%]", 0},    {"a_c", "a[_]c", 1},
      {"abc", "a[_]c", 0},       {"中文字", "中%", 1},     {"中文字", "_文_", 1},
      {"中文字", "__", 0},       {"中文字", "[中]%", 1},   {"abc ", "abc", 1},
      {"abc", "abc ", 0},        {"xaaab", "%a%b", 1},     {"xaaac", "%a%b", 0},
      {"O'Brien", "%'B%", 1},
      // What a regular expression would read otherwise stands for itself.
      {"a.c", "a.c", 1},         {"abc", "a.c", 0},        {"a*", "a*", 1},
      {"aa", "a*", 0},           {"a+b", "a+b", 1},        {"(x)|y", "(x)|y", 1},
      {"y", "(x)|y", 0},         {"$1^{2}?", "$1^{2}?", 1}, {"a\\b", "a\\b", 1},
      {"a\\b", "a\\%", 1},       {"ab", "a\\b", 0},
      // Sets: the edges of ranges, empty, negated, unclosed, reversed.
      {"-", "[a-]", 1},          {"-", "[-a]", 1},         {"b", "[-a]", 0},
      {"+", "[!-/]", 1},         {"a", "[!-/]", 0},        {"\\", "[\\]", 1},
      {"x", "[\\x]", 1},         {"^", "[\\^]", 1},        {"^", "[^^]", 0},
      {"]", "]", 1},             {"]", "[]]", 0},          {"a", "[]", 0},
      {"a", "[^]", 1},           {"", "[^]", 0},           {"a", "[a", 0},
      {"a[", "a[", 0},           {"a[b", "%[%", 0},        {"a]", "a[%]]", 0},
      {"%]", "[%]]", 1},         {"b", "[z-a]", 0},        {"b", "[z-ab]", 1},
      {"b", "[^z-a]", 1},        {"_", "[_%]", 1},         {"a", "[_%]", 0},
      {"文", "[中-龥]", 1},      {"a", "[中-龥]", 0},      {"中文", "中[字文]", 1},
      {"C", "[^a-bd]", 1},       {"D", "[^a-bd]", 0},      {"[", "[[]", 1},
      // Line breaks are characters like any other.
      {"a\nb", "a_b", 1},        {"a\nb", "a%", 1},       {"\n", "[^a]", 1},
      // Trailing blanks of the value, never of the pattern.
      {"ab  ", "a_", 1},         {"ab  ", "%b", 1},        {"a ", "a_", 1},
      {"a", "a_", 0},            {"a  b", "a%b", 1},       {"中文 ", "中_", 1},
      {" a", "a", 0},            {"a", " a", 0},
  };
  for (const LikeCase& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " LIKE " + c.pattern);
    // Both sides are bound, so quotes and backslashes reach the matcher as they stand. The CASE
    // turns the outcome into a number that reads the same on either engine.
    EXPECT_EQ(db().scalar("SELECT CASE WHEN ? LIKE ? THEN 1 ELSE 0 END", {c.value, c.pattern}).toInt64(),
              c.expected);
  }
}

struct EscapedCase {
  const char* escape;
  const char* value;
  const char* pattern;
  int expected;
};

TEST_F(Like, EscapedPatterns) {
  // The character after the escape stands for itself, even an ordinary one: with a backslash,
  // "a\\b" is the text ab and matches "AB". An escape with nothing after it matches nothing. The
  // escape itself is told apart by case: with 'a' as escape, "ab" means just b, whereas "Ab" has
  // no escape in it and matches "ab".
  const EscapedCase cases[] = {
      {"\\", "50%", "50\\%", 1},   {"\\", "500", "50\\%", 0},  {"\\", "a_b", "a\\_b", 1},
      {"\\", "axb", "a\\_b", 0},   {"\\", "a[b]", "a\\[b]", 1}, {"\\", "a\\b", "a\\\\b", 1},
      {"\\", "a]", "a\\]", 1},     {"\\", "a^", "a\\^", 1},    {"\\", "a-", "a\\-", 1},
      {"\\", "AB", "a\\b", 1},     {"\\", "ab", "ab\\", 0},    {"\\", "%中_", "\\%中\\_", 1},
      {"!", "a!b", "a!!b", 1},     {"!", "50%", "%!%", 1},     {"!", "500", "%!%", 0},
      {"a", "b", "ab", 1},         {"a", "ab", "ab", 0},       {"a", "ab", "Ab", 1},
      {"a", "%", "a%", 1},         {"]", "a%", "a]%", 1},      {"]", "ab", "a]%", 0},
      {"^", "a[", "a^[", 1},       {"-", "_", "-_", 1},        {"中", "%", "中%", 1},
      {".", "a.", "a..", 1},       {"|", "a_", "a|_", 1},      {"|", "ab", "a|_", 0},
  };
  for (const EscapedCase& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " LIKE " + c.pattern + " ESCAPE " + c.escape);
    // The escape is written into the statement as a literal, not bound. This works for the
    // characters in the table; a single quote among them would end the literal early.
    const std::string sql = std::string("SELECT CASE WHEN ? LIKE ? ESCAPE '") + c.escape + "' THEN 1 ELSE 0 END";
    EXPECT_EQ(db().scalar(sql, {c.value, c.pattern}).toInt64(), c.expected);
  }
  // An escape longer than one character is an error, not a pattern that fails to match.
  EXPECT_THROW(db().scalar("SELECT CASE WHEN ? LIKE ? ESCAPE '!!' THEN 1 ELSE 0 END", {"a", "a"}), DbError);
}

// Long search terms in each shape a pattern can take, matched in full: each
// against a value it matches and values one character off.
TEST_F(Like, LongPatternsMatchInFull) {
  // Returns the piece repeated n times; n counts pieces, so the length in bytes depends on the
  // piece.
  auto times = [](std::string_view piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
  };
  // 20000 / 3 is cut to 6666 pieces of three characters, which makes 19,998; the two added
  // characters bring it to 20,000.
  const std::string chinese = times("中文字", 20000 / 3) + "中文";  // 20,000 characters
  // Each of these characters takes three bytes in UTF-8, so dropping three bytes removes exactly
  // the last one. The result has the same length and differs only in its final character.
  const std::string chineseOff = chinese.substr(0, chinese.size() - 3) + "字";
  struct Case {
    const char* name;
    std::string pattern, value;
    int expected;
  };
  // The runs need ten thousand a's in order with the last one ending the value: "ba" repeated
  // 10,000 times just provides them, one more b at the end spoils the ending, and 9,999 pairs are
  // an a too few. The first value has two blanks more than its pattern and must match all the
  // same.
  const Case cases[] = {
      {"letters", times("A", 20000), times("a", 20000) + "  ", 1},
      {"letters one different", times("A", 20000), times("a", 19999) + "b", 0},
      {"runs", times("%A", 10000), times("ba", 10000), 1},
      {"runs, the value ending otherwise", times("%A", 10000), times("ba", 10000) + "b", 0},
      {"runs one short", times("%A", 10000), times("ab", 9999), 0},
      {"single characters", times("_", 20000), times("x", 20000), 1},
      {"single characters, one over", times("_", 20000), times("x", 20001), 0},
      {"sets", times("[a]", 5000), times("A", 5000), 1},
      {"sets one different", times("[a]", 5000), times("a", 4999) + "b", 0},
      {"Chinese", "%" + chinese + "%", "前" + chinese + "后", 1},
      {"Chinese one different", chinese, chineseOff, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(db().scalar("SELECT CASE WHEN ? LIKE ? THEN 1 ELSE 0 END", {c.value, c.pattern}).toInt64(),
              c.expected);
  }
  // A keyword as the search bar sends it: every % escaped.
  const std::string escaped = "SELECT CASE WHEN ? LIKE ? ESCAPE '\\' THEN 1 ELSE 0 END";
  const std::string keyword = "%" + times("\\%", 20000) + "%";
  // The outer percent signs are wildcards, so the leading x is allowed. The second value holds
  // 19,999 percent signs where the keyword asks for 20,000, and its final a cannot stand in for
  // one.
  EXPECT_EQ(db().scalar(escaped, {"x" + times("%", 20000), keyword}).toInt64(), 1);
  EXPECT_EQ(db().scalar(escaped, {times("%", 19999) + "a", keyword}).toInt64(), 0);
}

TEST_F(Like, NullNeverMatches) {
  // The result itself is NULL, not 0. A WHERE clause therefore drops such a row under LIKE and
  // under NOT LIKE alike.
  EXPECT_TRUE(db().scalar("SELECT ? LIKE '%'", {Value::null()}).isNull());
  EXPECT_TRUE(db().scalar("SELECT 'a' LIKE ?", {Value::null()}).isNull());
  const std::string escaped = "SELECT CASE WHEN ? LIKE ? ESCAPE '!' THEN 1 ELSE 0 END";
  EXPECT_EQ(db().scalar(escaped, {"50%", "50!%"}).toInt64(), 1);
  EXPECT_EQ(db().scalar(escaped, {"500", "50!%"}).toInt64(), 0);
  EXPECT_EQ(db().scalar(escaped, {"a[b", "a![b"}).toInt64(), 1);
  EXPECT_EQ(db().scalar(escaped, {"a!b", "a!!b"}).toInt64(), 1);
  // With nothing after the escape the pattern matches no value, so "ab" fails although the text
  // before the escape fits it.
  EXPECT_EQ(db().scalar(escaped, {"ab", "ab!"}).toInt64(), 0);  // a dangling escape
}

TEST_F(Like, EmptyKeywordListsEveryRowWithAValue) {
  db().createTable("Doc", {col("Title", ColumnType::VarChar, 50)});
  for (const Value& v : {Value("报告"), Value(""), Value::null()}) exec("INSERT INTO Doc VALUES (?)", {v});
  const std::string sql = "SELECT Title FROM Doc WHERE Title LIKE ?";
  // An empty keyword between two wildcards gives "%%". It finds the title and the empty text but
  // not the NULL, hence 2 of 3 rows.
  EXPECT_EQ(db().query(sql, {"%%"}).recordCount(), 2);
  EXPECT_EQ(db().query(sql, {"%报%"}).recordCount(), 1);
  // Only the empty text is left: the title matches the pattern, and for the NULL row the condition
  // is NULL, which does not select it.
  EXPECT_EQ(db().query("SELECT Title FROM Doc WHERE Title NOT LIKE ?", {"%报%"}).recordCount(), 1);
  db().createTable("Num", {col("Id", ColumnType::Identity), col("N", ColumnType::Int)});
  for (const int n : {13, 31, 7}) exec("INSERT INTO Num (N) VALUES (?)", {n});
  // A number is matched as its decimal text, so 13 and 31 contain a 3 and 7 does not. The identity
  // values are 1, 2 and 3, of which "[12]" leaves only the third.
  EXPECT_EQ(db().query("SELECT Id FROM Num WHERE N LIKE ?", {"%3%"}).recordCount(), 2);
  EXPECT_EQ(db().query("SELECT Id FROM Num WHERE Id NOT LIKE ?", {"[12]"}).recordCount(), 1);
}

TEST_F(DbTest, DateDiffCountsBoundaries) {
  struct Case {
    const char *interval, *a, *b;
    long long expected;
  };
  // The result counts the boundaries crossed from a to b, not the time elapsed: one second over
  // midnight is a day, while nearly 24 hours within one date are 0. It is negative when b comes
  // first. Here "n" is minutes and "m" months, so December to January of the same year is 1 - 12 =
  // -11, whatever the days of the month.
  const Case cases[] = {
      {"d", "2004-03-07 23:59:59", "2004-03-08 00:00:00", 1},
      {"d", "2004-03-08 00:00:00", "2004-03-08 23:59:59", 0},
      {"d", "2004-03-08 00:00:00", "2004-03-07 23:59:59", -1},
      {"d", "2004-02-28", "2004-03-01", 2},
      {"d", "2005-02-28", "2005-03-01", 1},
      {"day", "2003-12-31", "2004-12-31", 366},
      {"h", "2004-03-07 09:59:59", "2004-03-07 10:00:00", 1},
      {"h", "2004-03-07 23:30:00", "2004-03-08 00:10:00", 1},
      {"n", "2004-03-07 09:05:59", "2004-03-07 09:06:00", 1},
      {"n", "2004-03-07 09:05:00", "2004-03-07 09:05:59", 0},
      {"m", "2004-01-31", "2004-02-01", 1},
      {"m", "2004-12-01", "2004-01-31", -11},
      {"yyyy", "2003-12-31 23:59:59", "2004-01-01 00:00:00", 1},
      {"yyyy", "2004-01-01", "2004-12-31", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.interval) + " " + c.a + " " + c.b);
    EXPECT_EQ(db().scalar("SELECT oa_datediff(?, ?, ?)", {c.interval, c.a, c.b}).toInt64(),
              c.expected);
  }
  // A missing date gives NULL, but an unknown interval is an error. Both dates of the second call
  // are valid, so only the interval can cause it.
  EXPECT_TRUE(db().scalar("SELECT oa_datediff('d', NULL, '2004-01-01')").isNull());
  EXPECT_THROW(db().scalar("SELECT oa_datediff('q', '2004-01-01', '2004-01-01')"), DbError);
}

TEST_F(DbTest, Style20AndNowGiveTheStoredDateForm) {
  // Single-digit parts are padded, a date without a time gets midnight, and text that is no date
  // gives NULL where an error might be expected.
  EXPECT_EQ(db().scalar("SELECT oa_style20(?)", {"2004-3-7 9:05:00"}).toText(), "2004-03-07 09:05:00");
  EXPECT_EQ(db().scalar("SELECT oa_style20(?)", {"2004/3/7"}).toText(), "2004-03-07 00:00:00");
  EXPECT_TRUE(db().scalar("SELECT oa_style20(?)", {"soon"}).isNull());

  // A fixed clock makes exact comparison possible. It feeds the local and the universal function
  // with the same value, with no shift between zones, and the "NOW" default of the column below as
  // well.
  setDatabaseClock([] { return Date{2004, 3, 7, 9, 5, 0}; });
  EXPECT_EQ(db().scalar("SELECT oa_now()").toDate(), (Date{2004, 3, 7, 9, 5, 0}));
  EXPECT_EQ(db().scalar("SELECT oa_utcnow()").toDate(), (Date{2004, 3, 7, 9, 5, 0}));
  db().createTable("Apply", {col("Id", ColumnType::Identity),
                             col("ApplyDate", ColumnType::DateTime, 0, "NOW")});
  // No column is named, so ApplyDate can come only from its default.
  exec("INSERT INTO Apply DEFAULT VALUES");
  const Value d = db().scalar("SELECT ApplyDate FROM Apply");
  ASSERT_EQ(d.kind(), Value::Kind::Date);
  EXPECT_EQ(d.toDate(), (Date{2004, 3, 7, 9, 5, 0}));

  setDatabaseClock({});  // the host's local time again, whichever engine's clock gives it
  // A serial counts days, so 120.0 / 86400 allows two minutes between reading the host's clock and
  // the query's answer.
  const double now = sys::SystemClock().now().serial();
  EXPECT_NEAR(db().scalar("SELECT oa_now()").toDate().serial(), now, 120.0 / 86400);
  // Universal time, whatever zone the host's session runs in.
  const double universal = sys::SystemClock().universalNow().serial();
  EXPECT_NEAR(db().scalar("SELECT oa_utcnow()").toDate().serial(), universal, 120.0 / 86400);
}

TEST_F(DbTest, DateTimeColumnsReadBackAsDates) {
  db().createTable("Ev", {col("Id", ColumnType::Identity), col("At", ColumnType::DateTime),
                          col("Label", ColumnType::VarChar, 30)});
  exec("INSERT INTO Ev (At, Label) VALUES (?, ?)", {Date{2024, 2, 29, 23, 5, 9}, "2024-02-29 23:05:09"});
  // The date is bound as unpadded text, yet the column must give back a date, equal to midnight of
  // that day.
  exec("INSERT INTO Ev (At, Label) VALUES (?, 'old')", {"2004-3-7"});
  const Recordset rs = db().query("SELECT At, Label FROM Ev ORDER BY Id");
  EXPECT_EQ(rs.begin()[0]["At"].kind(), Value::Kind::Date);
  EXPECT_EQ(rs.begin()[0]["At"].toDate(), (Date{2024, 2, 29, 23, 5, 9}));
  EXPECT_EQ(rs.begin()[0]["Label"].kind(), Value::Kind::Text);  // a text column stays text
  EXPECT_EQ(rs.begin()[1]["At"].toDate(), (Date{2004, 3, 7}));
  // MAX(At) is an expression over the column, not the column itself, and its value must still
  // convert to the later of the two dates.
  EXPECT_EQ(db().scalar("SELECT MAX(At) FROM Ev").toDate(), (Date{2024, 2, 29, 23, 5, 9}));
  if (onPostgres()) {
    // The server refuses what is not a date.
    EXPECT_THROW(exec("INSERT INTO Ev (At, Label) VALUES (?, 'junk')", {"next week"}), DbError);
    return;
  }
  // The embedded engine accepts the text in a date column. As the third row it comes back as text,
  // while the two rows before it read as dates.
  exec("INSERT INTO Ev (At, Label) VALUES (?, 'junk')", {"next week"});
  EXPECT_EQ(db().query("SELECT At FROM Ev ORDER BY Id").begin()[2]["At"].kind(), Value::Kind::Text);
  // Stored as the sortable ISO text.
  EXPECT_EQ(db().scalar("SELECT typeof(At) || ':' || At FROM Ev ORDER BY Id").toText(),
            "text:2024-02-29 23:05:09");
}

TEST_F(DbTest, VarCharOverflowFails) {
  db().createTable("Short", {col("Code", ColumnType::VarChar, 5)});
  // The limit counts characters: these five take fifteen bytes in UTF-8 and still fit into a
  // column of 5.
  EXPECT_NO_THROW(exec("INSERT INTO Short VALUES (?)", {"中文中文中"}));  // five characters
  EXPECT_THROW(exec("INSERT INTO Short VALUES (?)", {"abcdef"}), DbError);
  EXPECT_THROW(exec("UPDATE Short SET Code = ?", {"中文中文中文"}), DbError);
  // The refused insert and the refused update have left the first value as it was, neither cut
  // short nor replaced.
  EXPECT_EQ(db().scalar("SELECT Code FROM Short").toText(), "中文中文中");
}

TEST_F(DbTest, ValuesComeBackAsTheyWereStored) {
  db().createTable("K", {col("Id", ColumnType::Identity), col("I", ColumnType::Int),
                         col("B", ColumnType::BigInt), col("F", ColumnType::Float),
                         col("S", ColumnType::Text), col("D", ColumnType::DateTime),
                         col("P", ColumnType::Image), col("Flag", ColumnType::Bit)});
  // The length is given because the first byte is zero; without it the string would end there and
  // be empty.
  const std::string bytes("\0\x01\xff", 3);
  exec("INSERT INTO K (I, B, F, S, D, P, Flag) VALUES (?, ?, ?, ?, ?, ?, ?)",
       {42, 5000000000LL, 2.5, "中文 ", Date{2004, 3, 7, 9, 5, 0}, Value::bytes(bytes), true});
  exec("INSERT INTO K (I, F, Flag) VALUES (?, ?, ?)", {2.0, 7, false});  // converted to the column
  const Recordset rs = db().query("SELECT * FROM K ORDER BY Id");
  ASSERT_EQ(rs.recordCount(), 2);
  const Row& a = *rs.begin();
  EXPECT_EQ(a["I"].kind(), Value::Kind::Int);
  EXPECT_EQ(a["I"].toInt64(), 42);
  EXPECT_EQ(a["B"].toInt64(), 5000000000LL);
  EXPECT_EQ(a["F"].kind(), Value::Kind::Double);
  EXPECT_EQ(a["F"].toDouble(), 2.5);
  // The trailing blank comes back. Comparisons ignore it, but storing must not trim it.
  EXPECT_EQ(a["S"].text(), "中文 ");
  EXPECT_EQ(a["D"].toDate(), (Date{2004, 3, 7, 9, 5, 0}));
  EXPECT_EQ(a["P"].kind(), Value::Kind::Bytes);
  EXPECT_EQ(a["P"].rawBytes(), bytes);
  EXPECT_EQ(a["Flag"].toInt64(), 1);
  const Row& b = rs.begin()[1];
  EXPECT_EQ(b["I"].toInt64(), 2);
  EXPECT_EQ(b["F"].toDouble(), 7.0);
  EXPECT_EQ(b["Flag"].toInt64(), 0);
  // The second insert does not name S, and a column left out without a default reads as NULL.
  EXPECT_TRUE(b["S"].isNull());
  // The server refuses non-numeric text where a whole number is expected.
  if (onPostgres()) EXPECT_THROW(exec("INSERT INTO K (I) VALUES (?)", {"12abc"}), DbError);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM K WHERE I = ?", {42}).toInt64(), 1);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM K WHERE F > ?", {2.25}).toInt64(), 2);
}

TEST_F(DbTest, ParametersBindByKind) {
  if (onPostgres()) GTEST_SKIP() << "typeof() is the embedded engine's";
  struct Case {
    Value v;
    const char* storedType;
    const char* stored;  // as text
  };
  const Case cases[] = {
      {Value(42), "integer", "42"},
      {Value(2.5), "real", "2.5"},
      {Value("x"), "text", "x"},
      {Value(Date{2004, 3, 7, 9, 5, 0}), "text", "2004-03-07 09:05:00"},
      {Value::bytes("ab"), "blob", "ab"},
      {Value(true), "integer", "1"},
      {Value(false), "integer", "0"},
      {Value(), "null", ""},
      {Value::null(), "null", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedType);
    // The value is bound twice, once for its storage type and once for its text. Joining anything
    // to NULL gives NULL, so coalesce() keeps the null cases readable as "null:"; a true gives
    // "integer:1".
    EXPECT_EQ(db().scalar("SELECT typeof(?) || ':' || coalesce(CAST(? AS TEXT), '')", {c.v, c.v}).toText(),
              std::string(c.storedType) + ":" + c.stored);
  }
  EXPECT_EQ(db().scalar("SELECT ?", {Value::bytes(std::string("\0\x01", 2))}).rawBytes(),
            std::string("\0\x01", 2));
}

TEST_F(DbTest, TextWithQuotesAndSqlStaysText) {
  db().createTable("Note", {col("Body", ColumnType::Text)});
  // Pasted into a statement, this text would close the literal and drop the table. The LIKE
  // characters at its end must count as ordinary ones in the equality test below.
  const std::string nasty = "O'Brien'); DROP TABLE Note; -- \"x\" % _ [";
  exec("INSERT INTO Note (Body) VALUES (?)", {nasty});
  EXPECT_EQ(db().scalar("SELECT Body FROM Note WHERE Body = ?", {nasty}).toText(), nasty);
  EXPECT_TRUE(db().tableExists("Note"));
}

TEST_F(DbTest, NullIsKeptApartFromEmptyText) {
  db().createTable("T", {col("A", ColumnType::VarChar, 5), col("B", ColumnType::VarChar, 5), col("C", ColumnType::Int)});
  // Three ways of having no content: an empty text, a default Value and an explicit NULL. The
  // first stays a text, the other two are both read back as NULL.
  exec("INSERT INTO T VALUES (?, ?, ?)", {"", Value(), Value::null()});
  const Recordset rs = db().query("SELECT A, B, C FROM T");
  EXPECT_EQ(rs["A"].kind(), Value::Kind::Text);
  EXPECT_EQ(rs["A"].text(), "");
  EXPECT_TRUE(rs["B"].isNull());  // Empty is stored as NULL
  EXPECT_TRUE(rs["C"].isNull());
  // NULL and Empty are separate states of a Value: what the database returns for a missing value
  // is the former.
  EXPECT_FALSE(rs["C"].isEmpty());
}

TEST_F(DbTest, EngineErrorsAreProviderErrorsWithoutTheConnectionText) {
  // A missing table, a syntax error and two statements in one call must all surface as the same
  // provider error.
  for (const char* sql : {"SELECT * FROM NoSuchTable", "SELEC 1", "SELECT 1; SELECT 2"}) {
    SCOPED_TRACE(sql);
    try {
      db().query(sql);
      ADD_FAILURE() << "ran";
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), kProviderError);
      // The message may reach a reader, so the fixture's folder must not appear in it.
      EXPECT_EQ(std::string(e.what()).find(dir_.string()), std::string::npos);
    }
  }
  // The number of values must equal the number of placeholders; a shortage is not filled up with
  // NULL, and a surplus is not ignored.
  EXPECT_THROW(db().query("SELECT ?", {}), DbError);  // too few values
  EXPECT_THROW(db().query("SELECT 1", {1}), DbError);  // too many
}

// The count that tells readers of the embedded database that something
// they read may have changed: it moves only once a write is visible to a
// second connection.
TEST_F(DbTest, WriteCountMovesOnceAWriteIsCommitted) {
  if (onPostgres()) GTEST_SKIP() << "the count is the embedded engine's";
  db().createTable("Note", {col("Id", ColumnType::Identity), col("Body", ColumnType::Text)});
  // Read after the table is created, so that creating it cannot be taken for the movement checked
  // below.
  std::uint64_t before = embeddedWriteCount();
  db().query("SELECT Id FROM Note");
  EXPECT_EQ(embeddedWriteCount(), before) << "a read";
  exec("INSERT INTO Note (Body) VALUES ('a')");
  // Only a rise is asked for; how far one write moves the count is left open.
  EXPECT_GT(embeddedWriteCount(), before) << "a write outside a transaction";

  const std::unique_ptr<Connection> other = open();
  {
    Transaction t(db());
    exec("UPDATE Note SET Body = 'b'");
    // Taken between two writes of the open transaction, so the check that follows shows that the
    // INSERT alone does not move the count.
    before = embeddedWriteCount();
    exec("INSERT INTO Note (Body) VALUES ('c')");
    EXPECT_EQ(embeddedWriteCount(), before) << "inside the transaction";
    EXPECT_EQ(other->query("SELECT Id FROM Note").recordCount(), 1) << "not yet visible";
    t.commit();
  }
  // The count has to have risen by the time the commit returns, when the other connection sees
  // both rows: the one written first and the one from the transaction.
  EXPECT_GT(embeddedWriteCount(), before) << "at the commit";
  EXPECT_EQ(other->query("SELECT Id FROM Note").recordCount(), 2);
}

}  // namespace
}  // namespace lumora::db
