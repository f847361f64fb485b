// Two installations whose databases lie side by side: each on its own
// embedded databases, both on one database server with the pair split
// between them, and an installation on a database of its own name beside
// one on the pair. A backup holds only its installation's databases, a
// restore (whole, or failing after its first commit and carried forward by
// the next run) writes only those, a pair of which one is another
// installation's is refused with its text, and an archive of another
// installation's databases is refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <tuple>

#include "backup/archive.h"
#include "backup/core.h"
#include "backup/engines.h"
#include "backup/restore_journal.h"
#include "tests/backup/backup_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

enum class Layout { EachOnItsOwnEmbeddedDatabases, OneServerThePairSplit, ADatabaseOfItsOwnNameBesideThePair };
enum class Action { Backup, Restore, RestoreFailingAfterItsFirstCommit };

// One installation: its folders, the pair as its server names it and the
// database its connection text names.
struct Side {
  Installation where;
  Options options;
  std::string served;
  db::ConnectionText text;
};

class OwnDatabases : public ::testing::TestWithParam<std::tuple<Layout, Action>> {
 protected:
  void SetUp() override {
    static std::atomic<int> n{0};
    const std::string base = "lumora_own_" + std::to_string(::getpid()) + "_" + std::to_string(++n);
#ifdef LUMORA_WITH_POSTGRESQL
    pg_ = db::pg::testServerFromEnvironment();
#endif
    const Layout layout = std::get<0>(GetParam());
    // On one server: the pair of the test server (or of one folder), and a
    // database of its own name beside it.
    const bool oneServer = layout != Layout::EachOnItsOwnEmbeddedDatabases;
    std::vector<DatabaseName> pair = {{"LumoraOA", "QuellinOA.backup"}, {"LumoraOASample", "QuellinOASample.backup"}};
    if (pg_ && oneServer) pair = {{base + "_oa", "QuellinOA.backup"}, {base + "_sample", "QuellinOASample.backup"}};
    for (int i = 0; i < 2; ++i) {
      Side& s = sides_[i];
      s.where.systemFolder = tmp_.path() / (i == 0 ? "A" : "B");
      s.where.registryRoot = s.where.systemFolder / "registry";
      s.where.uploadFolder = s.where.systemFolder / "file";
      fs::create_directories(s.where.uploadFolder);
      fs::create_directories(s.where.registryRoot);
      writeFile(s.where.uploadFolder / (i == 0 ? "a.doc" : "b.doc"), i == 0 ? "A's" : "B's");
      writeFile(s.where.registryRoot / "hosts", "");
      sys::RegistryStore(s.where.registryRoot)
          .write(std::string(config::kQuellinKey) + "syspath", s.where.systemFolder.string());
      s.options.databases = pair;
      s.options.programSchemaVersion = 50;
    }
    // Who serves what: A the pair's first and B its own pair; with the pair
    // split, B its second; beside it, A a database of its own name.
    sides_[0].served = layout == Layout::ADatabaseOfItsOwnNameBesideThePair ? (pg_ ? base + "_sitec" : "SiteC")
                                                                           : pair[0].database;
    sides_[1].served = layout == Layout::OneServerThePairSplit ? pair[1].database : pair[0].database;
    for (Side& s : sides_) {
      db::ConnectionText t;
      t.driver = "sqlite";
      t.server = (oneServer ? tmp_.path() / "server" : s.where.systemFolder).string();
      if (pg_ && oneServer) t = *pg_;
      t.database = s.served;
      s.text = t;
      config::quellin(s.where.registryRoot).writeConnectString(t.str());
    }
    fs::create_directories(tmp_.path() / "server");
    // Every database there is, each with a row that names it.
    for (const Side& s : sides_)
      for (const std::string& d : databasesOf(s))
        if (made_.insert(s.text.server + "/" + d).second) make(s, d);
  }
  void TearDown() override {
#ifdef LUMORA_WITH_POSTGRESQL
    for (const std::string& d : onServer_) {
      db::pg::closeIdle(d);
      db::pg::runOnServer(*pg_, "DROP DATABASE IF EXISTS " + d + " WITH (FORCE)");
    }
#endif
  }

  // The pair and the served database of a side.
  std::vector<std::string> databasesOf(const Side& s) const {
    std::vector<std::string> out = {s.options.databases[0].database, s.options.databases[1].database};
    if (std::find(out.begin(), out.end(), s.served) == out.end()) out.push_back(s.served);
    return out;
  }
  std::unique_ptr<db::Connection> open(const Side& s, const std::string& database) const {
    db::ConnectionText t = s.text;
    t.database = database;
    return db::defaultFactory()->open(t.str());
  }
  void make(const Side& s, const std::string& database) {
#ifdef LUMORA_WITH_POSTGRESQL
    if (pg_ && s.text.driver == "postgresql") {
      db::pg::runOnServer(*pg_, "CREATE DATABASE " + database + " TEMPLATE template0");
      onServer_.push_back(database);
    }
#endif
    auto c = open(s, database);
    c->createTable("BK_Item", {{"ID", db::ColumnType::Identity}, {"Name", db::ColumnType::VarChar, 50}});
    c->createTable("OA_SchemaVersion", {{"Version", db::ColumnType::Int}});
    c->execute("INSERT INTO OA_SchemaVersion (Version) VALUES (7)");
    label(s, database, "as backed up");
  }
  // Each database holds one row: its name and a word.
  void label(const Side& s, const std::string& database, const std::string& word) {
    auto c = open(s, database);
    c->execute("DELETE FROM BK_Item");
    c->execute("INSERT INTO BK_Item (Name) VALUES (?)", {Value(database + " " + word)});
  }
  std::string labelOf(const Side& s, const std::string& database) {
    return open(s, database)->scalar("SELECT Name FROM BK_Item").toText();
  }
  // The mark the hosts of a side write into the database they serve.
  void stampServed(const Side& s) {
    auto c = open(s, s.served);
    if (!c->tableExists(config::kStoreMarkTable))
      c->createTable(config::kStoreMarkTable, {{"StoreID", db::ColumnType::VarChar, 64}});
    c->execute(std::string("DELETE FROM ") + config::kStoreMarkTable);
    c->execute(std::string("INSERT INTO ") + config::kStoreMarkTable + " (StoreID) VALUES (?)",
               {Value(config::storeId(s.where.registryRoot))});
  }
  std::string markOf(const Side& s, const std::string& database) {
    auto c = open(s, database);
    if (!c->tableExists(config::kStoreMarkTable)) return "";
    return c->scalar(std::string("SELECT StoreID FROM ") + config::kStoreMarkTable).toText();
  }
  fs::path archiveOf(int side) const { return tmp_.path() / (side == 0 ? "a.tar.zst" : "b.tar.zst"); }
  Outcome backupOf(int side) { return runBackup(sides_[side].where, archiveOf(side), sides_[side].options); }
  std::vector<std::string> manifestDatabases(const fs::path& archive) {
    std::vector<std::string> out;
    fs::create_directories(tmp_.path() / "read");
    const ReadResult read = readArchive(archive, std::uint64_t(1) << 30, [&](const std::string& n, std::uint64_t) {
      return StagedMember{tmp_.path() / "read" / fs::path(n).filename(), {}};
    });
    if (!read.manifest) return {"no manifest"};
    for (const auto& d : read.manifest->databases)
      out.push_back(d.name + (d.member.empty() ? " -" : " " + d.member));
    return out;
  }

  testsupport::TempFolder tmp_;
  Side sides_[2];
  std::set<std::string> made_;         // "<server>/<database>"
  std::vector<std::string> onServer_;  // the databases made on the test server
  std::optional<db::ConnectionText> pg_;
};

TEST_P(OwnDatabases, EachRunReachesOnlyItsInstallationsDatabases) {
  const auto& [layout, action] = GetParam();
  Side& a = sides_[0];
  Side& b = sides_[1];
  const bool split = layout == Layout::OneServerThePairSplit;
  const bool ownName = layout == Layout::ADatabaseOfItsOwnNameBesideThePair;
  // What A serves, by the rule of its connection text.
  const std::vector<std::string> aOwn =
      ownName ? std::vector<std::string>{a.served} : databasesOf(a);
  const std::string foreign = split ? b.served : "";

  if (action == Action::Backup) {
    stampServed(a);
    stampServed(b);
    const Outcome o = backupOf(0);
    if (split) {
      EXPECT_FALSE(o.ok);
      EXPECT_THAT(o.messages, ElementsAre(foreignDatabasesText({foreign}) + std::string(kNothingBackedUp)));
      EXPECT_FALSE(fs::exists(archiveOf(0)));
      return;
    }
    ASSERT_TRUE(o.ok) << ::testing::PrintToString(o.messages);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < aOwn.size(); ++i)
      expected.push_back(aOwn[i] + " database/" + a.options.databases[i].member);
    EXPECT_EQ(manifestDatabases(archiveOf(0)), expected);
    return;
  }

  // Backups made while no host had marked anything, as from an earlier
  // version; then the hosts mark what they serve, and everything changes.
  ASSERT_TRUE(backupOf(0).ok);
  ASSERT_TRUE(backupOf(1).ok);
  stampServed(a);
  stampServed(b);
  for (const Side* s : {&a, &b})
    for (const std::string& d : databasesOf(*s)) label(*s, d, "changed");
  const std::string bFile = readFile(b.where.uploadFolder / "b.doc");

  const std::string failAt = "committed:" + aOwn[0];
  if (action == Action::RestoreFailingAfterItsFirstCommit)
    a.options.hook = [&](std::string_view step) {
      if (step == failAt) throw std::runtime_error("injected failure at " + failAt);
    };
  const Outcome o = runRestore(a.where, archiveOf(0), {}, a.options);
  a.options.hook = {};
  if (split) {
    EXPECT_FALSE(o.ok);
    EXPECT_THAT(o.messages,
                ElementsAre(foreignDatabasesText({foreign}), std::string(kRestoreChangedNothing), "还原失败！"));
  } else if (action == Action::Restore) {
    EXPECT_TRUE(o.ok) << ::testing::PrintToString(o.messages) << ::testing::PrintToString(o.details);
  } else {
    EXPECT_FALSE(o.ok);
    EXPECT_THAT(o.messages, ::testing::Contains(std::string(kRestoreUnfinished)));
    EXPECT_THAT(settleInterruptedRestore(a.where, a.options).lines,
                ::testing::Contains(std::string(kSettledForward)));
  }
  EXPECT_FALSE(fs::exists(RestoreJournal::pathOf(a.where)));
  // A's own databases as backed up and marked as A's, but with the pair
  // split, where nothing changed; every other database as it was.
  std::set<std::string> seen;
  for (const Side* s : {&a, &b})
    for (const std::string& d : databasesOf(*s)) {
      if (!seen.insert(s->text.server + "/" + d).second) continue;
      const bool restored = !split && s == &a && std::find(aOwn.begin(), aOwn.end(), d) != aOwn.end();
      EXPECT_EQ(labelOf(*s, d), d + (restored ? " as backed up" : " changed")) << d;
      if (restored) EXPECT_EQ(markOf(*s, d), config::storeId(a.where.registryRoot)) << d;
    }
  EXPECT_EQ(readFile(b.where.uploadFolder / "b.doc"), bFile);

  // B's archive of the pair in A, whose database has a name of its own:
  // not A's databases, refused whole.
  if (ownName && action == Action::Restore) {
    label(a, a.served, "changed again");
    const Outcome other = runRestore(a.where, archiveOf(1), {}, a.options);
    EXPECT_FALSE(other.ok);
    ASSERT_FALSE(other.messages.empty());
    EXPECT_THAT(other.messages[0], HasSubstr("备份文件中的数据库 " + b.options.databases[0].database + " " +
                                             std::string(kNotThisInstallations) + a.served));
    EXPECT_EQ(labelOf(a, a.served), a.served + " changed again");
    EXPECT_EQ(readFile(a.where.uploadFolder / "a.doc"), "A's");
  }
}

constexpr const char* kLayouts[] = {"EachOnItsOwnEmbeddedDatabases", "OneServerThePairSplit",
                                    "ADatabaseOfItsOwnNameBesideThePair"};
constexpr const char* kActions[] = {"Backup", "Restore", "RestoreFailingAfterItsFirstCommit"};

INSTANTIATE_TEST_SUITE_P(
    Databases, OwnDatabases,
    ::testing::Combine(::testing::Values(Layout::EachOnItsOwnEmbeddedDatabases, Layout::OneServerThePairSplit,
                                         Layout::ADatabaseOfItsOwnNameBesideThePair),
                       ::testing::Values(Action::Backup, Action::Restore, Action::RestoreFailingAfterItsFirstCommit)),
    [](const auto& info) {
      return std::string(kLayouts[static_cast<int>(std::get<0>(info.param))]) + "_" +
             kActions[static_cast<int>(std::get<1>(info.param))];
    });

}  // namespace
}  // namespace lumora::backup::testing_backup
