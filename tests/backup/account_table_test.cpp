// The tools run by root on an installation that belongs to the hosts'
// account (the account the run makes), through the real tools, service,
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

#include <sys/stat.h>

#include <sstream>
#include <tuple>

#include "backup/cli.h"
#include "backup/restore_journal.h"
#include "config/tool_command.h"
#include "platform/sys/archive_record.h"
#include "platform/sys/restore_room.h"
#include "tests/backup/hosts_account.h"
#include "tests/backup/restore_fixture.h"
#include "tests/backup/service_fixture.h"
#include "tests/support/tmux_window.h"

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
    if (!account) GTEST_SKIP() << "no account of the run's own";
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

// Every question the tools and the service ask of the archive's folder, on
// each kind of folder the administrator may give it, asked by the account
// and, where it applies, by root: the folder root's 0700 (as /root is),
// root's 0755 (as /var/backups is), the account's own made 0600, gone; and
// the two it may write, its group's and a 1777 one. --auto and 自动备份
// refuse the first four before they save anything, naming the folder and
// the account (the schedule file and the state as they were, byte for
// byte), and take the other two; --next-run and the window's first box say
// the run will not be made, status 1; --backup of another path makes its
// archive; the due run says why in the log and keeps the schedule. No cell
// ends by a signal, and the window leaves the terminal as it found it.
enum class Folder { RootsPrivate, RootsOpen, OwnMadeUnreadable, Gone, GroupsWritable, Sticky };
enum class Asks { Auto, AutomaticBackupWindow, NextRun, BackupOfAnotherPath, Window, DueRun };
enum class By { TheAccount, Root };
constexpr const char* kFolderNames[] = {"RootsPrivate0700", "RootsOpen0755", "OwnMade0600",
                                        "Gone",             "GroupsWritable", "Sticky1777"};
constexpr const char* kAsksNames[] = {"Auto", "AutomaticBackupWindow", "NextRun", "BackupOfAnotherPath", "Window",
                                      "DueRun"};
constexpr const char* kByNames[] = {"ByTheAccount", "ByRoot"};

class ArchiveFolderTable : public ByRoot, public ::testing::WithParamInterface<std::tuple<Folder, Asks, By>> {
 protected:
  fs::path folder() const { return tmp_.path() / "archives"; }
  fs::path inFolder() const { return folder() / "a.tar.zst"; }
  static bool refused(Folder f) { return f != Folder::GroupsWritable && f != Folder::Sticky; }
  // The folder made what the row names (it was the account's 0700).
  void make(Folder f) {
    const fs::path made = folder();
    fs::create_directories(made);
    const char* p = made.c_str();
    switch (f) {
      case Folder::RootsPrivate:
        ASSERT_EQ(::chown(p, 0, 0) | ::chmod(p, 0700), 0);
        break;
      case Folder::RootsOpen:
        ASSERT_EQ(::chown(p, 0, 0) | ::chmod(p, 0755), 0);
        break;
      case Folder::OwnMadeUnreadable:
        ASSERT_EQ(::chown(p, account_.uid, account_.gid) | ::chmod(p, 0600), 0);
        break;
      case Folder::Gone:
        fs::remove_all(folder());
        break;
      case Folder::GroupsWritable:
        ASSERT_EQ(::chown(p, 0, account_.gid) | ::chmod(p, 0770), 0);
        break;
      case Folder::Sticky:
        ASSERT_EQ(::chown(p, 0, 0) | ::chmod(p, 01777), 0);
        break;
    }
  }
  ToolRun as(By by, const std::vector<std::string>& flags) {
    return by == By::Root ? tool(flags) : asTheAccount(flags);
  }
  // The window of the test's databases in a pane of its own, run by `by`.
  std::unique_ptr<testsupport::TmuxWindow> window(By by) {
    using config::testing_config::quoted;
    const std::string become = by == By::Root ? std::string()
                                              : "setpriv --reuid=" + std::to_string(account_.uid) + " --regid=" +
                                                    std::to_string(account_.gid) + " --clear-groups ";
    // Where it says when it waits for a key, which the account may write.
    keyWaits_.emplace(tmp_.path() / "key-waits");
    if (by != By::Root && ::chown(keyWaits_->path().c_str(), account_.uid, account_.gid) != 0) return nullptr;
    return std::make_unique<testsupport::TmuxWindow>(
        tmp_.path() / "pane",
        become + "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color LUMORA_BACKUP_CLOCK=" + quoted(clock_.string()) +
            " LUMORA_TEST_KEY_WAITS=" + quoted(keyWaits_->path().string()) + " BACKUP_TOOL_RUNNER=" +
            quoted(std::as_const(runnerWords_)) + " PATH=" + quoted(std::getenv("PATH")) + " " +
            quoted(reached(BACKUP_TOOL_RUNNER_PATH)));
  }
  // The screen once two captures in a row agree: the window has drawn it all.
  static std::string settledOn(testsupport::TmuxWindow& w) {
    std::string last = w.screen();
    for (int i = 0; i < 250; ++i) {
      ::usleep(20000);
      const std::string now = w.screen();
      if (now == last) return now;
      last = now;
    }
    return last;
  }
  // The box on the screen, its text without blanks.
  static std::string boxOn(const std::string& shot) { return withoutBlanks(boxText(shot)); }
  // Says the folder and the account, as a box or a line may break them.
  void expectNamed(const std::string& said) const {
    EXPECT_THAT(withoutBlanks(said), HasSubstr(withoutBlanks(folder().string()))) << said;
    EXPECT_THAT(withoutBlanks(said), HasSubstr(account_.name)) << said;
  }
};

TEST_P(ArchiveFolderTable, EachQuestionIsARefusalOrALineNeverAnAbort) {
  if (IsSkipped()) return;
  const auto [kind, asks, by] = GetParam();
  const bool windowed = asks == Asks::AutomaticBackupWindow || asks == Asks::Window;
  if (windowed && !testsupport::TmuxWindow::available()) GTEST_SKIP() << "tmux is not installed";
  const bool saves = asks == Asks::Auto || asks == Asks::AutomaticBackupWindow;
  if (saves)
    sys::RegistryStore(where_.registryRoot)
        .write(std::string(config::kQuellinKey) + std::string(kSysBackUpValue), inFolder().string());
  account_.give(tmp_.path());
  if (saves) {
    // The archive the schedule is to take lies in the folder; the saved
    // schedule, with no service, stays as it is when refused.
    make(kind);
    if (HasFatalFailure()) return;
  } else {
    // The account's service serves a schedule whose archive lies in the
    // account's folder, which then becomes what the row names.
    fs::create_directories(folder());
    account_.give(folder());
    ASSERT_EQ(::chmod(folder().c_str(), 0700), 0);
    const ToolRun started = asTheAccount({"--auto", inFolder().string()});
    ASSERT_EQ(started.exit(), kExitDone) << started.out << started.err;
    ASSERT_GT(runningServiceOf(where_), 0);
    make(kind);
    if (HasFatalFailure()) return;
  }
  const std::string schedule = readFile(where_.scheduleFile()), stateBefore = state();

  switch (asks) {
    case Asks::Auto: {
      const ToolRun r = as(by, {"--auto"});
      ASSERT_TRUE(WIFEXITED(r.status)) << r.status << r.err;
      if (refused(kind)) {
        EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
        expectNamed(r.err);
        EXPECT_EQ(readFile(where_.scheduleFile()), schedule);
        EXPECT_EQ(state(), stateBefore);
        EXPECT_EQ(runningServiceOf(where_), 0);
      } else {
        EXPECT_EQ(r.exit(), kExitDone) << r.out << r.err;
        ASSERT_GT(runningServiceOf(where_), 0);
        EXPECT_EQ(uidOf(runningServiceOf(where_)), account_.uid);
      }
      break;
    }
    case Asks::AutomaticBackupWindow:
    case Asks::Window: {
      auto w = window(by);
      ASSERT_TRUE(w && w->started());
      ASSERT_TRUE(w->waitFor(std::string(kButtonAutoBackup))) << w->screen();
      // The first box, when there is one, told and closed: there once the
      // window first waits for a key (it draws before its telling).
      ASSERT_TRUE(waitFor([&] { return keyWaits_->said().find("wait\n") != std::string::npos; })) << w->screen();
      std::string first = settledOn(*w);
      const bool boxed = first.find(std::string(kMessageTitle)) != std::string::npos;
      if (asks == Asks::Window) {
        EXPECT_EQ(boxed, refused(kind)) << first;
        if (refused(kind)) EXPECT_THAT(boxOn(first), HasSubstr(withoutBlanks(folder().string()))) << first;
      }
      if (boxed) {
        w->send("\r");
        ASSERT_TRUE(w->waitForGone(std::string(kMessageTitle))) << w->screen();
      }
      if (asks == Asks::AutomaticBackupWindow) {
        // From 每天[D] back past the browse button and the tabs to 关闭, then 自动备份.
        w->send("\x1b" "d");
        for (int i = 0; i < 5; ++i) w->send("\x1b[Z");
        w->send("\r");
        if (refused(kind)) {
          ASSERT_TRUE(w->waitFor(std::string(kMessageTitle))) << w->screen();
          const std::string said = settledOn(*w);
          expectNamed(boxOn(said));
          w->send("\r");
          ASSERT_TRUE(w->waitForGone(std::string(kMessageTitle))) << w->screen();
          EXPECT_EQ(readFile(where_.scheduleFile()), schedule);
          EXPECT_EQ(state(), stateBefore);
          w->send("\x1b");
        } else {
          // Each box it says (the run it passes by, kept by 确定) until the window hides.
          for (int boxes = 0; boxes < 6; ++boxes) {
            if (w->waitForOneOf({kMessageTitle, testsupport::TmuxWindow::kEndedLine}) != 0) break;
            const std::string shot = settledOn(*w);
            w->send("\r");
            ASSERT_TRUE(w->waitForChange(shot)) << shot;
          }
        }
      } else {
        w->send("\x1b");
      }
      EXPECT_EQ(w->ended(), 0) << w->screen();
      EXPECT_EQ(w->modesNow(), w->modesBefore());
      if (asks == Asks::AutomaticBackupWindow && !refused(kind)) {
        ASSERT_GT(runningServiceOf(where_), 0);
        EXPECT_EQ(uidOf(runningServiceOf(where_)), account_.uid);
      }
      break;
    }
    case Asks::NextRun: {
      const ToolRun r = as(by, {"--next-run"});
      ASSERT_TRUE(WIFEXITED(r.status)) << r.status << r.err;
      EXPECT_EQ(r.exit(), refused(kind) ? kExitFailed : kExitDone) << r.out << r.err;
      if (refused(kind)) EXPECT_THAT(withoutBlanks(r.err), HasSubstr(withoutBlanks(folder().string()))) << r.err;
      break;
    }
    case Asks::BackupOfAnotherPath: {
      const fs::path other = tmp_.path() / "other.tar.zst";
      const ToolRun r = as(by, {"--backup", other.string()});
      ASSERT_TRUE(WIFEXITED(r.status)) << r.status << r.err;
      EXPECT_EQ(r.exit(), kExitDone) << r.out << r.err;
      EXPECT_THAT(r.out, HasSubstr(std::string(kBackupDone))) << r.err;
      EXPECT_TRUE(fs::exists(other));
      break;
    }
    case Asks::DueRun: {
      const ToolRun next = asTheAccount({"--next-run"});
      const std::string due = next.out.substr(0, next.out.find('\n'));
      ASSERT_TRUE(Date::parse(due)) << next.out << next.err;
      const pid_t service = runningServiceOf(where_);
      setClock(oneSecondAfter(due));
      const std::string ended = refused(kind) ? "result failed\n" : "result done\n";
      ASSERT_TRUE(waitFor([&] { return state().find("last " + due + "\n" + ended) != std::string::npos; }))
          << state() << log();
      // The service goes on, the schedule as it was; the log says why.
      EXPECT_EQ(runningServiceOf(where_), service);
      EXPECT_EQ(readFile(where_.scheduleFile()), schedule);
      if (refused(kind)) {
        const std::string run = log().substr(log().rfind(std::string(kRunBegins)));
        EXPECT_THAT(withoutBlanks(run), HasSubstr(withoutBlanks(folder().string()))) << run;
      } else {
        EXPECT_TRUE(fs::exists(inFolder()));
      }
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    ArchiveFolders, ArchiveFolderTable,
    ::testing::Combine(::testing::Values(Folder::RootsPrivate, Folder::RootsOpen, Folder::OwnMadeUnreadable,
                                         Folder::Gone, Folder::GroupsWritable, Folder::Sticky),
                       ::testing::Values(Asks::Auto, Asks::AutomaticBackupWindow, Asks::NextRun,
                                         Asks::BackupOfAnotherPath, Asks::Window),
                       ::testing::Values(By::TheAccount, By::Root)),
    [](const auto& info) {
      return std::string(kFolderNames[static_cast<int>(std::get<0>(info.param))]) + "_" +
             kAsksNames[static_cast<int>(std::get<1>(info.param))] + "_" +
             kByNames[static_cast<int>(std::get<2>(info.param))];
    });
// The due run is the account's service's, whoever started it.
INSTANTIATE_TEST_SUITE_P(
    DueRuns, ArchiveFolderTable,
    ::testing::Combine(::testing::Values(Folder::RootsPrivate, Folder::RootsOpen, Folder::OwnMadeUnreadable,
                                         Folder::Gone, Folder::GroupsWritable, Folder::Sticky),
                       ::testing::Values(Asks::DueRun), ::testing::Values(By::TheAccount)),
    [](const auto& info) {
      return std::string(kFolderNames[static_cast<int>(std::get<0>(info.param))]) + "_DueRun";
    });

// Writes that fail past the checks before them: the archive's folder root's
// 0755 (the account cannot write it), a read-only tmpfs and a full small
// one, by hand (as the account and as root) and in the due run (the
// account's service). Each failure is one line of the tool's naming the
// path and the reason in words, status 1 ("result failed"), and leaves
// neither the archive nor its partial file; root's hand backup into root's
// folder is made, its archive root's. The mount rows need a tmpfs mount.
enum class Place { RootsFolder, ReadOnlyMount, FullDisk };
enum class Writes { ByHandAsTheAccount, ByHandAsRoot, DueRun, AutoAsRoot };
constexpr const char* kPlaceNames[] = {"RootsFolder0755", "ReadOnlyMount", "FullDisk"};
constexpr const char* kWritesNames[] = {"ByHandAsTheAccount", "ByHandAsRoot", "DueRun", "AutoAsRoot"};

class WriteFailureTable : public ByRoot, public ::testing::WithParamInterface<std::tuple<Place, Writes>> {
 protected:
  void TearDown() override {
    if (mounted_) config::testing_config::shell("umount -l " + config::testing_config::quoted(folder().string()));
    ByRoot::TearDown();
  }
  fs::path folder() const { return tmp_.path() / "target"; }
  fs::path inFolder() const { return folder() / "a.tar.zst"; }
  // The folder made what the row names; false when this machine cannot mount.
  bool make(Place p) {
    using config::testing_config::quoted;
    using config::testing_config::shell;
    const std::string f = quoted(folder().string());
    if (p == Place::RootsFolder) return ::chown(folder().c_str(), 0, 0) == 0 && ::chmod(folder().c_str(), 0755) == 0;
    if (shell("mount -t tmpfs -o size=256k,mode=1777 tmpfs " + f + " 2>/dev/null") != 0) return false;
    mounted_ = true;
    if (p == Place::ReadOnlyMount) return shell("mount -o remount,ro " + f) == 0;
    // Filled to its last block.
    shell("dd if=/dev/zero of=" + quoted((folder() / "filler").string()) + " bs=4k 2>/dev/null");
    return true;
  }
  static std::string reason(Place p) {
    return p == Place::RootsFolder ? "没有权限" : p == Place::ReadOnlyMount ? "只读文件系统" : "磁盘已满";
  }
  static void expectTheToolsLine(const std::string& said, Place p) {
    EXPECT_THAT(said, HasSubstr("（" + reason(p) + "）")) << said;
    for (const char* raw : {"Form1::cmdZip_Click", "Permission denied", "Read-only file system", "Write error",
                            "No space left"})
      EXPECT_THAT(said, Not(HasSubstr(raw))) << said;
  }
  bool mounted_ = false;
};

TEST_P(WriteFailureTable, AFailedWriteIsALineOfTheToolsOwn) {
  if (IsSkipped()) return;
  const auto [place, writes] = GetParam();
  account_.give(tmp_.path());
  fs::create_directories(folder());
  account_.give(folder());
  if (writes == Writes::DueRun) {
    const ToolRun started = asTheAccount({"--auto", inFolder().string()});
    ASSERT_EQ(started.exit(), kExitDone) << started.out << started.err;
  }
  if (!make(place)) GTEST_SKIP() << "no tmpfs can be mounted here";
  const bool made = place == Place::RootsFolder && writes == Writes::ByHandAsRoot;
  if (writes == Writes::AutoAsRoot) {
    // Judged for the account that will write it: no one writes a read-only
    // mount; a full disk is no refusal before the run.
    const ToolRun r = tool({"--auto", inFolder().string()});
    if (place == Place::FullDisk) {
      EXPECT_EQ(r.exit(), kExitDone) << r.out << r.err;
      return;
    }
    EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
    EXPECT_THAT(r.err, HasSubstr(folder().string())) << r.err;
    expectTheToolsLine(r.err, place);
    EXPECT_EQ(runningServiceOf(where_), 0);
    return;
  }
  if (writes == Writes::DueRun) {
    setClock("2004-7-17 2:00:01");
    ASSERT_TRUE(waitFor([&] { return state().find("last 2004-7-17 2:00:00\nresult failed\n") != std::string::npos; }))
        << state() << log();
    const std::string run = log().substr(log().rfind(std::string(kRunBegins)));
    EXPECT_THAT(run, HasSubstr(inFolder().string())) << run;
    expectTheToolsLine(run, place);
  } else {
    const ToolRun r = writes == Writes::ByHandAsRoot ? tool({"--backup", inFolder().string()})
                                                     : asTheAccount({"--backup", inFolder().string()});
    ASSERT_TRUE(WIFEXITED(r.status)) << r.status << r.err;
    if (made) {
      EXPECT_EQ(r.exit(), kExitDone) << r.out << r.err;
      struct stat st {};
      ASSERT_EQ(::stat(inFolder().c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, 0u);
      return;
    }
    EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
    EXPECT_THAT(r.err, HasSubstr(inFolder().string())) << r.err;
    expectTheToolsLine(r.err, place);
  }
  EXPECT_FALSE(fs::exists(inFolder()));
  EXPECT_FALSE(fs::exists(sys::archivePartialOf(inFolder())));
}

INSTANTIATE_TEST_SUITE_P(
    WriteFailures, WriteFailureTable,
    ::testing::Combine(::testing::Values(Place::RootsFolder, Place::ReadOnlyMount, Place::FullDisk),
                       ::testing::Values(Writes::ByHandAsTheAccount, Writes::ByHandAsRoot, Writes::DueRun,
                                         Writes::AutoAsRoot)),
    [](const auto& info) {
      return std::string(kPlaceNames[static_cast<int>(std::get<0>(info.param))]) + "_" +
             kWritesNames[static_cast<int>(std::get<1>(info.param))];
    });

// The database folder root's 0700: the account cannot enter it, and says
// so, never that another run holds the lock.
TEST_F(ByRoot, AnInstallationFolderTheAccountCannotEnterIsNamedAsSuch) {
  if (IsSkipped()) return;
  account_.give(tmp_.path());
  fs::create_directories(where_.databaseFolder());
  ASSERT_EQ(::chown(where_.databaseFolder().c_str(), 0, 0) | ::chmod(where_.databaseFolder().c_str(), 0700), 0);
  const ToolRun r = asTheAccount({"--backup", (tmp_.path() / "b.tar.zst").string()});
  EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr("本程序的账户 " + account_.name + " 无法进入本安装的文件夹 " +
                               where_.databaseFolder().string() + "（没有权限）"))
      << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr(std::string(kBusy))));
}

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
      "LUMORA_REGISTRY_ROOT=" + quoted(where_.registryRoot.string()) + " " + quoted(reached(DBLINKSETUP_PATH)) +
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
