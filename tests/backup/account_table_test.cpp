// The tools run by root on an installation that belongs to the hosts'
// account (an account the test makes), through the real tools, service,
// window and hosts on the engine under test: a restore, --auto, the
// window's 自动备份 and a backup, each with the default layout and with the
// upload folder on another disk whose top folder is root's. Every file and
// folder in the installation is the account's afterwards, the key, the
// store and what a restore put in place with the hosts' mode, the service
// that is started runs as the account and makes its due run; then the hosts
// start as their account, sa signs in, and a backup as the account is
// made. A restore as the hosts' account on that disk stages inside the
// upload folder, where the disk's top lets it make nothing beside it; a
// restore by root that the account could not read refuses; and DbLinkSetup
// run by root leaves the store the account's too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "backup/cli.h"
#include "backup/restore_journal.h"
#include "config/tool_command.h"
#include "platform/sys/restore_room.h"
#include "tests/backup/hosts_account.h"
#include "tests/backup/restore_fixture.h"
#include "tests/backup/service_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

enum class Act { Restore, Auto, AutomaticBackupWindow, Backup };
enum class Layout { Default, UploadsOnAnotherDisk };
constexpr const char* kActNames[] = {"Restore", "Auto", "AutomaticBackupWindow", "Backup"};
constexpr const char* kLayoutNames[] = {"TheDefaultLayout", "UploadsOnAnotherDiskWhoseTopIsRoots"};

class ByRoot : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "the tools are run by root here";
    const auto account = HostsAccount::get();
    if (!account) GTEST_SKIP() << "no account of the test's own could be made";
    account_ = *account;
  }
  void TearDown() override {
    host_.reset();
    ServiceFixture::TearDown();
  }
  fs::path disk() const { return tmp_.path() / "disk"; }
  fs::path accountsArchive() const { return tmp_.path() / "by-the-account.tar.zst"; }
  // The uploads on the other disk backed up by the account, then one of
  // them changed: what a restore of that archive puts back.
  void backedUpOnAnotherDiskThenChanged() {
    lay(Layout::UploadsOnAnotherDisk);
    if (HasFatalFailure()) return;
    ASSERT_EQ(asTheAccount({"--backup", accountsArchive().string()}).exit(), kExitDone);
    writeFile(where_.uploadFolder / "20260101120000.doc", "changed since");
    account_.give(where_.uploadFolder);
  }
  // The installation the account's, as its hosts made it; with the upload
  // folder on the other disk, whose top stays root's, recorded by a host
  // started with LUMORA_UPLOAD_DIR.
  void lay(Layout layout) {
    if (layout == Layout::UploadsOnAnotherDisk) {
      fs::create_directories(disk());
      fs::rename(where_.uploadFolder, disk() / "uploads");
      uploads_ = disk() / "uploads";
    }
    account_.give(tmp_.path());
    if (layout == Layout::UploadsOnAnotherDisk) {
      ASSERT_EQ(::chown(disk().c_str(), 0, 0), 0);
      ASSERT_EQ(::chmod(disk().c_str(), 0755), 0);
    }
    startHosts();
    if (HasFatalFailure()) return;
    host_.reset();
    where_ = locateInstallation(where_.registryRoot);
  }
  // The hosts as their account, serving.
  void startHosts() {
    std::vector<std::pair<std::string, std::string>> env;
    if (uploads_) env.emplace_back("LUMORA_UPLOAD_DIR", uploads_->string());
    host_.emplace(where_.systemFolder, tmp_.path() / ("host" + std::to_string(++hosts_) + ".log"), where_.registryRoot,
                  env, [this] { account_.become(); });
    base_ = host_->waitServing();
    ASSERT_NE(base_, "") << host_->log();
  }
  ToolRun asTheAccount(const std::vector<std::string>& flags) {
    return runTool("-", flags, [this] { account_.become(); });
  }
  // Whether sa signs in to the hosts: the sign-in's answer sends to the desk.
  bool saSignsIn() {
    const std::string body = "UserName=sa&password=backup1";
    const std::string reply = exchangeWith(
        base_, "POST /loginverify.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body);
    const auto at = reply.find("\r\nLocation: ");
    return at != std::string::npos && reply.substr(at, reply.find("\r\n", at + 2) - at).find("main.asp") != std::string::npos;
  }
  // Every file and folder of the installation that is not the account's,
  // and each of `private` whose mode is not the hosts' 0600.
  std::vector<std::string> notTheAccounts(const std::vector<fs::path>& hostsMode) const {
    std::vector<std::string> out;
    const auto judge = [&](const fs::path& p) {
      struct stat st {};
      if (::lstat(p.c_str(), &st) != 0) return;
      if (st.st_uid != account_.uid || st.st_gid != account_.gid)
        out.push_back(p.string() + " " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid));
    };
    for (const fs::path& top : {where_.systemFolder, where_.uploadFolder}) {
      judge(top);
      for (const auto& e : fs::recursive_directory_iterator(top)) judge(e.path());
    }
    for (const fs::path& p : hostsMode) {
      struct stat st {};
      if (::lstat(p.c_str(), &st) != 0 || (st.st_mode & 07777) != 0600)
        out.push_back(p.string() + " mode " + std::to_string(st.st_mode & 07777));
    }
    return out;
  }
  // The uid a process runs as.
  static uid_t uidOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("Uid:", 0) == 0) return static_cast<uid_t>(std::atol(line.c_str() + 4));
    return static_cast<uid_t>(-1);
  }

  HostsAccount account_;
  std::optional<fs::path> uploads_;
  std::optional<ServerProcess> host_;
  std::string base_;
  int hosts_ = 0;
};

class AccountTable : public ByRoot, public ::testing::WithParamInterface<std::tuple<Act, Layout>> {};

TEST_P(AccountTable, WhatRootWritesIsTheAccountsAndTheHostsReadIt) {
  if (IsSkipped()) return;
  const auto [act, layout] = GetParam();
  if (act == Act::AutomaticBackupWindow && config::testing_config::shell("command -v tmux >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux is not installed";
  lay(layout);
  if (HasFatalFailure()) return;
  // The account's own backup, which the restore brings back.
  const fs::path byTheAccount = tmp_.path() / "by-the-account.tar.zst";
  ASSERT_EQ(asTheAccount({"--backup", byTheAccount.string()}).exit(), kExitDone);
  std::vector<fs::path> hostsMode = {where_.keyFile(), where_.registryRoot / "registry"};

  switch (act) {
    case Act::Restore: {
      const ToolRun r = tool({"--restore", byTheAccount.string(), "--yes"});
      ASSERT_EQ(r.exit(), kExitDone) << r.out << r.err;
      EXPECT_THAT(r.out, HasSubstr(std::string(kRestoreDone)));
      for (const char* f : {"20260101120000.doc", "zhangwei/17/附件.txt"}) hostsMode.push_back(where_.uploadFolder / f);
      break;
    }
    case Act::Backup: {
      // Into the data folder, where the archive is by default.
      const ToolRun r = tool({"--backup", where_.defaultArchive().string()});
      ASSERT_EQ(r.exit(), kExitDone) << r.out << r.err;
      hostsMode.push_back(where_.defaultArchive());
      hostsMode.push_back(where_.databaseFolder() / "QuellinOA.backup");
      break;
    }
    case Act::Auto:
    case Act::AutomaticBackupWindow:
      if (act == Act::Auto) {
        const ToolRun r = tool({"--auto"});
        ASSERT_EQ(r.exit(), kExitDone) << r.err;
      } else {
        openTheWindow();
        if (HasFatalFailure()) return;
        pressAutoBackup();
        collectBoxes(true);
        if (HasFatalFailure()) return;
        EXPECT_THAT(windowSaid(), Not(HasSubstr("自动备份服务没有启动")));
      }
      // The service it started runs as the account.
      ASSERT_GT(runningServiceOf(where_), 0);
      EXPECT_EQ(uidOf(runningServiceOf(where_)), account_.uid);
      break;
  }
  EXPECT_EQ(notTheAccounts(hostsMode), std::vector<std::string>{});
  if (act == Act::Auto || act == Act::AutomaticBackupWindow) {
    // Its due run, as the account, when the tellers say it is due (the
    // window's save counts from the schedule it opened).
    const ToolRun next = tool({"--next-run"});
    ASSERT_EQ(next.exit(), kExitDone) << next.err;
    const std::string due = next.out.substr(0, next.out.find('\n'));
    setClock(oneSecondAfter(due));
    EXPECT_TRUE(waitFor([&] { return state().find("last " + due + "\nresult done\n") != std::string::npos; }))
        << state() << log();
    EXPECT_TRUE(fs::exists(archive()));
    EXPECT_EQ(notTheAccounts({}), std::vector<std::string>{});
  }

  // The hosts as their account: they start, sa signs in, and the account
  // backs up.
  startHosts();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(saSignsIn()) << host_->log();
  const ToolRun again = asTheAccount({"--backup", (tmp_.path() / "again.tar.zst").string()});
  EXPECT_EQ(again.exit(), kExitDone) << again.out << again.err;
}

INSTANTIATE_TEST_SUITE_P(
    ByRoot, AccountTable,
    ::testing::Combine(::testing::Values(Act::Restore, Act::Auto, Act::AutomaticBackupWindow, Act::Backup),
                       ::testing::Values(Layout::Default, Layout::UploadsOnAnotherDisk)),
    [](const auto& info) {
      return std::string(kActNames[static_cast<int>(std::get<0>(info.param))]) + "_" +
             kLayoutNames[static_cast<int>(std::get<1>(info.param))];
    });

// The README's "Uploads on another disk" restored without root: the staging
// lies inside the upload folder, the disk's top being root's, and nothing
// is left beside it.
TEST_F(ByRoot, ARestoreAsTheHostsAccountOnAnotherDiskStagesInsideTheUploadFolder) {
  if (IsSkipped()) return;
  backedUpOnAnotherDiskThenChanged();
  if (HasFatalFailure()) return;
  const fs::path archive = accountsArchive();
  // Killed as it puts the files in: its journal names the staging inside
  // the folder, and nothing lies beside it.
  const ToolRun killed = runTool("file:20260101120000.doc", {"--restore", archive.string(), "--yes"},
                                 [this] { account_.become(); });
  ASSERT_TRUE(killed.killed()) << killed.out << killed.err;
  const fs::path inside = fs::canonical(where_.uploadFolder) / std::string(sys::kRestoreStagingName);
  EXPECT_THAT(readFile(RestoreJournal::pathOf(where_)), HasSubstr("\nstaging-files " + inside.string() + "\n"));
  EXPECT_FALSE(fs::exists(disk() / ".uploads.restore-staging"));
  // The account's next run carries it forward from there.
  const ToolRun next = asTheAccount({"--backup", (tmp_.path() / "after.tar.zst").string()});
  EXPECT_EQ(next.exit(), kExitDone) << next.out << next.err;
  EXPECT_THAT(next.out + next.err, HasSubstr(std::string(kSettledForward)));
  EXPECT_EQ(readFile(where_.uploadFolder / "20260101120000.doc"), "document");
  EXPECT_FALSE(fs::exists(inside));
  startHosts();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(saSignsIn()) << host_->log();
}

// A restore by root cut at each of its steps (staging the members, setting
// the replaced files aside, replacing a database), by INT and by KILL:
// what it made is the account's from the moment it was made, so the
// account's next run settles it in true words and its own restore is made.
struct CutStep {
  std::string name;
  std::string step;  // the hook the signal is sent at
};
struct CutCell {
  CutStep at;
  int signal;
};
void PrintTo(const CutCell& c, std::ostream* os) { *os << c.at.name << " " << c.signal; }
class CutRootRestores : public ByRoot, public ::testing::WithParamInterface<CutCell> {};

TEST_P(CutRootRestores, LeaveNothingTheAccountCannotSettle) {
  if (IsSkipped()) return;
  const CutCell& c = GetParam();
  lay(Layout::Default);
  if (HasFatalFailure()) return;
  ASSERT_EQ(asTheAccount({"--backup", accountsArchive().string()}).exit(), kExitDone);
  writeFile(where_.uploadFolder / "20260101120000.doc", "changed since");
  writeFile(where_.uploadFolder / "zhangwei" / "17" / "附件.txt", "changed since");
  account_.give(where_.uploadFolder);
  const std::string step = c.at.step == "applying:" ? c.at.step + dbName(0) : c.at.step;
  const ToolRun cut = runTool((c.signal == SIGINT ? "int:" : "") + step,
                              {"--restore", accountsArchive().string(), "--yes"});
  ASSERT_TRUE(WIFSIGNALED(cut.status) && WTERMSIG(cut.status) == c.signal) << cut.status << cut.out << cut.err;
  EXPECT_EQ(notTheAccounts({}), std::vector<std::string>{});

  // The account's next words are true: what they say was removed is gone.
  const ToolRun next = asTheAccount({"--next-run"});
  const std::string said = next.out + next.err;
  EXPECT_THAT(said, Not(HasSubstr("Permission denied"))) << said;
  EXPECT_TRUE(said.find(std::string(kSettledBack)) != std::string::npos ||
              said.find(std::string(kSettledForward)) != std::string::npos)
      << said;
  const StagingPaths staging = stagingOf(where_);
  for (const fs::path& p : {staging.files, staging.databases, staging.key}) EXPECT_FALSE(fs::exists(p)) << p << said;
  EXPECT_FALSE(fs::exists(RestoreJournal::pathOf(where_))) << said;
  for (const fs::path& p : numberedCopies(fileAsideBase(where_))) ADD_FAILURE() << "left aside: " << p << said;

  // Its own restore is made.
  const ToolRun restored = asTheAccount({"--restore", accountsArchive().string(), "--yes"});
  ASSERT_EQ(restored.exit(), kExitDone) << restored.out << restored.err;
  EXPECT_THAT(restored.out, HasSubstr(std::string(kRestoreDone)));
  EXPECT_EQ(readFile(where_.uploadFolder / "20260101120000.doc"), "document");
  EXPECT_EQ(readFile(where_.uploadFolder / "zhangwei" / "17" / "附件.txt"), "mail attachment");
  EXPECT_EQ(notTheAccounts({}), std::vector<std::string>{});
}

std::vector<CutCell> cutCells() {
  const std::vector<CutStep> steps = {{"Staging", "stage:Quellin/file/zhangwei/17/附件.txt"},
                                      {"Aside", "file:zhangwei/17/附件.txt"},
                                      {"Database", "applying:"}};
  std::vector<CutCell> out;
  for (const CutStep& s : steps)
    for (const int signal : {SIGINT, SIGKILL}) out.push_back({s, signal});
  return out;
}

INSTANTIATE_TEST_SUITE_P(ByRoot, CutRootRestores, ::testing::ValuesIn(cutCells()), [](const auto& info) {
  return info.param.at.name + (info.param.signal == SIGINT ? "_ByINT" : "_ByKILL");
});

// A cut restore's staging the account cannot remove (root's, as an earlier
// build left it) is never said removed: the account's next run names it
// with the step, its restore refuses naming it, and once the step is run
// as printed the restore is made.
TEST_F(ByRoot, AStagingTheAccountCannotRemoveIsNamedWithTheStep) {
  if (IsSkipped()) return;
  lay(Layout::Default);
  if (HasFatalFailure()) return;
  ASSERT_EQ(asTheAccount({"--backup", accountsArchive().string()}).exit(), kExitDone);
  writeFile(where_.uploadFolder / "20260101120000.doc", "changed since");
  account_.give(where_.uploadFolder);
  const ToolRun cut = runTool("stage:Quellin/file/zhangwei/17/附件.txt", {"--restore", accountsArchive().string(), "--yes"});
  ASSERT_TRUE(cut.killed()) << cut.out << cut.err;
  const StagingPaths staging = stagingOf(where_);
  for (const fs::path& p : {staging.files, staging.databases}) {
    ASSERT_TRUE(fs::exists(p)) << p;
    ASSERT_EQ(config::testing_config::shell("chown -R 0:0 '" + p.string() + "' && chmod 0700 '" + p.string() + "'"), 0);
  }

  const ToolRun next = asTheAccount({"--next-run"});
  const std::string said = next.out + next.err;
  EXPECT_THAT(said, Not(HasSubstr(std::string(kSettledBack))));
  EXPECT_THAT(said, HasSubstr(std::string(kSettledBackLeft)));
  EXPECT_THAT(said, HasSubstr(std::string(kStagingNotRemoved)));
  for (const fs::path& p : {staging.files, staging.databases}) {
    EXPECT_THAT(said, HasSubstr("  " + p.string() + "（"));
    EXPECT_TRUE(fs::exists(p)) << p;
  }
  const ToolRun refused = asTheAccount({"--restore", accountsArchive().string(), "--yes"});
  EXPECT_EQ(refused.exit(), kExitFailed) << refused.out << refused.err;
  EXPECT_THAT(refused.err, HasSubstr(std::string(kStagingNotRemoved)));
  EXPECT_THAT(refused.err, HasSubstr(std::string(kRestoreChangedNothing)));
  EXPECT_THAT(refused.err, Not(HasSubstr("Cannot create")));

  // The step as printed, root's own sudo standing in for the one a system has.
  std::string command;
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);)
    if (line.find("rm -rf") != std::string::npos)
      if (const auto at = config::commandIn(line)) command = line.substr(*at);
  ASSERT_THAT(command, ::testing::StartsWith("sudo rm -rf -- ")) << said;
  const fs::path bin = tmp_.path() / "bin";
  fs::create_directories(bin);
  writeFile(bin / "sudo", "#!/bin/sh\nexec \"$@\"\n");
  fs::permissions(bin / "sudo", fs::perms::owner_all);
  ASSERT_EQ(config::testing_config::shell("cd / && PATH='" + bin.string() + "':\"$PATH\" " + command), 0) << command;
  for (const fs::path& p : {staging.files, staging.databases}) EXPECT_FALSE(fs::exists(p)) << p;
  const ToolRun restored = asTheAccount({"--restore", accountsArchive().string(), "--yes"});
  ASSERT_EQ(restored.exit(), kExitDone) << restored.out << restored.err;
  EXPECT_EQ(readFile(where_.uploadFolder / "20260101120000.doc"), "document");
}

// What the account cannot reach is no success: a restore by root whose
// upload folder lies below a folder the account may not enter (the disk's
// top made root's alone) refuses before anything changes, naming it.
TEST_F(ByRoot, ARestoreTheAccountCouldNotReadIsRefusedBeforeAnyChange) {
  if (IsSkipped()) return;
  backedUpOnAnotherDiskThenChanged();
  if (HasFatalFailure()) return;
  const fs::path archive = accountsArchive();
  ASSERT_EQ(::chmod(disk().c_str(), 0700), 0);
  const ToolRun r = tool({"--restore", archive.string(), "--yes"});
  ASSERT_EQ(::chmod(disk().c_str(), 0755), 0);
  EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr("本安装的账户 " + account_.name + " 却无法写入 " + where_.uploadFolder.string()));
  EXPECT_THAT(r.err, HasSubstr(std::string(kRestoreChangedNothing)));
  EXPECT_THAT(r.out + r.err, Not(HasSubstr(std::string(kRestoreDone))));
  EXPECT_EQ(readFile(where_.uploadFolder / "20260101120000.doc"), "changed since");
  EXPECT_EQ(notTheAccounts({}), std::vector<std::string>{});
}

// DbLinkSetup run by root writes the store through the same helper: the
// store stays the account's, and the hosts start on the database it set.
TEST_F(ByRoot, DbLinkSetupRunByRootLeavesTheStoreToTheAccount) {
  if (IsSkipped()) return;
  lay(Layout::Default);
  if (HasFatalFailure()) return;
  const fs::path folder = where_.systemFolder / "embedded";
  using config::testing_config::quoted;
  const int status = config::testing_config::shell(
      "LUMORA_REGISTRY_ROOT=" + quoted(where_.registryRoot.string()) + " " + quoted(DBLINKSETUP_PATH) +
      " --embedded --folder " + quoted(folder.string()) + " --production --restart no >" +
      quoted((tmp_.path() / "dblink.out").string()) + " 2>&1");
  ASSERT_EQ(status, 0) << readFile(tmp_.path() / "dblink.out");
  EXPECT_EQ(notTheAccounts({where_.keyFile(), where_.registryRoot / "registry"}), std::vector<std::string>{});
  startHosts();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(saSignsIn()) << host_->log();
}

}  // namespace
}  // namespace lumora::backup::testing_backup
