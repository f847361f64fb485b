// What the schedule's state says of the service that serves it, through the
// real service on the engine under test. Each way a service comes to serve,
// or fails to (started by --auto, by the window, by a unit of this build,
// of the checkout rebuilt in place, of the previous build; the previous
// build in a run longer than the wait; killed, stopped in a run or while
// waiting; a zombie; none; a state it cannot write), met by --next-run, the
// window (its first box, then 自动备份 with the schedule unchanged), a
// backup by hand and --auto twice: the words and statuses, the state and
// the log, what serves afterwards, the saved next run before and after, and
// the next due run made by this build's service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/syscall.h>

#include <thread>
#include <tuple>

#include "backup/cli.h"
#include "tests/backup/service_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using config::testing_config::quoted;
using config::testing_config::shell;

enum class Situation {
  ByAuto,
  ByWindow,
  UnitOfThisBuild,
  UnitRebuiltInPlace,
  UnitOfThePreviousBuild,
  PreviousBuildInALongRun,
  KilledMidRun,
  StoppedMidRun,
  StoppedWaiting,
  Zombie,
  None,
  UnwritableState,
};
enum class Act { NextRun, Window, ByHand, AutoTwice };

struct AccountCase {
  std::string name;
  Situation situation;
  std::string told;     // what --next-run and the window's first box say ("": nothing)
  int nextRunExit;
  std::string nextRun;  // the due time --next-run prints
  std::string held;     // why a backup by hand is refused ("": it completes)
  bool handEnds;        // a completed backup by hand ends the telling
  std::string replaced; // what --auto and 自动备份 say of the service they replace
  std::string problem;  // why, afterwards, this build's service does not serve
  std::string missed;   // the reason the log and the state give the run they record as missed
  std::string madeUp;   // the last run once --auto's service made up what was missed ("": nothing to make up)
  bool windowMoves;     // 自动备份 passes the saved next run by (it lies ahead)
};
void PrintTo(const AccountCase& c, std::ostream* os) { *os << c.name; }

const std::string kNotRunning = "本安装的自动备份服务现在没有运行，到期时不会备份。要启动它，请运行：QuellinBackUp --auto";

class ServiceAccounts : public WithThePreviousBuild, public ::testing::WithParamInterface<std::tuple<AccountCase, Act>> {
 protected:
  // This build's service, up with its account written.
  pid_t accountedService(const std::string& step) {
    const pid_t pid = startService(step);
    EXPECT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.pid == pid; })) << state();
    return pid;
  }

  void arrange(const AccountCase& c) {
    switch (c.situation) {
      case Situation::ByAuto: {
        const ToolRun r = tool({"--auto"});
        ASSERT_EQ(r.exit(), kExitDone) << r.err;
        break;
      }
      case Situation::ByWindow:
        openTheWindow();
        if (HasFatalFailure()) return;
        pressAutoBackup();
        collectBoxes(true);
        windowBoxes_.clear();
        break;
      case Situation::UnitOfThisBuild:
        standInUnit(0, BACKUP_TOOL_RUNNER_PATH, true);
        startTheUnit(true);
        break;
      case Situation::UnitRebuiltInPlace:
      case Situation::UnitOfThePreviousBuild:
        build(EARLIER_SERVICE_PATH, checkoutProgram());
        standInUnit(0, checkoutProgram(), true);
        startTheUnit(false);
        if (c.situation == Situation::UnitRebuiltInPlace) build(BACKUP_TOOL_RUNNER_PATH, checkoutProgram());
        break;
      case Situation::PreviousBuildInALongRun:
        setClock("2004-7-17 2:00:30");
        standIn_ = previousBuild("2004-7-17 2:00:00");
        break;
      case Situation::KilledMidRun:
      case Situation::Zombie: {
        service_ = accountedService("copied:" + dbName(0));
        setClock("2004-7-17 2:00:01");
        siginfo_t info{};
        // A zombie stays one, unreaped, until the test ends.
        ASSERT_EQ(::waitid(P_PID, service_, &info, WEXITED | (c.situation == Situation::Zombie ? WNOWAIT : 0)), 0);
        ASSERT_EQ(info.si_code, CLD_KILLED);
        if (c.situation == Situation::KilledMidRun) service_ = -1;
        break;
      }
      case Situation::StoppedMidRun:
        service_ = accountedService("stop:copied:" + dbName(0));
        setClock("2004-7-17 2:00:01");
        ASSERT_TRUE(stopped(service_));
        setClock("2004-7-17 2:11:00");
        break;
      case Situation::StoppedWaiting:
        service_ = accountedService("stop:waiting");
        ASSERT_TRUE(stopped(service_));
        setClock("2004-7-19 3:00:00");
        break;
      case Situation::None:
        setClock("2004-7-17 5:00:00");
        break;
      case Situation::UnwritableState:
        service_ = accountedService("-");
        // Nothing can take the place of the state's temporary file.
        writeFile(fs::path(stateFileOf(where_).string() + ".tmp") / "blocked", "");
        setClock("2004-7-16 15:11:00");
        ASSERT_TRUE(waitFor([&] { return log().find("无法写入状态文件") != std::string::npos; })) << log();
        break;
    }
  }
  // What the act says of a service it replaced, or why this build's does
  // not serve, on the way; the previous build in a long run is killed once
  // the clock passed the wait.
  void helpThroughTheWait(const AccountCase& c, const std::function<void()>& act) {
    if (c.situation != Situation::PreviousBuildInALongRun) return act();
    std::thread past([&] {
      if (waitFor([&] { return fs::exists(termed()); })) setClock("2004-7-17 2:01:31");
    });
    act();
    past.join();
  }
  std::string savedNext() const {
    const XmlElement saved = LoadXmlFile(where_.scheduleFile());
    return GetXmlAttribute(&saved, "NextActionDateTime", "");
  }
  // This build's service serves, by its account at the test's clock.
  bool thisBuildServes() const {
    std::ifstream in(clock_);
    std::string now;
    std::getline(in, now);
    return judgeServing(where_, loadState(stateFileOf(where_)), *Date::parse(now), buildIdOf(BACKUP_TOOL_RUNNER_PATH))
        .serves();
  }
};

TEST_P(ServiceAccounts, TheStateSaysWhetherThisBuildsServiceServes) {
  const auto& [c, act] = GetParam();
  if ((act == Act::Window || c.situation == Situation::ByWindow) && shell("command -v tmux >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux is not installed";
  arrange(c);
  if (HasFatalFailure()) return;
  const std::string stateBefore = state(), nextBefore = savedNext();
  const bool unwritable = c.situation == Situation::UnwritableState;

  switch (act) {
    case Act::NextRun: {
      const ToolRun r = tool({"--next-run"});
      EXPECT_EQ(r.exit(), c.nextRunExit) << r.err;
      EXPECT_EQ(r.out, c.nextRun + "\n");
      if (c.told.empty()) {
        EXPECT_EQ(r.err, "");
      } else {
        EXPECT_THAT(r.err, HasSubstr(printed(c.told)));
      }
      // A hang is told as one; a state it cannot write is not.
      EXPECT_EQ(r.err.find("停住或挂起了") != std::string::npos,
                c.situation == Situation::StoppedWaiting || c.situation == Situation::StoppedMidRun)
          << r.err;
      // Told, not written.
      EXPECT_EQ(state(), stateBefore);
      break;
    }
    case Act::Window:
      openTheWindow();
      if (HasFatalFailure()) return;
      expectFirstBox(printed(c.told));
      helpThroughTheWait(c, [&] {
        pressAutoBackup();
        collectBoxes(c.problem.empty() && !unwritable);
      });
      if (HasFatalFailure()) return;
      EXPECT_EQ(windowSaid().find(boxSays(c.replaced.empty() ? "已结束它" : c.replaced)) != std::string::npos,
                !c.replaced.empty())
          << windowSaid();
      if (!c.problem.empty()) EXPECT_THAT(windowSaid(), HasSubstr(boxSays(c.problem)));
      // The window's rule: the next run is computed from the one opened, and
      // the window says when that passes a run by, before it saves.
      EXPECT_EQ(windowSaid().find("的那次不再运行") != std::string::npos, c.windowMoves)
          << windowSaid();
      if (unwritable) {
        // Nothing saved that its state does not start.
        EXPECT_THAT(windowSaid(), HasSubstr("无法写入状态文件"));
        EXPECT_EQ(savedNext(), nextBefore);
      } else if (c.windowMoves) {
        EXPECT_EQ(savedNext(), vb::formatGeneral(dateOfSeconds(secondsOf(*Date::parse(nextBefore)) + 86400)));
      }
      break;
    case Act::ByHand: {
      const ToolRun r = tool({"--backup", (tmp_.path() / "by-hand.tar.zst").string()});
      if (!c.held.empty()) {
        EXPECT_EQ(r.exit(), kExitFailed) << r.out;
        EXPECT_THAT(r.err, HasSubstr(std::string(kBusy)));
        EXPECT_THAT(r.err, HasSubstr(printed(c.held)));
        break;
      }
      EXPECT_EQ(r.exit(), kExitDone) << r.err;
      EXPECT_THAT(r.out, HasSubstr(std::string(kBackupDone)));
      const ToolRun after = tool({"--next-run"});
      // A backup by hand ends the telling of a failed run, never of a
      // service that is not there.
      const bool noService = c.situation == Situation::KilledMidRun || c.situation == Situation::Zombie ||
                             c.situation == Situation::None;
      EXPECT_EQ(after.exit(), c.handEnds && !noService ? kExitDone : c.nextRunExit) << after.err;
      if (noService) EXPECT_THAT(after.err, HasSubstr(printed(kNotRunning)));
      EXPECT_EQ(log().find("的问题不再提示") != std::string::npos, c.handEnds && !c.told.empty()) << log();
      EXPECT_EQ(savedNext(), nextBefore);
      break;
    }
    case Act::AutoTwice: {
      ToolRun first;
      helpThroughTheWait(c, [&] { first = tool({"--auto"}); });
      const ToolRun second = tool({"--auto"});
      const bool serves = c.problem.empty() && !unwritable;
      EXPECT_EQ(first.exit(), serves ? kExitDone : kExitFailed) << first.err;
      if (c.replaced.empty()) {
        EXPECT_THAT(first.err, Not(HasSubstr("已结束它")));
      } else {
        EXPECT_THAT(first.err, HasSubstr(c.replaced));
      }
      if (!c.problem.empty()) EXPECT_THAT(first.err, HasSubstr(c.problem));
      if (unwritable) EXPECT_THAT(first.err, HasSubstr("无法写入状态文件"));
      // Once this build's serves, a second --auto only makes it read the schedule again.
      EXPECT_EQ(second.exit(), first.exit()) << second.err;
      if (serves) {
        EXPECT_EQ(second.err, "");
        EXPECT_EQ(second.out, first.out);
      }
      // The next run kept as saved.
      EXPECT_EQ(savedNext(), nextBefore);
      break;
    }
  }

  // What serves now: this build's once --auto or 自动备份 replaced what was
  // there, else what was there.
  const bool replaces = act == Act::Window || act == Act::AutoTwice;
  const bool servedBefore = c.situation == Situation::ByAuto || c.situation == Situation::ByWindow ||
                            c.situation == Situation::UnitOfThisBuild;
  if (!unwritable) {
    EXPECT_EQ(thisBuildServes(), replaces ? c.problem.empty() : servedBefore) << state();
  }
  // What the state and the log keep of a run that did not happen.
  if (!c.missed.empty() && (replaces || (act == Act::ByHand && c.handEnds)))
    EXPECT_THAT(log(), HasSubstr("没有完成，没有写出新的备份文件：" + c.missed));
  // A run cut by the act that had to kill its service says which act, and why.
  if (c.situation == Situation::PreviousBuildInALongRun && replaces)
    EXPECT_THAT(log(), HasSubstr("在这次备份结束前被 " +
                                 std::string(act == Act::Window ? "“自动备份”" : "QuellinBackUp --auto") +
                                 " 结束了：它运行的是本程序的早先版本，一分钟内没有按请求结束"));
  if (!c.madeUp.empty() && act == Act::AutoTwice) {
    EXPECT_TRUE(waitFor([&] { return state().find("last " + c.madeUp + "\nresult done\n") != std::string::npos; }))
        << state() << log();
    EXPECT_THAT(state(), Not(HasSubstr("\nrunning ")));
  }
  if (!thisBuildServes() && !unwritable) return;

  // The next due run, by this build's service, completes.
  if (unwritable) fs::remove_all(fs::path(stateFileOf(where_).string() + ".tmp"));
  const ToolRun after = nextDueRunMade();
  EXPECT_EQ(after.exit(), kExitDone) << after.err;
  EXPECT_EQ(after.err, "");
}

std::string accountCaseName(const ::testing::TestParamInfo<std::tuple<AccountCase, Act>>& info) {
  static const char* const kActs[] = {"NextRun", "Window", "ByHand", "AutoTwice"};
  return std::get<0>(info.param).name + "_" + kActs[static_cast<int>(std::get<1>(info.param))];
}

const std::string kEarlier = "是本程序的早先版本";
const std::string kReplacedDetached = "运行的是本程序的早先版本，已结束它并启动了本版本的服务";
const std::string kReplacedUnit = "已用 systemctl stop 和 systemctl start 重新启动";
const std::string kReplacedHung = "停住或挂起了，已结束它并启动了新的服务";

INSTANTIATE_TEST_SUITE_P(
    Service, ServiceAccounts,
    ::testing::Combine(
        ::testing::Values(
            AccountCase{"StartedByAuto", Situation::ByAuto, "", kExitDone, "2004-7-17 2:00:00", "", true, "", "", "",
                        "", true},
            // Its own 自动备份 passed the 17th's run by, and said so.
            AccountCase{"StartedByTheWindow", Situation::ByWindow, "", kExitDone, "2004-7-18 2:00:00", "", true, "",
                        "", "", "", true},
            AccountCase{"AUnitOfThisBuild", Situation::UnitOfThisBuild, "", kExitDone, "2004-7-17 2:00:00", "", true,
                        "", "", "", "", true},
            AccountCase{"AUnitOfTheCheckoutRebuiltInPlace", Situation::UnitRebuiltInPlace, kEarlier, kExitFailed,
                        "2004-7-17 2:00:00", "", false, kReplacedUnit, "", "", "", true},
            // Its ExecStart is the step first: a restart would run that program again.
            AccountCase{"AUnitOfThePreviousBuild", Situation::UnitOfThePreviousBuild,
                        kEarlier + "：它不在状态中说明自己在做什么，无法知道它是否在按调度备份。quellin-backup 服务的 "
                                   "ExecStart 运行的是",
                        kExitFailed, "2004-7-17 2:00:00", "", false, "", "重新启动它也仍是那个程序", "", "", true},
            AccountCase{"ThePreviousBuildInARunLongerThanTheWait", Situation::PreviousBuildInALongRun, kEarlier,
                        kExitFailed, "2004-7-18 2:00:00", "在备份或还原本安装：请等它结束后再试", false,
                        kReplacedDetached, "", "自动备份服务（进程 ", "2004-7-17 2:00:00", false},
            AccountCase{"KilledMidRun", Situation::KilledMidRun, std::string(kRunCut), kExitFailed,
                        "2004-7-18 2:00:00", "", true, "", "", std::string(kRunCut), "2004-7-17 2:00:00", false},
            // Continued by --auto, it ends the run it was in, then itself.
            AccountCase{"StoppedMidRun", Situation::StoppedMidRun, "起没有任何进展（超过 10 分钟）", kExitFailed,
                        "2004-7-18 2:00:00", "它停住或挂起了：请先替换这个服务，再备份；要替换它，请运行：QuellinBackUp --auto", false,
                        kReplacedHung, "", "", "2004-7-17 2:00:00", false},
            AccountCase{"StoppedWhileWaiting", Situation::StoppedWaiting,
                        "没有再更新它的状态（超过 10 分钟）：它停住或挂起了，到期时不会备份；到期的自动备份（2004-7-17 2:00:00）没有运行",
                        kExitFailed, "2004-7-20 2:00:00", "", false, kReplacedHung, "", std::string(kServiceStoppedThen),
                        "2004-7-19 2:00:00", false},
            AccountCase{"AZombie", Situation::Zombie, std::string(kRunCut), kExitFailed, "2004-7-18 2:00:00", "", true,
                        "", "", std::string(kRunCut), "2004-7-17 2:00:00", false},
            AccountCase{"None", Situation::None, std::string(kNoServiceThen) + "\n" + kNotRunning, kExitFailed,
                        "2004-7-18 2:00:00", "", true, "", "", std::string(kNoServiceThen), "2004-7-17 2:00:00", false},
            AccountCase{"AStateItCannotWrite", Situation::UnwritableState, "无法写入状态文件", kExitFailed,
                        "2004-7-17 2:00:00", "", false, "", "", "", "", true}),
        ::testing::Values(Act::NextRun, Act::Window, Act::ByHand, Act::AutoTwice)),
    accountCaseName);

// `--service` beside the previous build's service, which locks its pid
// file: that one is ended first, its end said in the log, and this build's
// serves.
TEST_F(WithThePreviousBuild, ThisBuildsServiceEndsThePreviousOneFirst) {
  standIn_ = previousBuild("");
  service_ = startService("-");
  ASSERT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.pid == service_; }))
      << readFile(tmp_.path() / "service.err");
  EXPECT_TRUE(fs::exists(termed()));
  int status = 0;
  ASSERT_EQ(::waitpid(standIn_, &status, 0), standIn_);
  standIn_ = -1;
  EXPECT_EQ(runningServiceOf(where_), service_);
  EXPECT_THAT(log(), HasSubstr(kReplacedDetached));
  const ToolRun next = tool({"--next-run"});
  EXPECT_EQ(next.exit(), kExitDone) << next.err;
  EXPECT_EQ(next.out, "2004-7-17 2:00:00\n");
}

// A service stopped while it waits, continued two days later: the runs due
// meanwhile are told in the log, one is made at once, and the next is the
// schedule's.
TEST_F(ServiceFixture, AServiceContinuedAfterAStopTellsTheRunsItMissed) {
  service_ = startService("stop:waiting");
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, service_, &info, WSTOPPED | WNOWAIT), 0);
  setClock("2004-7-19 3:00:00");
  ::kill(service_, SIGCONT);
  ASSERT_TRUE(waitFor([&] { return state().find("last 2004-7-19 2:00:00\nresult done\n") != std::string::npos; }))
      << state() << log();
  EXPECT_THAT(log(), HasSubstr("自动备份（2004-7-17 2:00:00）没有按时运行：那时本安装的自动备份服务停住、挂起或系统休眠了"
                               "（它上次更新状态在 2004-7-16 15:00:00）；其间到期的自动备份（至 2004-7-19 2:00:00）"
                               "不再一一补做；现在补做一次。"));
  const ToolRun next = tool({"--next-run"});
  EXPECT_EQ(next.exit(), kExitDone) << next.err;
  EXPECT_EQ(next.out, "2004-7-20 2:00:00\n");
}

}  // namespace
}  // namespace lumora::backup::testing_backup
