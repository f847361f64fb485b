// The backup window itself, driven through tmux: its caption, tabs,
// buttons and the editor's captions, then a backup and a restore with
// their confirm and outcome messages.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "backup/core.h"
#include "backup/schedule_editor.h"
#include "backup/scheduler.h"
#include "config/quellin.h"
#include "platform/db/db.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_served.h"
#include "tests/backup/daily_schedule.h"
#include "tests/backup/schema_database.h"
#include "tests/config/config_test_util.h"
#include "tests/support/box_text.h"
#include "tests/support/temp_folder.h"

namespace lumora::backup {
namespace {
namespace fs = std::filesystem;
using testing_backup::makeSchemaDatabase;
using config::testing_config::quoted;
using config::testing_config::shell;

class BackupScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (shell("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    const fs::path system = dir_.path() / "Lumora";
    registry_ = system / "registry";
    fs::create_directories(system / "file");
    sys::RegistryStore(registry_).write(std::string(config::kQuellinKey) + "syspath", system.string());
    config::quellin(registry_).writeConnectString("driver={sqlite};server=" + system.string() +
                                                  ";database=LumoraOA;uid=;pwd=");
    makeSchemaDatabase(config::quellin(registry_).ConnectString());
    std::ofstream(registry_ / "hosts") << "";
    std::ofstream(system / "file" / "a.txt") << "an upload";
    archive_ = dir_.path() / "out" / "b.tar.zst";
    fs::create_directories(archive_.parent_path());
    sys::RegistryStore(registry_).write(std::string(config::kQuellinKey) + "SysBackUp", archive_.string());
    beforeWindow();
    socket_ = "lumora-backup-" + std::to_string(::getpid());
    const std::string command = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color LUMORA_REGISTRY_ROOT=" +
                                quoted(registry_.string()) + environment_ + " " + quoted(QUELLINBACKUP_PATH);
    ASSERT_EQ(tmux("new-session -d -s w -x 80 -y 25 " + quoted(command)), 0);
  }
  void TearDown() override {
    if (!socket_.empty()) tmux("kill-server");
  }
  // What the installation holds when the window opens.
  virtual void beforeWindow() {}
  int tmux(const std::string& args) {
    return shell("tmux -u -f /dev/null -L " + socket_ + " " + args + " >/dev/null 2>&1");
  }
  std::string screen() {
    const fs::path shot = dir_.path() / "screen";
    shell("tmux -u -f /dev/null -L " + socket_ + " capture-pane -p -t w >" + quoted(shot.string()) + " 2>/dev/null");
    std::ifstream in(shot);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Waits (at most five seconds) until the screen shows the text.
  bool waitFor(std::string_view text) {
    for (int i = 0; i < 250; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  void key(const std::string& name) { tmux("send-keys -t w " + name); }
  // Moves the focus by Tab (or Shift-Tab when negative) and presses; the
  // capture does not show the focus, so each press is checked by its outcome.
  void pressAfter(int tabs) {
    for (int i = 0; i < std::abs(tabs); ++i) key(tabs > 0 ? "Tab" : "BTab");
    key("Enter");
  }

  testsupport::TempFolder dir_;
  fs::path registry_, archive_;
  std::string socket_;
  std::string environment_;  // " NAME=value ..." for the window's process
};

TEST_F(BackupScreen, ShowsItsCaptionsAndRunsABackupAndARestore) {
  ASSERT_TRUE(waitFor(std::string(kFrameSchedule))) << screen();
  const std::string first = screen();
  for (const std::string_view text :
       {kWindowCaption, kTabBackup, kTabRestore, kFrameTarget, kButtonBrowse, kButtonBackupNow, kButtonAutoBackup,
        kButtonClose, kFrameOccur, std::string_view("每天[D]"), std::string_view("每周[W]"),
        std::string_view("每月[M]"), kFrameDailyFrequency, kOptFreq[0], kOptFreq[1], kLabelStartsAt, kLabelEndsAt,
        kFrameDuration, std::string_view("开始日期[S]:"), std::string_view("结束日期[E]:"),
        std::string_view("无结束日期[A]"), std::string_view("b.tar.zst")})
    EXPECT_NE(first.find(text), std::string::npos) << text << "\n" << first;

  // The weekly frame with its seven boxes, the monthly one with its lists.
  key("M-w");
  ASSERT_TRUE(waitFor("星期五")) << screen();
  for (const std::string_view day : {"星期一", "星期二", "星期三", "星期四", "星期六", "星期日", "周，在:"})
    EXPECT_NE(screen().find(day), std::string::npos) << day;
  key("M-m");
  ASSERT_TRUE(waitFor("第[T]")) << screen();
  EXPECT_NE(screen().find("第[Y]"), std::string::npos);
  EXPECT_NE(screen().find(std::string(kMonthsLabel)), std::string::npos);
  key("M-d");

  // 立即备份: the question, then the outcome.
  // From 每天[D], back past the browse button and the tabs to the last
  // three buttons: 关闭, 自动备份, 立即备份.
  pressAfter(-6);
  ASSERT_TRUE(waitFor(std::string(kAskBackup))) << screen();
  EXPECT_NE(screen().find(std::string(kMessageTitle)), std::string::npos);
  key("Enter");
  ASSERT_TRUE(waitFor(std::string(kBackupDone))) << screen();
  key("Enter");
  EXPECT_TRUE(fs::exists(archive_));

  // 系统还原: the same archive, the question, the status line and the outcome.
  key("F2");
  ASSERT_TRUE(waitFor(std::string(kFrameSource))) << screen();
  EXPECT_NE(screen().find(std::string(kStatusReady)), std::string::npos);
  // The focus went to the restore tab's browse button; 还原 is next.
  pressAfter(1);
  ASSERT_TRUE(waitFor(std::string(kAskRestore))) << screen();
  key("Enter");
  // No host of the installation runs here: the restore says so first.
  ASSERT_TRUE(waitFor("没有找到本安装在本机运行的Web服务器")) << screen();
  key("Enter");
  ASSERT_TRUE(waitFor(std::string(kRestoreDone))) << screen();
  EXPECT_NE(screen().find("还原成功完成...."), std::string::npos) << screen();
  key("Enter");
  key("Escape");
}

TEST_F(BackupScreen, TheBrowseButtonAsksForAPathWithTheDialogsTitleAndFilter) {
  ASSERT_TRUE(waitFor(std::string(kFrameTarget))) << screen();
  // The focus starts on the first tab; past the second is the browse button.
  pressAfter(2);
  ASSERT_TRUE(waitFor(std::string(kSaveDialogTitle))) << screen();
  ASSERT_NE(screen().find(std::string(kSaveDialogTitle)), std::string::npos) << screen();
  EXPECT_NE(screen().find(std::string(kDialogFilter)), std::string::npos) << screen();
  key("Escape");  // a cancelled prompt changes nothing
  ASSERT_TRUE(waitFor("b.tar.zst")) << screen();
}

// The window beside another installation that lies five folders down its
// upload folder, below where a start looks: 立即备份 and 还原 each say so in
// their box, and that installation's files keep their bytes.
class BackupScreenBesideAnother : public BackupScreen {
 protected:
  void beforeWindow() override {
    const Installation where = locateInstallation(registry_);
    ASSERT_TRUE(runBackup(where, archive_).ok);
    other_ = where.uploadFolder / "a" / "b" / "c" / "d" / "data";
    fs::create_directories(other_ / "registry");
    sys::RegistryStore(other_ / "registry").write(std::string(config::kQuellinKey) + "StoreID", "bbbb");
    std::ofstream(other_ / "LumoraOA.db") << "its database";
    archived_ = fileText(archive_);
  }
  std::string boxText() { return testsupport::boxTextOf(screen()); }
  // A box breaks its lines at blanks: what it says is read without them.
  static std::string bare(std::string_view text) {
    std::string out;
    for (const char ch : text)
      if (ch != ' ') out += ch;
    return out;
  }
  bool waitForBox(std::string_view text) {
    for (int i = 0; i < 250; ++i) {
      if (boxText().find(bare(text)) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  static std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path other_;
  std::string archived_;
};

TEST_F(BackupScreenBesideAnother, BothTabsSayWhoseFolderItIs) {
  ASSERT_TRUE(waitFor(std::string(kFrameSchedule))) << screen();
  // From 每天[D] back to 立即备份.
  key("M-d");
  pressAfter(-6);
  ASSERT_TRUE(waitFor(std::string(kAskBackup))) << screen();
  key("Enter");
  ASSERT_TRUE(waitForBox("文件夹 " + other_.string() + " 属于另一个安装")) << screen();
  EXPECT_EQ(screen().find(std::string(kBackupDone)), std::string::npos) << screen();
  key("Enter");
  key("F2");
  ASSERT_TRUE(waitFor(std::string(kFrameSource))) << screen();
  pressAfter(1);
  ASSERT_TRUE(waitFor(std::string(kAskRestore))) << screen();
  key("Enter");
  ASSERT_TRUE(waitForBox("文件夹 " + other_.string() + " 属于另一个安装")) << screen();
  key("Enter");
  ASSERT_TRUE(waitForBox(std::string(kRestoreChangedNothing))) << screen();
  key("Enter");
  ASSERT_TRUE(waitFor(std::string(kRestoreFailed))) << screen();
  key("Enter");
  key("Escape");
  EXPECT_EQ(fileText(other_ / "LumoraOA.db"), "its database");
  EXPECT_EQ(fileText(archive_), archived_);
}

// The folder field holding a path in a folder another host of the
// installation serves: 立即备份 and 自动备份 each refuse it in their box,
// naming the folder and the host, and nothing is written or saved.
class BackupScreenServedField : public BackupScreenBesideAnother {
 protected:
  void beforeWindow() override {
    web_ = dir_.path() / "web2";
    fs::create_directories(web_);
    fs::create_directories(dir_.path() / "host-2");
    sys::ServedList(registry_).record(dir_.path() / "host-2", {web_});
    sys::RegistryStore(registry_).write(std::string(config::kQuellinKey) + "SysBackUp", (web_ / "q.tar.zst").string());
  }
  fs::path web_;
};

TEST_F(BackupScreenServedField, BothButtonsRefuseItNamingTheFolderAndTheHost) {
  ASSERT_TRUE(waitFor(std::string(kFrameSchedule))) << screen();
  const std::string said = "提供网页的文件夹 " + web_.string() + " 之中";
  const std::string host = "数据文件夹为 " + (dir_.path() / "host-2").string() + " 的Web服务器";
  key("M-d");
  pressAfter(-6);  // 立即备份
  ASSERT_TRUE(waitFor(std::string(kAskBackup))) << screen();
  key("Enter");
  ASSERT_TRUE(waitForBox(said)) << screen();
  EXPECT_NE(boxText().find(bare(host)), std::string::npos) << boxText();
  key("Enter");
  ASSERT_TRUE(waitFor(std::string(kFrameSchedule))) << screen();
  key("M-d");
  pressAfter(-5);  // 自动备份
  ASSERT_TRUE(waitForBox(said)) << screen();
  EXPECT_NE(boxText().find(bare(host)), std::string::npos) << boxText();
  key("Enter");
  key("Escape");
  EXPECT_TRUE(fs::is_empty(web_));
  const fs::path system = dir_.path() / "Lumora";
  EXPECT_FALSE(fs::exists(system / "sysconfig.xml"));
  EXPECT_FALSE(fs::exists(system / "QuellinBackUp.pid"));
}

// The window opened after a restore was killed past its database's commit:
// it settles the restore before anything else and says so.
class BackupScreenAfterAKill : public BackupScreen {
 protected:
  void beforeWindow() override {
    {
      auto db = db::defaultFactory()->open(config::quellin(registry_).ConnectString());
      db->createTable("BK_Item", {db::ColumnDef{"Name", db::ColumnType::VarChar, 50}});
      db->execute("INSERT INTO BK_Item (Name) VALUES ('backed up')");
    }
    const Installation where = locateInstallation(registry_);
    ASSERT_TRUE(runBackup(where, archive_).ok);
    std::ofstream(where.uploadFolder / "a.txt") << "changed";
    const std::string runner = BACKUP_TOOL_RUNNER_PATH;
    ASSERT_NE(shell(quoted(runner) + " " + quoted(registry_.string()) +
                    " LumoraOA LumoraOASample committed:LumoraOA -- --restore " + quoted(archive_.string()) +
                    " --yes >/dev/null 2>&1"),
              0);
    journal_ = where.databaseFolder() / "restore.journal";
    ASSERT_TRUE(fs::exists(journal_));
    upload_ = where.uploadFolder / "a.txt";
  }
  fs::path journal_, upload_;
};

TEST_F(BackupScreenAfterAKill, SettlesTheRestoreFirstAndSaysSo) {
  ASSERT_TRUE(waitFor("上次还原在数据库还原之后中断")) << screen();
  EXPECT_NE(screen().find(std::string(kMessageTitle)), std::string::npos);
  EXPECT_FALSE(fs::exists(journal_));
  std::ifstream in(upload_);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "an upload");
  key("Enter");
  ASSERT_TRUE(waitFor(std::string(kFrameSchedule))) << screen();
  key("Escape");
}

// The window opened after an automatic run that made no archive says so
// first: when it was due, why, and where the log is.
class BackupScreenAfterAFailedRun : public BackupScreen {
 protected:
  void beforeWindow() override {
    // The window opens before the next due time: the failed run is told.
    const fs::path clock = dir_.path() / "clock";
    std::ofstream(clock) << "2004-7-17 9:00:00\n";
    environment_ = " LUMORA_BACKUP_CLOCK=" + quoted(clock.string());
    const Installation where = locateInstallation(registry_);
    Date now = *Date::parse("2004-7-16 15:00:00");
    startAutomaticBackup(where, dailyAtTwoSavedAt(now), archive_, now);
    // The database lists a file the upload folder lacks, the only one.
    db::defaultFactory()->open(config::quellin(registry_).ConnectString())->createTable(
        "BK_Item", {db::ColumnDef{"Name", db::ColumnType::VarChar, 50}});
    Options options;
    options.listedUploads = [](db::Connection&, const std::string&) { return std::vector<std::string>{"gone.png"}; };
    Scheduler scheduler(
        where, [&] { return now; }, [&] { return runBackup(where, archive_, options); },
        [](const std::string&) { return std::string(); });
    now = *Date::parse("2004-7-17 2:00:01");
    ASSERT_EQ(scheduler.tick(), Scheduler::Tick::Ran);
    ASSERT_FALSE(fs::exists(archive_));
  }
};

TEST_F(BackupScreenAfterAFailedRun, SaysSoWhenItOpens) {
  ASSERT_TRUE(waitFor("上次自动备份（2004-7-17 2:00:00）没有完成")) << screen();
  EXPECT_NE(screen().find(std::string(kMessageTitle)), std::string::npos) << screen();
  EXPECT_NE(screen().find("gone.png"), std::string::npos) << screen();
  // No service runs to try at the next due time: the window says so, and
  // the one step that starts it.
  EXPECT_EQ(screen().find("下次到期时自动备份将再运行"), std::string::npos) << screen();
  EXPECT_NE(screen().find("本安装的自动备份服务现在没有运行"), std::string::npos) << screen();
  key("Enter");
  ASSERT_TRUE(waitFor(std::string(kFrameSchedule))) << screen();
  key("Escape");
}

// "自动备份" with the editor's defaults in the fields (before and after their
// day) and with a saved schedule that has ended: only one with a next run is
// saved and served, and the window hides; one without says so in a message
// box, and the window stays open with its fields, the saved schedule and no
// service started.
struct WindowCase {
  std::string name;
  std::string clock;
  bool savedEnded;  // an ended schedule saved before (as an earlier build saved it)
  bool runs;
  // A unit quellin-backup of another installation runs (a stand-in
  // systemctl): left alone, and this installation's own service starts.
  bool besideAnotherUnit = false;
};

class AutomaticBackupWindow : public BackupScreen, public ::testing::WithParamInterface<WindowCase> {
 protected:
  void beforeWindow() override {
    const fs::path clock = dir_.path() / "clock";
    std::ofstream(clock) << GetParam().clock << "\n";
    environment_ = " LUMORA_BACKUP_CLOCK=" + quoted(clock.string());
    where_ = locateInstallation(registry_);
    if (GetParam().besideAnotherUnit) {
      const fs::path bin = dir_.path() / "bin";
      fs::create_directories(bin);
      std::ofstream(bin / "systemctl") << "#!/bin/sh\necho \"$*\" >>" << quoted(calls().string())
                                       << "\ncase \"$1\" in is-active) exit 0 ;; show) echo 'MainPID=1';"
                                          " echo 'Environment=LUMORA_REGISTRY_ROOT=/srv/another/registry' ;; esac\n";
      fs::permissions(bin / "systemctl", fs::perms::owner_all);
      environment_ += " PATH=" + quoted(bin.string() + ":" + std::getenv("PATH"));
    }
    if (GetParam().savedEnded)
      std::ofstream(where_.scheduleFile())
          << "<schedule Occurs_DailyNum=\"1\" Freq_Once_Hr=\"2\" Duration_Start_Year=\"2000\" "
             "Duration_Start_Month=\"1\" Duration_Start_Day=\"1\" Duration_End_Option=\"0\" "
             "Duration_End_Year=\"2004\" Duration_End_Month=\"7\" Duration_End_Day=\"1\" "
             "NextActionDateTime=\"2004-7-1 2:00:00\"/>";
  }
  void TearDown() override {
    std::ifstream pid(where_.systemFolder / "QuellinBackUp.pid");
    if (long long n = 0; pid >> n && n > 0) {
      ::kill(static_cast<pid_t>(n), SIGTERM);
      while (::kill(static_cast<pid_t>(n), 0) == 0) ::usleep(10000);
    }
    BackupScreen::TearDown();
  }
  // The screen once two captures in a row agree: the window has drawn it all.
  std::string settledScreen() {
    std::string last = screen();
    for (int i = 0; i < 250; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const std::string now = screen();
      if (now == last) return now;
      last = now;
    }
    return last;
  }
  fs::path calls() const { return dir_.path() / "systemctl.calls"; }
  std::string savedSchedule() const {
    std::ifstream in(where_.scheduleFile());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  Installation where_;
};

TEST_P(AutomaticBackupWindow, SavesOnlyAScheduleWithANextRun) {
  ASSERT_TRUE(waitFor(std::string(kFrameSchedule))) << screen();
  const std::string fields = settledScreen();
  const std::string before = savedSchedule();
  if (!GetParam().savedEnded) {
    EXPECT_NE(fields.find("1999-11-30"), std::string::npos) << fields;
  }
  // From 每天[D] back past the browse button and the tabs to 关闭, then 自动备份.
  key("M-d");
  pressAfter(-5);
  const fs::path pidFile = where_.systemFolder / "QuellinBackUp.pid";
  if (GetParam().runs) {
    for (int i = 0; i < 500 && !fs::exists(pidFile); ++i) ::usleep(20000);
    EXPECT_TRUE(fs::exists(pidFile)) << screen();
    EXPECT_NE(savedSchedule().find("NextActionDateTime=\"1999-11-30"), std::string::npos) << savedSchedule();
    // The tool's other tellers agree with the window on the run it saved,
    // and --auto after it keeps that run.
    for (const char* flag : {"--next-run", "--auto", "--next-run"}) {
      const fs::path said = dir_.path() / "tool.out";
      const int status = shell("env LANG=C.UTF-8 LC_ALL=C.UTF-8 LUMORA_REGISTRY_ROOT=" + quoted(registry_.string()) +
                               environment_ + " " + quoted(QUELLINBACKUP_PATH) + " " + flag + " >" +
                               quoted(said.string()) + " 2>&1");
      std::ifstream in(said);
      std::stringstream out;
      out << in.rdbuf();
      EXPECT_EQ(status, 0) << flag << ": " << out.str();
      EXPECT_NE(out.str().find("1999-11-30"), std::string::npos) << flag << ": " << out.str();
    }
    if (GetParam().besideAnotherUnit) {
      std::ifstream calls(this->calls());
      std::stringstream said;
      said << calls.rdbuf();
      EXPECT_NE(said.str().find("is-active"), std::string::npos) << said.str();
      EXPECT_EQ(said.str().find("reload"), std::string::npos) << said.str();
    }
    return;
  }
  ASSERT_TRUE(waitFor(std::string(kNoRunLeft))) << screen();
  EXPECT_NE(screen().find(std::string(kMessageTitle)), std::string::npos) << screen();
  key("Enter");
  ASSERT_TRUE(waitFor(std::string(kFrameSchedule))) << screen();
  EXPECT_EQ(settledScreen(), fields);
  EXPECT_EQ(savedSchedule(), before);
  EXPECT_FALSE(fs::exists(where_.systemFolder / "QuellinBackUp.state"));
  EXPECT_FALSE(fs::exists(pidFile));
  key("Escape");
}

INSTANTIATE_TEST_SUITE_P(Schedules, AutomaticBackupWindow,
                         ::testing::Values(WindowCase{"TheEditorsDefaults", "2026-12-31 9:00:00", false, false},
                                           WindowCase{"ASavedOneThatEnded", "2004-7-17 1:00:00", true, false},
                                           WindowCase{"TheEditorsDefaultsBeforeTheirDay", "1999-11-29 9:00:00", false,
                                                      true},
                                           WindowCase{"BesideAnotherInstallationsUnit", "1999-11-29 9:00:00", false,
                                                      true, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::backup
