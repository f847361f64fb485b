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
#include "tests/backup/service_fixture.h"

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

class ServiceLife : public ServiceFixture, public ::testing::WithParamInterface<std::tuple<LifeCase, Act>> {
 protected:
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
        standInUnit(standIn_, BACKUP_TOOL_RUNNER_PATH, false);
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

  // The window: its first box, then 自动备份, with each box it says.
  void useTheWindow() {
    openTheWindow();
    if (HasFatalFailure()) return;
    pressAutoBackup();
    collectBoxes(true);
  }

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
      expectFirstBox(c.told);
      EXPECT_EQ(windowSaid().find(boxSays(replaced)) != std::string::npos, earlier) << windowSaid();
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
    // A service that starts makes it up, whether --auto or the window's
    // new schedule started it.
    EXPECT_TRUE(waitFor([&] { return state().find("last 2004-7-17 2:00:00\nresult done\n") != std::string::npos; }))
        << state();
    EXPECT_THAT(state(), Not(HasSubstr("running")));
  }

  // The next due run, by the service that serves now, completes; a missed
  // run is told no longer, the log keeps it.
  const ToolRun after = nextDueRunMade();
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
                          // None serves this installation: told at once.
                          LifeCase{"AnotherInstallationsEarlierBuild", Before::AnotherInstallationsEarlierBuild,
                                   std::string(kNotServing), kExitFailed},
                          LifeCase{"AnEarlierBuildsUnit", Before::EarlierBuildsUnit, "是本程序的早先版本", kExitFailed},
                          LifeCase{"KilledMidRun", Before::KilledMidRun, std::string(kRunCut), kExitFailed},
                          LifeCase{"NoServiceAtTheDueTime", Before::NoServiceAtTheDueTime,
                                   std::string(kNoServiceThen), kExitFailed},
                          LifeCase{"AnEndedServiceReaped", Before::EndedReaped, std::string(kNotServing), kExitFailed},
                          LifeCase{"AnEndedServiceUnreaped", Before::EndedUnreaped, std::string(kNotServing),
                                   kExitFailed},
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
  // The failed run is told no longer; that no service runs still is.
  next = runTool("-", {"--next-run"});
  EXPECT_EQ(next.exit(), kExitFailed) << next.err;
  EXPECT_EQ(next.out, "2004-7-18 2:00:00\n");
  EXPECT_THAT(next.err, Not(HasSubstr("上次自动备份")));
  EXPECT_THAT(next.err, HasSubstr(std::string(kNotServing)));
  ::unsetenv("LUMORA_BACKUP_CLOCK");
}

// 自动备份 of a schedule whose save passes the saved next run by asks
// before it saves: 取消 saves nothing (the schedule, the state and the
// archive as they were, no service), 确定 saves and serves.
TEST_F(ServiceFixture, TheWindowAsksBeforeItsSavePassesTheSavedRunBy) {
  if (shell("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const std::string schedule = readFile(where_.scheduleFile()), stateBefore = state();
  const std::string asked = "原定2004-7-172:00:00的那次不再运行";
  for (const bool saves : {false, true}) {
    SCOPED_TRACE(saves ? "确定" : "取消");
    openTheWindow();
    if (HasFatalFailure()) return;
    pressAutoBackup();
    ASSERT_TRUE(waitFor([&] { return withoutBlanks(boxText(screen())).find(asked) != std::string::npos; }))
        << screen();
    const std::string box = settledScreen();
    if (saves) {
      collectBoxes(true);
      if (HasFatalFailure()) return;
      EXPECT_NE(readFile(where_.scheduleFile()), schedule);
      EXPECT_GT(runningServiceOf(where_), 0);
    } else {
      // Esc is 取消: the window stays, nothing saved.
      tmux("send-keys -t w Escape");
      ASSERT_TRUE(waitFor([&] { return screen() != box; }));
      EXPECT_EQ(readFile(where_.scheduleFile()), schedule);
      EXPECT_EQ(state(), stateBefore);
      EXPECT_EQ(runningServiceOf(where_), 0);
      tmux("send-keys -t w Escape");
      ASSERT_TRUE(waitFor([&] { return tmux("has-session -t w") != 0; })) << screen();
    }
  }
}

}  // namespace
}  // namespace lumora::backup::testing_backup
