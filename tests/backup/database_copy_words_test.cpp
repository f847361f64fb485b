// The database copy's failures in the tool's own words, through the real
// tools on the engine under test: the copy's folder full (a small tmpfs,
// by hand and in the due run: the path, "磁盘已满", what was kept) and, on
// PostgreSQL, the server ending the dump's connection as its shutdown does
// (pg_dump's error line with the server's words, never only the query it
// ran); each status 1, with no archive and no partial file left.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/sys/archive_record.h"
#include "tests/backup/service_fixture.h"
#ifdef LUMORA_WITH_POSTGRESQL
#include "platform/db/pg_driver.h"
#endif

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using config::testing_config::quoted;
using config::testing_config::shell;

// What the raw form and the engines' own texts said, which no line of the
// tool's says.
void expectNoRawWords(const std::string& said) {
  for (const char* raw : {"Form1::cmdZip_Click", "-2147217900", "No space left", "database or disk is full",
                          "Command was:", "Query was:"})
    EXPECT_THAT(said, Not(HasSubstr(raw))) << said;
}

class DatabaseCopyWords : public ServiceFixture {
 protected:
  void TearDown() override {
    if (mounted_) shell("umount -l " + quoted(where_.databaseFolder().string()));
    ServiceFixture::TearDown();
  }
  // The database folder a full tmpfs of its own; false without mount.
  bool fillTheCopysFolder() {
    const std::string f = quoted(where_.databaseFolder().string());
    fs::create_directories(where_.databaseFolder());
    if (shell("mount -t tmpfs -o size=256k,mode=0700 tmpfs " + f + " 2>/dev/null") != 0) return false;
    mounted_ = true;
    shell("dd if=/dev/zero of=" + quoted((where_.databaseFolder() / "filler").string()) + " bs=4k 2>/dev/null");
    return true;
  }
  fs::path copy() const { return where_.databaseFolder() / options_.databases[0].member; }
  fs::path byHand() const { return tmp_.path() / "by-hand.tar.zst"; }
  void expectNothingLeft(const fs::path& archive) const {
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_FALSE(fs::exists(sys::archivePartialOf(archive)));
    EXPECT_FALSE(fs::exists(databaseCopyPartialOf(copy())));
  }
  std::string fullLine() const {
    return "无法写入数据库 " + dbName(0) + " 的备份副本 " + databaseCopyPartialOf(copy()).string() + "（磁盘已满）";
  }
  bool mounted_ = false;
};

TEST_F(DatabaseCopyWords, AFullDiskByHandIsTheToolsLine) {
  if (!fillTheCopysFolder()) GTEST_SKIP() << "no tmpfs can be mounted here";
  const ToolRun r = tool({"--backup", byHand().string()});
  EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr(fullLine())) << r.err;
  EXPECT_THAT(r.err, HasSubstr("备份没有完成，没有写出新的备份文件")) << r.err;
  expectNoRawWords(r.err);
  EXPECT_THAT(r.out, Not(HasSubstr(std::string(kBackupDone))));
  expectNothingLeft(byHand());
}

TEST_F(DatabaseCopyWords, AFullDiskInTheDueRunIsTheToolsLine) {
  ASSERT_EQ(tool({"--auto"}).exit(), kExitDone);
  if (!fillTheCopysFolder()) GTEST_SKIP() << "no tmpfs can be mounted here";
  setClock("2004-7-17 2:00:01");
  ASSERT_TRUE(waitFor([&] { return state().find("last 2004-7-17 2:00:00\nresult failed\n") != std::string::npos; }))
      << state() << log();
  const std::string ran = log().substr(log().rfind(std::string(kRunBegins)));
  EXPECT_THAT(ran, HasSubstr(fullLine())) << ran;
  expectNoRawWords(ran);
  expectNothingLeft(archive());
  const ToolRun next = tool({"--next-run"});
  EXPECT_EQ(next.exit(), kExitFailed) << next.err;
  EXPECT_THAT(next.err, HasSubstr(fullLine())) << next.err;
}

// The dump held on a table's lock, its connection then ended by the server
// as a fast shutdown ends every backend: pg_dump's last line is only the
// query it ran; the tool's line gives its error with the server's words.
TEST_F(DatabaseCopyWords, TheServerEndingTheDumpIsToldInItsWords) {
#ifdef LUMORA_WITH_POSTGRESQL
  if (!onPostgres()) GTEST_SKIP() << "a database server's own failure";
  auto held = open(0);
  auto tx = held->begin();
  held->execute("LOCK TABLE BK_Item IN ACCESS EXCLUSIVE MODE");
  bool ended = false;
  std::thread server([&] {
    ended = waitFor([&] {
      return !db::pg::queryOnServer(*pg_,
                                    "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1"
                                    " AND application_name = 'pg_dump' AND wait_event_type = 'Lock'",
                                    {dbName(0)})
                  .empty();
    });
  });
  const ToolRun r = tool({"--backup", byHand().string()});
  server.join();
  ASSERT_TRUE(ended) << r.err;
  EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr("数据库 " + dbName(0) + " 的备份副本没有做成（pg_dump: error: ")) << r.err;
  EXPECT_THAT(r.err, HasSubstr("terminating connection due to administrator command")) << r.err;
  EXPECT_THAT(r.err, HasSubstr("备份没有完成，没有写出新的备份文件")) << r.err;
  expectNoRawWords(r.err);
  expectNothingLeft(byHand());
#else
  GTEST_SKIP() << "built without PostgreSQL";
#endif
}

}  // namespace
}  // namespace lumora::backup::testing_backup
