// A role limited the usual ways is backed up and restored as any other,
// through the real tool on a PostgreSQL server of the test's own
// (tests/backup/limited_server.h): one pg_hba.conf allows only its own
// database, one by samerole, one by sameuser, and a server without
// postgres. Each look is
// made on a connection to the database it is about; a restore onto a
// database that is not there makes it where the role may, and else says,
// before anything changes, the createdb that makes it. The pair's other
// database refused to the role is passed over by name; one that fails
// otherwise fails the run by its own name. The rows skip on the embedded
// pass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/backup/archive_util.h"
#include "tests/backup/limited_server.h"
#include "tests/backup/service_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using config::testing_config::quoted;

class OwnServer : public ServiceFixture {
 protected:
  void SetUp() override {
    server_ = LimitedServer::get();
    // The fixture's own databases are made on this server too.
    const char* shared = std::getenv("LUMORA_TEST_PG");
    const std::string before = shared ? shared : "";
    if (server_) ::setenv("LUMORA_TEST_PG", server_->conninfo.c_str(), 1);
    ServiceFixture::SetUp();
    if (server_) ::setenv("LUMORA_TEST_PG", before.c_str(), 1);
    if (!server_) GTEST_SKIP() << "a PostgreSQL server of the test's own is needed (the PostgreSQL pass)";
  }
  void TearDown() override {
    if (server_) {
      if (postgresDropped_) server_->sql("CREATE DATABASE postgres");
      for (const std::string& d : made_) {
#ifdef LUMORA_WITH_POSTGRESQL
        db::pg::closeIdle(d);
#endif
        server_->sql("DROP DATABASE IF EXISTS \"" + d + "\" WITH (FORCE)");
      }
    }
    ServiceFixture::TearDown();
  }

  void makeRole(const std::string& role) {
    server_->sql("DO $$ BEGIN CREATE ROLE " + role + " LOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    server_->sql("ALTER ROLE " + role + " PASSWORD '" + kLimitedPassword + "'");
  }
  std::string textAs(const std::string& role, const std::string& database) const {
    db::ConnectionText t;
    t.driver = "postgresql";
    t.server = "127.0.0.1:" + server_->port;
    t.database = database;
    t.uid = role;
    t.pwd = role == server_->admin ? "" : kLimitedPassword;
    return t.str();
  }
  // A database of the role's, with the tables of BackupTest's and rows,
  // made by the role itself.
  void makeOwned(const std::string& database, const std::string& owner, int rows) {
    server_->sql("CREATE DATABASE \"" + database + "\" OWNER \"" + owner + "\" TEMPLATE template0");
    made_.push_back(database);
    auto c = db::defaultFactory()->open(textAs(owner, database));
    c->createTable("BK_Item", {{"ID", db::ColumnType::Identity}, {"Name", db::ColumnType::VarChar, 50}});
    c->createTable("OA_SchemaVersion", {{"Version", db::ColumnType::Int}});
    c->execute("INSERT INTO OA_SchemaVersion (Version) VALUES (7)");
    addRowsIn(textAs(owner, database), rows, "row");
  }
  static void addRowsIn(const std::string& text, int rows, const std::string& prefix) {
    auto c = db::defaultFactory()->open(text);
    for (int r = 0; r < rows; ++r)
      c->execute("INSERT INTO BK_Item (Name) VALUES (?)", {Value(prefix + std::to_string(r))});
  }
  // The rows, as the server's owner reads them.
  std::string rowsIn(const std::string& database) const {
    return server_->sql("SELECT count(*) || ' ' || coalesce(md5(string_agg(id || ':' || name, ',' ORDER BY id)), '')"
                        " FROM lumora.bk_item",
                        database);
  }
  bool there(const std::string& database) const {
    return server_->sql("SELECT count(*) FROM pg_database WHERE datname = '" + database + "'") == "1";
  }
  // The stored connection text names the database as the role, and the
  // tool judges the pair `pair` (the fixture's own when empty).
  void serve(const std::string& role, const std::string& database, bool pair) {
    if (pair) {
      options_.databases = {{"LumoraOA", "QuellinOA.backup"}, {"LumoraOASample", "QuellinOASample.backup"}};
      actOn(where_.registryRoot);
    }
    config::quellin(where_.registryRoot).writeConnectString(textAs(role, database));
  }
  void dropPostgres() {
    server_->sql("DROP DATABASE postgres");
    postgresDropped_ = true;
  }
  // The command that ends a line of the tool's words, from `createdb` on.
  static std::string createdbIn(const std::string& said) {
    const auto at = said.rfind("createdb ");
    if (at == std::string::npos) return "";
    return said.substr(at, said.find('\n', at) - at);
  }
  const LimitedServer* server_ = nullptr;
  std::vector<std::string> made_;
  bool postgresDropped_ = false;
};

struct Limited {
  const char* name;
  const char* role;
  const char* database;
  bool pair;        // the connection text names LumoraOA of a pair
  bool noPostgres;  // the server has no postgres database
};

class LimitedRoles : public OwnServer, public ::testing::WithParamInterface<Limited> {};

TEST_P(LimitedRoles, AreBackedUpAndRestoredAsAnyOther) {
  const Limited& row = GetParam();
  const std::string db = row.database, role = row.role;
  if (role == "lumora_member") {
    // samerole: the database is named as a role the user is a member of.
    server_->sql("DO $$ BEGIN CREATE ROLE \"" + db + "\" NOLOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    makeRole(role);
    server_->sql("GRANT \"" + db + "\" TO " + role);
  } else {
    makeRole(role);
  }
  makeOwned(db, role, 20);
  if (row.pair) makeOwned("LumoraOASample", role, 5);
  serve(role, db, row.pair);
  if (row.noPostgres) dropPostgres();
  const std::string rows = rowsIn(db);

  const fs::path byHand = tmp_.path() / "by-hand.tar.zst";
  ToolRun r = tool({"--backup", byHand.string()});
  ASSERT_EQ(r.exit(), kExitDone) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr(std::string(kBackupDone)));
  EXPECT_THAT(memberText(byHand, "Lumora/QuellinBackUp.manifest"),
              HasSubstr("database " + db + " database/QuellinOA.backup"));
  r = tool({"--auto"});
  EXPECT_EQ(r.exit(), kExitDone) << r.out << r.err;
  r = tool({"--next-run"});
  EXPECT_EQ(r.exit(), kExitDone) << r.out << r.err;
  r = nextDueRunMade();
  EXPECT_EQ(r.exit(), kExitDone) << r.out << r.err;

  // Onto the database there.
  addRowsIn(textAs(role, db), 3, "later");
  r = tool({"--restore", byHand.string(), "--yes"});
  ASSERT_EQ(r.exit(), kExitDone) << r.out << r.err;
  EXPECT_EQ(rowsIn(db), rows);

  // Onto one dropped, which this role may not make: nothing changes, and
  // the line gives the administrator's step.
  server_->sql("DROP DATABASE \"" + db + "\" WITH (FORCE)");
  writeFile(where_.uploadFolder / "20260101120000.doc", "changed since");
  const auto uploads = hashesBelow(where_.uploadFolder);
  const std::string partner = row.pair ? rowsIn("LumoraOASample") : "";
  if (row.pair) addRowsIn(textAs(role, "LumoraOASample"), 2, "later");
  const std::string partnerNow = row.pair ? rowsIn("LumoraOASample") : "";
  r = tool({"--restore", byHand.string(), "--yes"});
  EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr("上没有数据库 " + db + "，本程序的用户 " + role + " 无法创建它（")) << r.err;
  const std::string createdb = createdbIn(r.err);
  EXPECT_EQ(createdb, "createdb -h 127.0.0.1 -p " + server_->port + " -O " + role + " " + db) << r.err;
  EXPECT_THAT(r.err, HasSubstr(std::string(kRestoreChangedNothing)));
  EXPECT_FALSE(there(db));
  EXPECT_EQ(hashesBelow(where_.uploadFolder), uploads);
  if (row.pair) EXPECT_EQ(rowsIn("LumoraOASample"), partnerNow);
  EXPECT_THAT(r.out + r.err, Not(HasSubstr("***")));

  // The administrator's step as printed, then the same restore.
  ASSERT_EQ(config::testing_config::shell("PGUSER=" + quoted(server_->admin) + " " + createdb + " >/dev/null"), 0);
  r = tool({"--restore", byHand.string(), "--yes"});
  ASSERT_EQ(r.exit(), kExitDone) << r.out << r.err;
  EXPECT_EQ(rowsIn(db), rows);
  if (row.pair) EXPECT_EQ(rowsIn("LumoraOASample"), partner);

  // A role that may create databases makes it itself, over template1 where
  // there is no postgres, as createdb would.
  if (row.noPostgres) {
    server_->sql("ALTER ROLE " + role + " CREATEDB");
    server_->sql("DROP DATABASE \"" + db + "\" WITH (FORCE)");
    r = tool({"--restore", byHand.string(), "--yes"});
    ASSERT_EQ(r.exit(), kExitDone) << r.out << r.err;
    EXPECT_EQ(rowsIn(db), rows);
  }
}

INSTANTIATE_TEST_SUITE_P(Roles, LimitedRoles,
                         ::testing::Values(Limited{"OwnDatabaseOnly", "lumora_own", "OwnOA", false, false},
                                           Limited{"SameRole", "lumora_member", "TeamOA", false, false},
                                           Limited{"SameUser", "lumora_self", "lumora_self", false, false},
                                           Limited{"NoPostgres", "lumora_plain", "LumoraOA", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pair's other database refused to the role (pg_hba.conf, no CONNECT)
// is left out by name, and the run is complete; one the server cannot
// serve (not accepting connections, no connection left) fails the run by
// its own name, never the other's.
enum class Partner { RefusedByPgHba, NoConnect, NotAccepting, NoConnectionLeft };
struct PartnerRow {
  const char* name;
  Partner how;
  const char* words;  // the server's, in the line
};

class PartnerOfThePair : public OwnServer, public ::testing::WithParamInterface<PartnerRow> {};

TEST_P(PartnerOfThePair, IsPassedOverByNameOnlyWhenRefusedToTheRole) {
  const PartnerRow& row = GetParam();
  const std::string role = row.how == Partner::RefusedByPgHba ? "lumora_pair" : "lumora_partner";
  makeRole(role);
  makeOwned("LumoraOA", role, 20);
  makeOwned("LumoraOASample", server_->admin, 5);
  serve(role, "LumoraOA", true);
  switch (row.how) {
    case Partner::RefusedByPgHba:
      break;
    case Partner::NoConnect:
      server_->sql("REVOKE CONNECT ON DATABASE \"LumoraOASample\" FROM PUBLIC");
      break;
    case Partner::NotAccepting:
      server_->sql("ALTER DATABASE \"LumoraOASample\" ALLOW_CONNECTIONS false");
      break;
    case Partner::NoConnectionLeft:
      server_->sql("ALTER DATABASE \"LumoraOASample\" CONNECTION LIMIT 0");
      break;
  }
  const std::string rows = rowsIn("LumoraOA");
  const fs::path byHand = tmp_.path() / "by-hand.tar.zst";
  const ToolRun r = tool({"--backup", byHand.string()});
  EXPECT_THAT(r.out + r.err, HasSubstr(row.words)) << r.out << r.err;
  EXPECT_THAT(r.out + r.err, Not(HasSubstr("***")));
  if (row.how == Partner::NotAccepting || row.how == Partner::NoConnectionLeft) {
    EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
    EXPECT_THAT(r.err, HasSubstr("数据库 LumoraOASample（连接字符串指定的数据库 LumoraOA 的配对数据库）无法连接或读取（"));
    EXPECT_THAT(r.err, Not(HasSubstr("数据库 LumoraOA 无法连接")));
    EXPECT_FALSE(fs::exists(byHand));
    return;
  }
  ASSERT_EQ(r.exit(), kExitDone) << r.out << r.err;
  const std::string line = "数据库 LumoraOASample 没有备份：数据库服务器拒绝用户 " + role + " 使用它（";
  EXPECT_THAT(r.out, HasSubstr(line));
  EXPECT_THAT(r.out, HasSubstr(std::string(kBackupDone)));
  EXPECT_THAT(log(), HasSubstr(line));
  const std::string manifest = memberText(byHand, "Lumora/QuellinBackUp.manifest");
  EXPECT_THAT(manifest, HasSubstr("database LumoraOASample - -"));
  EXPECT_THAT(manifest, HasSubstr("database LumoraOA database/QuellinOA.backup"));

  // Its restore leaves the partner as it is, and says so.
  addRowsIn(textAs(role, "LumoraOA"), 3, "later");
  const std::string partner = rowsIn("LumoraOASample");
  const ToolRun back = tool({"--restore", byHand.string(), "--yes"});
  ASSERT_EQ(back.exit(), kExitDone) << back.out << back.err;
  EXPECT_THAT(back.out, HasSubstr("数据库 LumoraOASample 没有还原，它保持原样：数据库服务器拒绝用户 " + role));
  EXPECT_EQ(rowsIn("LumoraOA"), rows);
  EXPECT_EQ(rowsIn("LumoraOASample"), partner);
}

INSTANTIATE_TEST_SUITE_P(
    Pair, PartnerOfThePair,
    ::testing::Values(PartnerRow{"RefusedByPgHba", Partner::RefusedByPgHba, "pg_hba.conf rejects connection for host "
                                                                            "\"127.0.0.1\", user \"lumora_pair\", "
                                                                            "database \"LumoraOASample\""},
                      PartnerRow{"NoConnect", Partner::NoConnect, "permission denied for database \"LumoraOASample\""},
                      PartnerRow{"NotAccepting", Partner::NotAccepting,
                                 "database \"LumoraOASample\" is not currently accepting connections"},
                      PartnerRow{"NoConnectionLeft", Partner::NoConnectionLeft,
                                 "too many connections for database \"LumoraOASample\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A session the role may not end (the administrator's) holds a table of
// the database: the restore's one transaction waits at most the bound,
// then names the table; nothing changes.
TEST_F(OwnServer, ARestoreNamesTheTableAnotherSessionHolds) {
  makeRole("lumora_own");
  makeOwned("OwnOA", "lumora_own", 20);
  serve("lumora_own", "OwnOA", false);
  const fs::path byHand = tmp_.path() / "by-hand.tar.zst";
  ASSERT_EQ(tool({"--backup", byHand.string()}).exit(), kExitDone);
  addRowsIn(textAs("lumora_own", "OwnOA"), 3, "later");
  const std::string rows = rowsIn("OwnOA");
  auto held = db::defaultFactory()->open(textAs(server_->admin, "OwnOA"));
  auto tx = held->begin();
  held->execute("LOCK TABLE BK_Item IN ACCESS EXCLUSIVE MODE");
  ::setenv("LUMORA_TEST_LOCK_WAIT_MS", "1000", 1);
  const ToolRun r = runTool("-", {"--restore", byHand.string(), "--yes"}, [] { ::alarm(120); });
  ::unsetenv("LUMORA_TEST_LOCK_WAIT_MS");
  tx.rollback();
  EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr("数据库 OwnOA 的表 bk_item 被另一个会话锁住（进程 ")) << r.err;
  EXPECT_THAT(r.err, HasSubstr("本程序等了 1 秒仍没有等到它放开")) << r.err;
  EXPECT_THAT(r.err, HasSubstr(std::string(kRestoreChangedNothing)));
  held.reset();
  EXPECT_EQ(rowsIn("OwnOA"), rows);
}

}  // namespace
}  // namespace lumora::backup::testing_backup
