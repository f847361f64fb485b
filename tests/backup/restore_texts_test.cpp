// The lines a run prints are true of the installation when they are
// printed: a restore whose journal cannot be opened says nothing was
// changed, and a backup with the database server down gives the client
// library's whole reason. (The late cuts of the journal, a restore over an
// earlier cut's leftovers and an archive with an absent database are in
// the journal damage table and the backup tests.)
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <linux/capability.h>

#include "backup/cli.h"
#include "tests/backup/hosts_account.h"
#include "tests/backup/restore_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(RestoreFailure, ARestoreWhoseJournalCannotBeOpenedSaysNothingWasChanged) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "left out: making the database folder another account's needs root here";
  // The folder is another account's, which the tool's process may read but
  // not write into: the lock it held before opens, the new journal does not.
  const auto account = HostsAccount::get();
  ASSERT_TRUE(account);
  const fs::path folder = where_.databaseFolder();
  ASSERT_TRUE(fs::exists(folder / ".backup.lock"));
  ASSERT_EQ(::chown(folder.c_str(), account->uid, account->gid), 0);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const ToolRun r = runTool("-", {"--restore", archivePath().string(), "--yes"}, [] {
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
  });
  ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr("75 Form1::cmdUnZip_Click Cannot open " + RestoreJournal::pathOf(where_).string()));
  EXPECT_THAT(r.err, HasSubstr(std::string(kRestoreChangedNothing) + "\n" + std::string(kRestoreFailed)));
  expectWhole(false);
  expectNothingLeft();
}

#ifdef LUMORA_WITH_POSTGRESQL
// Whichever engine the tests run on: a connection text naming a closed
// port of this machine's PostgreSQL.
TEST_F(RestoreFailure, ABackupWithTheDatabaseServerDownGivesTheWholeReason) {
  db::ConnectionText down;
  down.driver = "postgresql";
  down.server = "127.0.0.1:1";
  down.database = dbName(0);
  down.uid = "lumora";
  down.pwd = "secret-word";
  config::quellin(where_.registryRoot).writeConnectString(down.str());
  const Outcome o = backup();
  EXPECT_FALSE(o.ok);
  ASSERT_FALSE(o.messages.empty());
  const std::string said = o.messages.front();
  // The tool's own line names the database and why, never the raw failure form.
  EXPECT_THAT(said, HasSubstr("连接字符串指定的数据库 " + dbName(0) + " 无法连接或读取（The database could not be opened: "));
  EXPECT_THAT(said, Not(HasSubstr("Form1::cmdZip_Click")));
  EXPECT_THAT(said, HasSubstr(std::string(kNothingBackedUp)));
  // libpq's first line (what failed) and its hint, in one line.
  EXPECT_THAT(said, HasSubstr("Connection refused"));
  EXPECT_THAT(said, HasSubstr("Is the server running"));
  EXPECT_THAT(said, Not(HasSubstr(": \t")));
  EXPECT_EQ(said.find('\n'), std::string::npos) << said;
  // The server is named as the tool knows it; the password never.
  EXPECT_THAT(said, HasSubstr("127.0.0.1"));
  EXPECT_THAT(said, Not(HasSubstr("***")));
  EXPECT_THAT(said, Not(HasSubstr("secret-word")));
  EXPECT_THAT(o.messages, Not(Contains(std::string(kBackupDone))));
}
#endif

}  // namespace
}  // namespace lumora::backup::testing_backup
