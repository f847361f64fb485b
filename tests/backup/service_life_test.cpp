// The automatic backup's service over its life, through the real service on
// the engine under test: what an earlier build left running, a service cut
// short or missing at a due time, an ended one, another installation's
// earlier build beside a pid file copied from it, and a log that cannot be
// written, each met by `--auto`, the window's 自动备份, `--service` and
// `--next-run`. Afterwards one service of this build runs the schedule (or,
// for --next-run, nothing changed), the state, the log and --next-run tell
// what did not happen, the window opens on it, and the next due run
// completes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>
#include <utility>

#include "backup/cli.h"
#include "backup/run_log.h"
#include "backup/scheduler.h"
#include "platform/value/vb.h"
#include "tests/backup/backup_fixture.h"
#include "tests/backup/daily_schedule.h"
#include "tests/config/config_test_util.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using config::testing_config::quoted;
using config::testing_config::shell;

enum class Before { EarlierBuild, AnotherInstallationsEarlierBuild, EarlierBuildsUnit, KilledMidRun, NoServiceAtTheDueTime, EndedReaped, EndedUnreaped,
                    UnwritableLog };
enum class Act { Auto, Window, Service, NextRun };

struct LifeCase {
  std::string name;
  Before before;
  std::string told;  // what --next-run and the window's first box say; empty: nothing
  int nextRunExit;   // --next-run's status before anything else acts
};
void PrintTo(const LifeCase& c, std::ostream* os) { *os << c.name; }

std::string oneSecondAfter(const std::string& text) {
  return vb::formatGeneral(dateOfSeconds(secondsOf(*Date::parse(text)) + 1));
}
std::string withoutBlanks(const std::string& text) {
  std::string out;
  for (const char ch : text)
    if (ch != ' ') out += ch;
  return out;
}
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const auto close = text.rfind(')');
  return close == std::string::npos || text.compare(close + 2, 1, "Z") == 0;
}

class ServiceLife : public Installed, public ::testing::WithParamInterface<std::tuple<LifeCase, Act>> {
 protected:
  void SetUp() override {
    Installed::SetUp();
    clock_ = tmp_.path() / "clock";
    setClock("2004-7-16 15:00:00");
    startAutomaticBackup(where_, dailyAtTwoSavedAt(*Date::parse("2004-7-16 15:00:00")), archive(),
                         *Date::parse("2004-7-16 15:00:00"));
    // What every program of the test is given, and the services it starts.
    runnerWords_ = where_.registryRoot.string() + "|" + dbName(0) + "|" + dbName(1) + "|-";
    bin_ = tmp_.path() / "bin";
    fs::create_directories(bin_);
    ::setenv("LUMORA_BACKUP_CLOCK", clock_.c_str(), 1);
    ::setenv("BACKUP_TOOL_RUNNER", runnerWords_.c_str(), 1);
    path_ = std::getenv("PATH");
    ::setenv("PATH", (bin_.string() + ":" + path_).c_str(), 1);
  }
  void TearDown() override {
    if (!socket_.empty()) tmux("kill-server");
    for (int i = 0; i < 3; ++i)
      if (const pid_t s = runningServiceOf(where_); s > 0 && s != standIn_) {
        ::kill(s, SIGTERM);
        waitFor([&] { return ended(s); });
      }
    for (const pid_t p : {service_, standIn_})
      if (p > 0) {
        ::kill(p, SIGKILL);
        int status = 0;
        ::waitpid(p, &status, 0);
      }
    ::unsetenv("LUMORA_BACKUP_CLOCK");
    ::unsetenv("BACKUP_TOOL_RUNNER");
    ::setenv("PATH", path_.c_str(), 1);
    Installed::TearDown();
  }
  fs::path archive() const { return tmp_.path() / "scheduled.tar.zst"; }
  void setClock(const std::string& text) {
    std::ofstream(clock_.string() + ".new") << text << "\n";
    fs::rename(clock_.string() + ".new", clock_);
  }
  // Waits for the event (two minutes at most, a safety net).
  static bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 12000; ++i) {
      if (done()) return true;
      ::usleep(10000);
    }
    return done();
  }
  std::string state() const { return readFile(stateFileOf(where_)); }
  std::string log() const { return readFile(logFileOf(where_)); }
  ToolRun tool(const std::vector<std::string>& flags) { return runTool("-", flags); }

  // `--service` of this build, killed by itself at `step`; up once it holds
  // the pid file, or once it ended.
  pid_t startService(const std::string& step) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(::open((tmp_.path() / "service.err").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600), 2);
      ::execl(BACKUP_TOOL_RUNNER_PATH, BACKUP_TOOL_RUNNER_PATH, where_.registryRoot.c_str(), dbName(0).c_str(),
              dbName(1).c_str(), step.c_str(), "--", "--service", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    waitFor([&] {
      siginfo_t info{};
      return runningServiceOf(where_) == pid ||
             (::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid);
    });
    return pid;
  }
  // A process of an earlier build's shape: QuellinBackUp --service (a
  // script of that name), its pid in the pid file, which it does not keep
  // open; `exits`: it has ended.
  pid_t earlierBuildsService(bool exits, const std::string& store = "") {
    const fs::path program = tmp_.path() / "earlier" / "QuellinBackUp";
    // It waits on its standard input, which never ends.
    writeFile(program, exits ? "#!/bin/sh\nexit 0\n" : "#!/bin/sh\nread never\n");
    fs::permissions(program, fs::perms::owner_all);
    int never[2];
    EXPECT_EQ(::pipe(never), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(never[0], 0);
      if (!store.empty()) ::setenv("LUMORA_REGISTRY_ROOT", store.c_str(), 1);
      ::execl(program.c_str(), "QuellinBackUp", "--service", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(never[0]);
    ::close(never[1]);
    writeFile(pidFileOf(where_), std::to_string(pid) + "\n");
    // Up once it runs the script under its name.
    waitFor([&] {
      std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
      std::string name;
      return (std::getline(comm, name) && name == "QuellinBackUp") || ended(pid);
    });
    return pid;
  }
  // A unit quellin-backup of this installation whose main process is `main`;
  // its stop ends that (waiting until it has ended) and its start starts
  // this build's service, as systemd would.
  void standInUnit(pid_t main) {
    const fs::path mainPid = tmp_.path() / "unit.main";
    writeFile(mainPid, std::to_string(main) + "\n");
    const std::string m = quoted(mainPid.string());
    writeFile(bin_ / "systemctl",
              "#!/bin/sh\necho \"$*\" >>" + quoted(calls().string()) +
                  "\ncase \"$1\" in\n  is-active) exit 0 ;;\n"
                  "  show) echo \"MainPID=$(cat " + m + ")\"; echo 'Environment=LUMORA_REGISTRY_ROOT=" +
                  where_.registryRoot.string() + "'; exit 0 ;;\n"
                  "  reload) kill -HUP \"$(cat " + m + ")\"; exit 0 ;;\n"
                  "  stop) p=$(cat " + m + "); kill \"$p\"; while kill -0 \"$p\" 2>/dev/null && "
                  "! grep -q '^State:.*Z' /proc/$p/status; do sleep 0.02; done; exit 0 ;;\n"
                  "  start) " + quoted(BACKUP_TOOL_RUNNER_PATH) +
                  " --service </dev/null >/dev/null 2>>" + quoted((tmp_.path() / "unit.err").string()) +
                  " & echo $! >" + m + "; exit 0 ;;\nesac\nexit 1\n");
    fs::permissions(bin_ / "systemctl", fs::perms::owner_all);
  }
  fs::path calls() const { return tmp_.path() / "systemctl.calls"; }

  void arrange(Before before) {
    switch (before) {
      case Before::EarlierBuild:
        standIn_ = earlierBuildsService(false);
        break;
      case Before::AnotherInstallationsEarlierBuild:
        // Its pid file copied here: it serves the other store.
        standIn_ = earlierBuildsService(false, (tmp_.path() / "other" / "registry").string());
        break;
      case Before::EarlierBuildsUnit:
        standIn_ = earlierBuildsService(false);
        standInUnit(standIn_);
        break;
      case Before::KilledMidRun: {
        service_ = startService("copied:" + dbName(0));
        ASSERT_EQ(runningServiceOf(where_), service_);
        setClock("2004-7-17 2:00:01");
        int status = 0;
        ASSERT_EQ(::waitpid(service_, &status, 0), service_);
        ASSERT_TRUE(WIFSIGNALED(status)) << readFile(tmp_.path() / "service.err");
        service_ = -1;
        ASSERT_THAT(state(), HasSubstr("running 2004-7-17 2:00:00\n"));
        break;
      }
      case Before::NoServiceAtTheDueTime:
        setClock("2004-7-17 5:00:00");
        break;
      case Before::EndedReaped:
      case Before::EndedUnreaped: {
        const pid_t gone = earlierBuildsService(true);
        siginfo_t info{};
        // Unreaped, it stays a zombie under its name until the test ends.
        ASSERT_EQ(::waitid(P_PID, gone, &info, WEXITED | (before == Before::EndedUnreaped ? WNOWAIT : 0)), 0);
        if (before == Before::EndedUnreaped) standIn_ = gone;
        break;
      }
      case Before::UnwritableLog:
        fs::remove(logFileOf(where_));
        fs::create_directories(logFileOf(where_) / "in its place");
        service_ = startService("-");
        ASSERT_EQ(runningServiceOf(where_), service_);
        setClock("2004-7-17 2:00:01");
        ASSERT_TRUE(waitFor([&] { return state().find("last 2004-7-17 2:00:00\nresult done\n") != std::string::npos; }))
            << state();
        break;
    }
  }

  // The window of the test's databases in tmux: its first screen, then
  // 自动备份, with what it says on the way; the screen of each box.
  std::string windowBox_;
  std::vector<std::string> windowBoxes_;
  void useTheWindow() {
    socket_ = "lumora-life-" + std::to_string(::getpid()) + "-" + std::to_string(id_);
    const std::string command = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color LUMORA_BACKUP_CLOCK=" +
                                quoted(clock_.string()) + " BACKUP_TOOL_RUNNER=" + quoted(std::as_const(runnerWords_)) +
                                " PATH=" + quoted(std::getenv("PATH")) + " " + quoted(BACKUP_TOOL_RUNNER_PATH);
    ASSERT_EQ(tmux("new-session -d -s w -x 80 -y 25 " + quoted(command)), 0);
    ASSERT_TRUE(waitFor([&] { return screen().find(std::string(kButtonAutoBackup)) != std::string::npos; }))
        << screen();
    const std::string first = settledScreen();
    if (first.find(std::string(kMessageTitle)) != std::string::npos) {
      windowBox_ = first;
      tmux("send-keys -t w Enter");
      ASSERT_TRUE(waitFor([&] { return screen().find(std::string(kMessageTitle)) == std::string::npos; }))
          << screen();
    }
    // From 每天[D] back past the browse button and the tabs to 关闭, then 自动备份.
    tmux("send-keys -t w M-d");
    for (int i = 0; i < 5; ++i) tmux("send-keys -t w BTab");
    tmux("send-keys -t w Enter");
    // Each box it says on the way, until it hides once the service serves.
    const auto gone = [&] { return tmux("has-session -t w") != 0; };
    for (int boxes = 0; boxes < 6; ++boxes) {
      ASSERT_TRUE(waitFor([&] { return gone() || screen().find(std::string(kMessageTitle)) != std::string::npos; }))
          << screen();
      const std::string shot = settledScreen();
      if (gone()) break;
      if (shot.find(std::string(kMessageTitle)) == std::string::npos) continue;
      windowBoxes_.push_back(shot);
      tmux("send-keys -t w Enter");
      ASSERT_TRUE(waitFor([&] { return gone() || screen() != shot; }));
    }
    ASSERT_TRUE(waitFor(gone)) << screen();
  }
  // The boxes' texts, one after another.
  std::string windowSaid() const {
    std::string all;
    for (const std::string& b : windowBoxes_) all += boxText(b) + "|";
    return all;
  }
  int tmux(const std::string& args) {
    return shell("tmux -u -f /dev/null -L " + socket_ + " " + args + " >/dev/null 2>&1");
  }
  std::string screen() {
    const fs::path shot = tmp_.path() / "screen";
    shell("tmux -u -f /dev/null -L " + socket_ + " capture-pane -p -t w >" + quoted(shot.string()) + " 2>/dev/null");
    return readFile(shot);
  }
  // The screen once two captures in a row agree: the window has drawn it all.
  std::string settledScreen() {
    std::string last = screen();
    for (int i = 0; i < 250; ++i) {
      ::usleep(20000);
      const std::string now = screen();
      if (now == last) return now;
      last = now;
    }
    return last;
  }
  // What the box says, its lines joined without blanks (the box breaks
  // lines at them).
  static std::string boxText(const std::string& shot) {
    std::string out;
    std::istringstream lines(shot);
    for (std::string line; std::getline(lines, line);) {
      const auto open = line.find("│  ", line.find("│") + 1);
      if (open == std::string::npos) continue;
      std::string inner = line.substr(open + std::string("│  ").size());
      const auto close = inner.find("│");
      inner = inner.substr(0, close);
      for (const char ch : inner)
        if (ch != ' ') out += ch;
    }
    return out;
  }

  fs::path clock_, bin_;
  std::string path_, runnerWords_, socket_;
  pid_t service_ = -1, standIn_ = -1;
};

TEST_P(ServiceLife, OneServiceOfThisBuildAndEveryDueRunTold) {
  const auto& [c, act] = GetParam();
  if (act == Act::Window && shell("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  arrange(c.before);
  if (HasFatalFailure()) return;
  const bool earlier = c.before == Before::EarlierBuild || c.before == Before::EarlierBuildsUnit;
  const bool missed = c.before == Before::KilledMidRun || c.before == Before::NoServiceAtTheDueTime;
  const bool unwritable = c.before == Before::UnwritableLog;
  const std::string stateBefore = state();
  const std::string replaced = c.before == Before::EarlierBuildsUnit && act != Act::Service
                                   ? "已用 systemctl stop 和 systemctl start 重新启动"
                                   : "运行的是本程序的早先版本，已结束它并启动了本版本的服务";

  switch (act) {
    case Act::Auto: {
      const ToolRun r = tool({"--auto", archive().string()});
      ASSERT_EQ(r.exit(), kExitDone) << r.err;
      if (earlier) {
        EXPECT_THAT(r.err, HasSubstr(replaced));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      } else {
        EXPECT_THAT(r.err, Not(HasSubstr("早先版本")));
      }
      break;
    }
    case Act::Window:
      useTheWindow();
      if (HasFatalFailure()) return;
      if (c.told.empty()) {
        EXPECT_EQ(windowBox_, "");
      } else {
        EXPECT_THAT(boxText(windowBox_), HasSubstr(withoutBlanks(c.told))) << windowBox_;
      }
      EXPECT_EQ(windowSaid().find(withoutBlanks(replaced)) != std::string::npos, earlier) << windowSaid();
      // The save computes the next run from the one opened: a run still
      // ahead is passed by, and the window says so.
      EXPECT_EQ(windowSaid().find("原定2004-7-172:00:00的那次不再运行") != std::string::npos, !missed && !unwritable)
          << windowSaid();
      break;
    case Act::Service: {
      const pid_t second = startService("-");
      if (unwritable) {
        // One runs already: the second is refused.
        int status = 0;
        ASSERT_EQ(::waitpid(second, &status, 0), second);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitFailed);
        EXPECT_THAT(readFile(tmp_.path() / "service.err"), HasSubstr("本安装的自动备份服务已在运行"));
        break;
      }
      ASSERT_EQ(runningServiceOf(where_), second) << readFile(tmp_.path() / "service.err");
      service_ = second;
      // What it tells at its start is said before it waits.
      ASSERT_TRUE(waitFor([&] {
        return readFile(tmp_.path() / "service.err")
                   .find(std::string(kServiceStarted) + "（进程 " + std::to_string(second) + "）") != std::string::npos;
      })) << readFile(tmp_.path() / "service.err");
      EXPECT_EQ(log().find("早先版本") != std::string::npos, earlier) << log();
      break;
    }
    case Act::NextRun: {
      const ToolRun r = tool({"--next-run"});
      EXPECT_EQ(r.exit(), c.nextRunExit) << r.err;
      // The 02:00 of the 17th is still to come, or it is past and the next is tried.
      EXPECT_EQ(r.out, missed || unwritable ? "2004-7-18 2:00:00\n" : "2004-7-17 2:00:00\n");
      if (c.told.empty()) {
        EXPECT_THAT(r.err, Not(HasSubstr("上次自动备份")));
      } else {
        EXPECT_THAT(r.err, HasSubstr(c.told));
      }
      // Told, not written: that is the next service start's.
      EXPECT_EQ(state(), stateBefore);
      break;
    }
  }

  // Which process runs the schedule now.
  if (act == Act::NextRun) {
    EXPECT_EQ(runningServiceOf(where_), earlier ? standIn_ : unwritable ? service_ : 0);
    return;
  }
  // A unit's restart starts this build's service of its own accord.
  ASSERT_TRUE(waitFor([&] {
    const pid_t s = runningServiceOf(where_);
    return s > 0 && s != standIn_;
  })) << readFile(tmp_.path() / "service.err");
  const pid_t serving = runningServiceOf(where_);
  std::error_code ec;
  EXPECT_TRUE(fs::equivalent("/proc/" + std::to_string(serving) + "/exe", BACKUP_TOOL_RUNNER_PATH, ec));
  if (unwritable) {
    EXPECT_EQ(serving, service_);  // this build's, read again
  }
  if (earlier) {
    ASSERT_TRUE(waitFor([&] { return ended(standIn_); }));
    int status = 0;
    ASSERT_EQ(::waitpid(standIn_, &status, 0), standIn_);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    standIn_ = -1;
  }
  if (c.before == Before::AnotherInstallationsEarlierBuild) {
    EXPECT_FALSE(ended(standIn_)) << "another installation's service was ended";
  }
  if (c.before == Before::EarlierBuildsUnit && act != Act::Service) {
    EXPECT_THAT(readFile(calls()), AllOf(HasSubstr("stop"), HasSubstr("start"), Not(HasSubstr("reload"))));
  }

  // What the state and the log keep of a run that did not happen; a service
  // that starts makes it up at once.
  if (missed) {
    EXPECT_THAT(log(), HasSubstr("自动备份（2004-7-17 2:00:00）没有完成，没有写出新的备份文件：" + c.told));
    // A service that starts makes it up (--auto keeps the state for it);
    // the window's new schedule starts afresh and keeps it told.
    if (act != Act::Window) {
      EXPECT_TRUE(waitFor([&] { return state().find("last 2004-7-17 2:00:00\nresult done\n") != std::string::npos; }))
          << state();
    } else {
      EXPECT_THAT(state(), HasSubstr("last 2004-7-17 2:00:00\nresult failed\nreason " + c.told + "\n"));
      const ToolRun next = tool({"--next-run"});
      EXPECT_EQ(next.exit(), kExitFailed) << next.err;
      EXPECT_THAT(next.err, HasSubstr("上次自动备份（2004-7-17 2:00:00）没有完成"));
      EXPECT_THAT(next.err, HasSubstr(c.told));
    }
    EXPECT_THAT(state(), Not(HasSubstr("running")));
  }

  // The next due run, by the service that serves now, completes; a missed
  // run is told no longer, the log keeps it.
  const ToolRun next = tool({"--next-run"});
  const std::string due = next.out.substr(0, next.out.find('\n'));
  ASSERT_TRUE(Date::parse(due)) << next.out << next.err;
  fs::remove(archive());
  setClock(oneSecondAfter(due));
  ASSERT_TRUE(waitFor([&] { return state().find("last " + due + "\nresult done\n") != std::string::npos; }))
      << state() << readFile(tmp_.path() / "service.err");
  EXPECT_TRUE(fs::exists(archive()));
  const ToolRun after = tool({"--next-run"});
  EXPECT_EQ(after.exit(), kExitDone) << after.err;
  if (unwritable) {
    EXPECT_THAT(state(), HasSubstr("unlogged 无法写入日志 " + logFileOf(where_).string()));
    EXPECT_THAT(after.err, HasSubstr("已完成，但它的经过没有写入日志"));
  } else {
    EXPECT_THAT(after.err, Not(HasSubstr("上次自动备份")));
    if (missed) {
      EXPECT_THAT(log(), HasSubstr(c.told));
    }
  }
}

std::string lifeCaseName(const ::testing::TestParamInfo<std::tuple<LifeCase, Act>>& info) {
  static const char* const kActs[] = {"Auto", "Window", "Service", "NextRun"};
  return std::get<0>(info.param).name + "_" + kActs[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Service, ServiceLife,
    ::testing::Combine(
        ::testing::Values(LifeCase{"AnEarlierBuildsService", Before::EarlierBuild, "是本程序的早先版本", kExitFailed},
                          LifeCase{"AnotherInstallationsEarlierBuild", Before::AnotherInstallationsEarlierBuild, "",
                                   kExitDone},
                          LifeCase{"AnEarlierBuildsUnit", Before::EarlierBuildsUnit, "是本程序的早先版本", kExitFailed},
                          LifeCase{"KilledMidRun", Before::KilledMidRun, std::string(kRunCut), kExitFailed},
                          LifeCase{"NoServiceAtTheDueTime", Before::NoServiceAtTheDueTime,
                                   std::string(kNoServiceThen), kExitFailed},
                          LifeCase{"AnEndedServiceReaped", Before::EndedReaped, "", kExitDone},
                          LifeCase{"AnEndedServiceUnreaped", Before::EndedUnreaped, "", kExitDone},
                          LifeCase{"AnUnwritableLog", Before::UnwritableLog, "已完成，但它的经过没有写入日志",
                                   kExitDone}),
        ::testing::Values(Act::Auto, Act::Window, Act::Service, Act::NextRun)),
    lifeCaseName);

// A failed due run, then a backup by hand that completes: the telling ends
// (the log keeps it); a backup whose log cannot be written says so on
// standard error and keeps its own status.
TEST_F(Installed, ABackupByHandEndsTheTellingAndSaysALostLog) {
  const fs::path clock = tmp_.path() / "clock";
  writeFile(clock, "2004-7-17 5:00:00\n");
  ::setenv("LUMORA_BACKUP_CLOCK", clock.c_str(), 1);
  const fs::path archive = tmp_.path() / "by-hand.tar.zst";
  startAutomaticBackup(where_, dailyAtTwoSavedAt(*Date::parse("2004-7-16 15:00:00")), archive,
                       *Date::parse("2004-7-16 15:00:00"));
  // Told as a failed run: no service ran at 02:00.
  ToolRun next = runTool("-", {"--next-run"});
  EXPECT_EQ(next.exit(), kExitFailed);
  EXPECT_THAT(next.err, HasSubstr(std::string(kNoServiceThen)));

  fs::create_directories(logFileOf(where_) / "in its place");
  const ToolRun hand = runTool("-", {"--backup", archive.string()});
  EXPECT_EQ(hand.exit(), kExitDone) << hand.err;
  EXPECT_THAT(hand.err, HasSubstr("无法写入日志 " + logFileOf(where_).string()));
  EXPECT_THAT(hand.out, HasSubstr(std::string(kBackupDone)));
  next = runTool("-", {"--next-run"});
  EXPECT_EQ(next.exit(), kExitDone) << next.err;
  EXPECT_EQ(next.out, "2004-7-18 2:00:00\n");
  EXPECT_THAT(next.err, Not(HasSubstr("上次自动备份")));
  ::unsetenv("LUMORA_BACKUP_CLOCK");
}

}  // namespace
}  // namespace lumora::backup::testing_backup
