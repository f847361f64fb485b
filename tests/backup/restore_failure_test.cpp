// A restore that fails or is killed part way: each database stays whole,
// old or new; the files it replaced come back; the connection text opens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/backup/backup_fixture.h"
#include "testkit/cases.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using lumora::testkit::PrintTo;

// After the backup everything changes: rows, files and the machine key (as
// though the installation had been set up again), so old and new differ.
class RestoreFailure : public Installed {
 protected:
  void SetUp() override {
    Installed::SetUp();
    makeBigger();
    backupRows_ = {rowsOf(0), rowsOf(1)};
    backupFiles_ = hashesBelow(where_.uploadFolder);
    ASSERT_TRUE(backup().ok);
    addRows(0, 3, "later");
    addRows(1, 2, "later");
    writeFile(where_.uploadFolder / "20260101120000.doc", "changed");
    writeFile(where_.uploadFolder / "zhangwei" / "17" / "附件.txt", "changed too");
    fs::remove(where_.keyFile());
    config::quellin(where_.registryRoot).writeConnectString(textFor(0));  // under a new key
    liveRows_ = {rowsOf(0), rowsOf(1)};
    liveFiles_ = hashesBelow(where_.uploadFolder);
    liveKey_ = sha256OfFile(where_.keyFile());
  }
  // Enough pages that a database restore takes several steps.
  void makeBigger() { addRows(0, 6000, std::string(40, 'x')); }

  std::vector<std::string> backupRows_, liveRows_;
  std::map<std::string, std::string> backupFiles_, liveFiles_;
  std::string liveKey_;
};

struct FailureCase {
  std::string name;
  std::string step;  // the hook's step, with {0} and {1} for the databases
  bool productionNew, sampleNew;
  std::string shownStatus;
};
class FailureTable : public RestoreFailure, public ::testing::WithParamInterface<FailureCase> {
 protected:
  std::string stepName() const {
    std::string s = GetParam().step;
    for (int i = 0; i < 2; ++i) {
      const std::string mark = "{" + std::to_string(i) + "}";
      if (const auto at = s.find(mark); at != std::string::npos) s.replace(at, mark.size(), dbName(i));
    }
    return s;
  }
};

TEST_P(FailureTable, LeavesEachDatabaseWholeAndPutsFilesBack) {
  const std::string failAt = stepName();
  options_.hook = [&](std::string_view step) {
    if (step == failAt) throw std::runtime_error("injected failure at " + failAt);
  };
  std::vector<std::string> statuses;
  const Outcome o = restore(&statuses);
  EXPECT_FALSE(o.ok);
  EXPECT_THAT(o.messages, ElementsAre("还原失败！"));
  EXPECT_THAT(o.details, Contains("injected failure at " + failAt));
  EXPECT_THAT(statuses, Contains(GetParam().shownStatus));
  EXPECT_EQ(rowsOf(0), GetParam().productionNew ? backupRows_[0] : liveRows_[0]);
  EXPECT_EQ(rowsOf(1), GetParam().sampleNew ? backupRows_[1] : liveRows_[1]);
  EXPECT_EQ(integrityOf(0), "ok");
  EXPECT_EQ(integrityOf(1), "ok");
  // Nothing of the archive's files or key stays after a failure.
  EXPECT_EQ(hashesBelow(where_.uploadFolder), liveFiles_);
  EXPECT_EQ(sha256OfFile(where_.keyFile()), liveKey_);
  EXPECT_EQ(storedConnectString(), textFor(0));
  EXPECT_TRUE(leftoverAsideCopies(where_).empty());
  for (const auto& e : fs::directory_iterator(where_.systemFolder))
    EXPECT_EQ(e.path().filename().string().find("restore"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Restore, FailureTable,
    ::testing::Values(
        FailureCase{"BeforeProduction", "database:{0}", false, true, "  还原正式数据库文件失败...."},
        FailureCase{"DuringProduction", "applying:{0}", false, true, "  还原正式数据库文件失败...."},
        FailureCase{"BeforeSample", "database:{1}", true, false, "  还原样本数据库文件失败...."},
        FailureCase{"FirstFile", "file:20260101120000.doc", true, true, "  还原样本数据库文件完成...."},
        FailureCase{"SecondFile", "file:zhangwei/17/附件.txt", true, true, "  还原样本数据库文件完成...."},
        FailureCase{"BeforeKey", "key", true, true, "  还原样本数据库文件完成...."},
        FailureCase{"AfterKeyPlaced", "key:placed", true, true, "  还原样本数据库文件完成...."}),
    [](const auto& info) { return info.param.name; });

TEST_F(RestoreFailure, ASuccessfulRestoreBringsTheKeyAndKeepsTheConnectionTextOpen) {
  const Outcome o = restore();
  ASSERT_TRUE(o.ok) << ::testing::PrintToString(o.details);
  EXPECT_EQ(rowsOf(0), backupRows_[0]);
  EXPECT_EQ(hashesBelow(where_.uploadFolder), backupFiles_);
  EXPECT_NE(sha256OfFile(where_.keyFile()), liveKey_);
  EXPECT_EQ(storedConnectString(), textFor(0));
}

// The tool killed while a database is being replaced: the engine rolls the
// unfinished change back, and the next run starts afresh.
TEST_F(RestoreFailure, AKillDuringTheDatabaseApplyLeavesItWholeAndTheNextRunWorks) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const std::string applying = "applying:" + dbName(0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    options_.hook = [&](std::string_view step) {
      if (step != applying) return;
      (void)!::write(ready[1], "x", 1);
      for (;;) ::pause();  // killed here, in the middle of the change
    };
    restore();
    ::_exit(3);
  }
  ::close(ready[1]);
  char got = 0;
  ASSERT_EQ(::read(ready[0], &got, 1), 1) << "the restore never reached the database apply";
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  EXPECT_EQ(integrityOf(0), "ok");
  EXPECT_EQ(rowsOf(0), liveRows_[0]);
  EXPECT_EQ(rowsOf(1), liveRows_[1]);
  EXPECT_EQ(hashesBelow(where_.uploadFolder), liveFiles_);
  EXPECT_EQ(storedConnectString(), textFor(0));

  options_.hook = {};
  const Outcome again = restore();
  ASSERT_TRUE(again.ok) << ::testing::PrintToString(again.details);
  EXPECT_EQ(rowsOf(0), backupRows_[0]);
  EXPECT_EQ(rowsOf(1), backupRows_[1]);
}

// A restore of another installation's archive brings its key: the values
// its databases protected under that key open again, and this
// installation's connection text still opens.
TEST_F(RestoreFailure, AnotherInstallationsArchiveKeepsTheConnectionTextAndOpensItsSecrets) {
  const std::string secret = sys::Protector(where_.keyFile()).protect("mail password");
  // A second installation with folders, store and key of its own.
  Installation other;
  other.systemFolder = tmp_.path() / "Other";
  other.registryRoot = other.systemFolder / "registry";
  other.uploadFolder = other.systemFolder / "file";
  fs::create_directories(other.uploadFolder);
  db::ConnectionText t = text_;
  if (!onPostgres()) t.server = other.systemFolder.string();
  t.database = dbName(0);
  config::quellin(other.registryRoot).writeConnectString(t.str());
  writeFile(other.registryRoot / "hosts", "");
  const fs::path archive = tmp_.path() / "other.tar.zst";
  ASSERT_TRUE(runBackup(where_, archive, options_).ok);

  const Outcome o = runRestore(other, archive, {}, options_);
  ASSERT_TRUE(o.ok) << ::testing::PrintToString(o.details);
  EXPECT_EQ(config::quellin(other.registryRoot).ConnectString(), t.str());
  EXPECT_EQ(sys::Protector(other.keyFile()).unprotect(secret), "mail password");
  EXPECT_TRUE(fs::exists(other.uploadFolder / "zhangwei" / "17" / "附件.txt"));
}

}  // namespace
}  // namespace lumora::backup::testing_backup
