// The connection text: the five-part form, braces, and what a failure says.
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "testkit/cases.h"

namespace lumora::db {
namespace {

// Runs connection texts through ConnectionText::parse and checks both the parts that come out and
// the errors that do. A table of named texts feeds one parameterized body, which also parses the
// output of str() to show that nothing is lost on the way back. The other tests use the parsed
// text further on: sqlitePathFor turns it into a file path, and the default factory looks up its
// driver. The failure tests also search the error message, because it must not carry the password.
struct ParseCase {
  std::string name, text;
  std::string driver, server, database, uid, pwd;
  friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class ParseCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCases, ReadsEveryPart) {
  const ParseCase& c = GetParam();
  const ConnectionText t = ConnectionText::parse(c.text);
  EXPECT_EQ(t.driver, c.driver);
  EXPECT_EQ(t.server, c.server);
  EXPECT_EQ(t.database, c.database);
  EXPECT_EQ(t.uid, c.uid);
  EXPECT_EQ(t.pwd, c.pwd);
  // What str() writes reads back the same.
  const ConnectionText again = ConnectionText::parse(t.str());
  // Compared with t, so a value such as a;b=c passes only if str() writes it in a form that parse
  // reads back whole.
  EXPECT_EQ(again.driver, t.driver);
  EXPECT_EQ(again.server, t.server);
  EXPECT_EQ(again.database, t.database);
  EXPECT_EQ(again.uid, t.uid);
  EXPECT_EQ(again.pwd, t.pwd);
}

// The driver comes back in lower case ("SQL Server" gives "sql server"), while the other values
// keep theirs. Inside braces a doubled closing brace stands for one: {x}}y} reads as x}y, and the
// single brace after y ends the value.
INSTANTIATE_TEST_SUITE_P(
    ConnectionText, ParseCases,
    ::testing::Values(
        ParseCase{"Embedded", "driver={sqlite};server=/var/lib/lumora;database=LumoraOA;uid=;pwd=",
                  "sqlite", "/var/lib/lumora", "LumoraOA", "", ""},
        ParseCase{"OldServerForm", "driver={SQL Server};server=(local);database=OA;uid=sa;pwd=x",
                  "sql server", "(local)", "OA", "sa", "x"},
        ParseCase{"KeysAnyCase", "DRIVER={sqlite};Server=d;DataBase=db;UID=u;PWD=p", "sqlite",
                  "d", "db", "u", "p"},
        ParseCase{"BracedSemicolonAndEquals", "driver={sqlite};server=d;database=db;uid=u;pwd={a;b=c}",
                  "sqlite", "d", "db", "u", "a;b=c"},
        ParseCase{"BracedClosingBrace", "driver=sqlite;pwd={x}}y};database=db", "sqlite", "", "db",
                  "", "x}y"},
        ParseCase{"MissingParts", "driver={sqlite};database=db", "sqlite", "", "db", "", ""},
        ParseCase{"BlanksAroundAndTrailingSemicolon", " driver = {sqlite} ; server = d ;database=db;",
                  "sqlite", "d", "db", "", ""},
        ParseCase{"FirstOfRepeatedKeyHolds", "driver=sqlite;database=a;database=b", "sqlite", "",
                  "a", "", ""},
        ParseCase{"UnknownKeysIgnored", "driver=sqlite;Trusted_Connection=yes;database=db",
                  "sqlite", "", "db", "", ""},
        ParseCase{"Empty", "", "", "", "", "", ""}),
    [](const auto& info) { return info.param.name; });

TEST(ConnectionText, MalformedTextFailsWithoutQuotingIt) {
  // In turn: a brace that is never closed, a part without an equals sign, and text after the
  // closing brace. Each holds the word "secret", so one search of the message serves all three.
  for (const char* text : {"driver=sqlite;pwd={secret;database=db", "driver=sqlite;secretpart",
                           "driver=sqlite;pwd={secret}x"}) {
    SCOPED_TRACE(text);
    try {
      ConnectionText::parse(text);
      ADD_FAILURE() << "parsed";
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), kProviderError);
      EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
    }
  }
}

TEST(ConnectionText, EmbeddedFileIsDatabaseUnderServerFolder) {
  // The slash that ends the server folder is not doubled in the path.
  EXPECT_EQ(sqlitePathFor(ConnectionText::parse("driver={sqlite};server=/data/;database=LumoraOA")),
            "/data/LumoraOA.db");
  // A name that climbs out of the folder, no name at all, and the parent folder itself. A missing
  // database parses without error, as the Empty case shows, so that refusal comes from
  // sqlitePathFor.
  for (const char* bad : {"driver=sqlite;server=/d;database=../etc", "driver=sqlite;server=/d",
                          "driver=sqlite;server=/d;database=.."}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(sqlitePathFor(ConnectionText::parse(bad)), DbError);
  }
}

TEST(ConnectionFactory, UnknownDriverNamesTheDriverButNotThePassword) {
  try {
    defaultFactory()->open("driver={SQL Server};server=s;database=OA;uid=sa;pwd=TopSecret");
    ADD_FAILURE() << "opened";
  } catch (const DbError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find("sql server"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("TopSecret"), std::string::npos) << msg;
  }
}

}  // namespace
}  // namespace lumora::db
