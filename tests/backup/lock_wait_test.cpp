// A table of the named database held ACCESS EXCLUSIVE by another session,
// as VACUUM FULL or ALTER TABLE hold it, through the real programs on the
// PostgreSQL test server: --backup (pg_dump's lock), the tellers' look and
// DbLinkSetup's look each wait at most their bound (here the tests' bound,
// LUMORA_TEST_LOCK_WAIT_MS), then end in one line naming the database, the
// table and that another session holds it. Each program runs under a hang
// guard, which a wait without a bound meets. Skipped on the embedded pass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/store_mark.h"
#include "tests/backup/service_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using config::testing_config::quoted;

class LockWaits : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    if (!onPostgres()) GTEST_SKIP() << "a lock of another session on a database server";
    ::setenv("LUMORA_TEST_LOCK_WAIT_MS", "1000", 1);
  }
  void TearDown() override {
    ::unsetenv("LUMORA_TEST_LOCK_WAIT_MS");
    tx_.reset();
    held_.reset();
    ServiceFixture::TearDown();
  }
  // `table` of the named database held by a session of the test's.
  void hold(const std::string& table) {
    held_ = open(0);
    tx_.emplace(held_->begin());
    held_->execute("LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE");
  }
  // The tool, ended by a hang guard should it wait without a bound.
  ToolRun guarded(const std::vector<std::string>& flags) {
    return runTool("-", flags, [] { ::alarm(120); });
  }
  std::string heldWords(const std::string& table) const {
    return "数据库 " + dbName(0) + " 的表 " + table + " 被另一个会话锁住（进程 ";
  }
  std::unique_ptr<db::Connection> held_;
  std::optional<db::Transaction> tx_;
};

TEST_F(LockWaits, ABackupNamesTheTableItsCopyWaitsOn) {
  hold("BK_Item");
  const fs::path byHand = tmp_.path() / "by-hand.tar.zst";
  const ToolRun r = guarded({"--backup", byHand.string()});
  EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr("数据库 " + dbName(0) + " 的备份副本没有做成（" + heldWords("bk_item"))) << r.err;
  EXPECT_THAT(r.err, HasSubstr("AccessExclusiveLock），本程序等了 1 秒仍没有等到它放开")) << r.err;
  EXPECT_THAT(r.err, HasSubstr("备份没有完成，没有写出新的备份文件")) << r.err;
  EXPECT_FALSE(fs::exists(byHand));
}

TEST_F(LockWaits, TheTellersNameTheTableTheirLookWaitsOn) {
  ASSERT_EQ(tool({"--auto"}).exit(), kExitDone);
  hold("OA_SchemaVersion");
  const ToolRun r = guarded({"--next-run"});
  EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr("注册表存储中连接字符串指定的数据库 " + dbName(0) + " 无法连接或读取（" +
                               heldWords("oa_schemaversion")))
      << r.err;
  EXPECT_THAT(r.err, HasSubstr("本程序等了 1 秒仍没有等到它放开")) << r.err;
}

TEST_F(LockWaits, DbLinkSetupsLookNamesTheTableItWaitsOn) {
#ifdef LUMORA_WITH_POSTGRESQL
  {
    // This installation's own mark, as a host of an earlier build wrote it.
    auto c = open(0);
    c->createTable(config::kStoreMarkTable, {{"StoreID", db::ColumnType::VarChar, 64}});
    c->execute(std::string("INSERT INTO ") + config::kStoreMarkTable + " (StoreID) VALUES (?)",
               {Value(config::storeId(where_.registryRoot))});
  }
  hold(config::kStoreMarkTable);
  const db::pg::ServerLogin login = db::pg::loginOf(text_);
  const fs::path out = tmp_.path() / "setup.out";
  const int status = config::testing_config::shell(
      "LUMORA_REGISTRY_ROOT=" + quoted(where_.registryRoot.string()) + " timeout 120 " + quoted(DBLINKSETUP_PATH) +
      " --postgresql --server " + quoted(login.host) + " --port " + quoted(login.port) + " --uid " +
      quoted(login.user) + " --database " + quoted(dbName(0)) + " --restart no </dev/null >" + quoted(out.string()) +
      " 2>&1");
  const std::string said = readFile(out);
  // Stored, the marks unread, in the look's words.
  EXPECT_EQ(status, 4) << said;
  EXPECT_THAT(said, HasSubstr(heldWords("oa_storemark"))) << said;
  EXPECT_THAT(said, HasSubstr("本程序等了 1 秒仍没有等到它放开")) << said;
#endif
}

}  // namespace
}  // namespace lumora::backup::testing_backup
