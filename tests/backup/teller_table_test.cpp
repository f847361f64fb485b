// What a teller's status means, through the real service and tools on the
// engine under test, driven by the test's clock (its wall and steady parts):
// a service of each kind with a steady clock and a regular state; each clock
// step and each state that is no state, with this build's service serving
// and with none. In each cell either --next-run answers 0 with the
// schedule's earliest due time not yet made and, the clock moved there, this
// build's service makes that run; or it answers 1 with a line and a step,
// and the step followed (--auto, after removing what the line names) ends
// in 0 with the run made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <tuple>

#include "backup/cli.h"
#include "tests/backup/service_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

enum class Service {
  Serving,
  Starting,
  Never,
  Ended,
  UnitFailed,
  UnitProgramMissing,
  DetachedAfterUnitFailed,
  HungMidRun,
  CannotBeEnded,  // hung, and held by the system: the tool's hook at its ending step stands for that
  StoppedWaiting,
  // Stopped half a minute before its due time, then both clocks past it:
  // by less than the service's longest wait, or by more.
  StoppedWithinItsGrace,
  StoppedPastItsGrace,
  Zombie,
  AnotherBuild,
  ArchiveFolderGone,
};
enum class Clock { Steady, DayAheadThenRight, ThreeDaysAheadThenRight, YearAheadThenRight, AheadWhileWaiting,
                   DayBackOverAWait, FiveHoursBackOverAHang };
enum class State { Regular, Directory, Fifo, PidFileFifo, LockFifo, LinkToDevice, LinkToAnothersState, PastTheBound,
                   Zeros, RandomBytes };

struct Cell {
  std::string name;
  Service service;
  Clock clock;
  State state;
  std::string told;  // what --next-run says before its step; empty: it answers 0
  std::string due;   // the due time a 0 names, from the schedule alone
};
void PrintTo(const Cell& c, std::ostream* os) { *os << c.name; }
// What follows the teller: --auto, or the window, its first box and 自动备份.
enum class Act { Auto, Window };

constexpr long long kDay = 86400;
const std::string kStart = "2004-7-16 15:00:00";

// The schedule's first 02:00 at or after the time: what a daily 02:00 names.
std::string firstTwoOClockFrom(const std::string& text) {
  const long long at = secondsOf(*Date::parse(text));
  Date day = dateOfSeconds(at);
  day.hour = 2;
  day.minute = 0;
  day.second = 0;
  long long due = secondsOf(day);
  if (due < at) due += kDay;
  return vb::formatGeneral(dateOfSeconds(due));
}
std::string plus(const std::string& text, long long seconds) {
  return vb::formatGeneral(dateOfSeconds(secondsOf(*Date::parse(text)) + seconds));
}

class TellerTable : public WithThePreviousBuild, public ::testing::WithParamInterface<std::tuple<Cell, Act>> {
 protected:
  void SetUp() override {
    WithThePreviousBuild::SetUp();
    setSteady(1000);
  }

  pid_t accountedService(const std::string& step) {
    const pid_t pid = startService(step);
    EXPECT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.pid == pid; })) << state();
    return pid;
  }
  // A unit of this installation that does not run and whose start fails,
  // running `program`.
  void failedUnit(const fs::path& program) {
    writeFile(bin_ / "systemctl", "#!/bin/sh\necho \"$*\" >>" + config::testing_config::quoted(calls().string()) +
                                      "\ncase \"$1\" in\n  is-active) exit 3 ;;\n"
                                      "  show) echo MainPID=0; echo 'Environment=LUMORA_REGISTRY_ROOT=" +
                                      where_.registryRoot.string() + "'; echo 'ExecStart={ path=" + program.string() +
                                      " ; argv[]=" + program.string() +
                                      " --service ; }'; exit 0 ;;\n  start) exit 1 ;;\nesac\nexit 1\n");
    fs::permissions(bin_ / "systemctl", fs::perms::owner_all);
  }
  // No unit at all: what a mended or removed unit leaves for this test.
  void noUnit() {
    writeFile(bin_ / "systemctl", "#!/bin/sh\nexit 4\n");
    fs::permissions(bin_ / "systemctl", fs::perms::owner_all);
  }
  fs::path lockFile() const { return stateFileOf(where_).string() + ".lock"; }
  void closeTheWindow() {
    tmux("send-keys -t w Escape");
    ASSERT_TRUE(waitFor([&] { return tmux("has-session -t w") != 0; })) << screen();
  }

  void arrangeService(const Cell& c) {
    const Service s = c.service;
    switch (s) {
      case Service::Serving:
      case Service::ArchiveFolderGone:
        ASSERT_EQ(tool({"--auto"}).exit(), kExitDone);
        if (s == Service::ArchiveFolderGone) {
          const fs::path moved = tmp_.path() / "moved" / "a.tar.zst";
          fs::create_directories(moved.parent_path());
          ASSERT_EQ(tool({"--auto", moved.string()}).exit(), kExitDone);
          fs::remove_all(moved.parent_path());
        }
        break;
      case Service::Starting:
        // Between taking the pid file and writing its account.
        service_ = accountedService("stop:waiting");
        ASSERT_TRUE(waitFor([&] { return stopped(service_); }));
        updateState(where_, [](SchedulerState& st) { st.account = ServiceAccount{}; });
        break;
      case Service::Never:
        break;
      case Service::Ended: {
        service_ = accountedService("-");
        ::kill(service_, SIGTERM);
        int status = 0;
        ASSERT_EQ(::waitpid(service_, &status, 0), service_);
        service_ = -1;
        break;
      }
      case Service::UnitFailed:
        failedUnit(BACKUP_TOOL_RUNNER_PATH);
        break;
      case Service::UnitProgramMissing:
        failedUnit(tmp_.path() / "gone" / "QuellinBackUp");
        break;
      case Service::DetachedAfterUnitFailed: {
        failedUnit(BACKUP_TOOL_RUNNER_PATH);
        const ToolRun r = tool({"--auto"});
        ASSERT_EQ(r.exit(), kExitFailed) << r.err;
        ASSERT_THAT(r.err, HasSubstr("已改为启动一个独立的自动备份服务"));
        break;
      }
      case Service::HungMidRun:
      case Service::CannotBeEnded:
        service_ = accountedService("stop:copied:" + dbName(0));
        setClock("2004-7-17 2:00:01");
        ASSERT_TRUE(waitFor([&] { return stopped(service_); }));
        passSeconds(11 * 60);
        break;
      case Service::StoppedWaiting:
        service_ = accountedService("stop:waiting");
        ASSERT_TRUE(waitFor([&] { return stopped(service_); }));
        // Stopped for 11 minutes; only the wall clock moves when it is
        // set ahead over the wait.
        if (c.clock != Clock::AheadWhileWaiting) passSeconds(11 * 60);
        break;
      case Service::StoppedWithinItsGrace:
      case Service::StoppedPastItsGrace: {
        service_ = accountedService("-");
        passSeconds(secondsBetween(*Date::parse(kStart), *Date::parse("2004-7-17 1:59:30")));
        // Once it has said it waits at that time.
        ASSERT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.seen == Date::parse("2004-7-17 1:59:30"); }))
            << state();
        ::kill(service_, SIGSTOP);
        ASSERT_TRUE(waitFor([&] { return stopped(service_); }));
        passSeconds(s == Service::StoppedWithinItsGrace ? 30 + kKeepUpSeconds - 15 : 30 + kKeepUpSeconds + 1);
        break;
      }
      case Service::Zombie: {
        service_ = accountedService("copied:" + dbName(0));
        setClock("2004-7-17 2:00:01");
        siginfo_t info{};
        ASSERT_EQ(::waitid(P_PID, service_, &info, WEXITED | WNOWAIT), 0);
        break;
      }
      case Service::AnotherBuild:
        standIn_ = previousBuild("");
        break;
    }
  }

  // The clock stepped over what serves.
  void arrangeClock(const Cell& c) {
    const bool serving = c.service == Service::Serving;
    switch (c.clock) {
      case Clock::Steady:
        break;
      case Clock::DayAheadThenRight:
      case Clock::ThreeDaysAheadThenRight:
      case Clock::YearAheadThenRight: {
        const long long ahead = c.clock == Clock::DayAheadThenRight       ? kDay
                                : c.clock == Clock::ThreeDaysAheadThenRight ? 3 * kDay
                                                                            : 366 * kDay;
        setSteady(*steady_ + 1);
        setClock(plus(kStart, ahead));
        // The service makes a run at the wrong time, and keeps it.
        if (serving)
          ASSERT_TRUE(waitFor([&] { return state().find("result done\n") != std::string::npos; })) << state() << log();
        setSteady(*steady_ + 1);
        setClock(plus(kStart, 60));
        // Set right: the service finds the step.
        if (serving) ASSERT_TRUE(waitFor([&] { return log().find("系统时钟被调回了") != std::string::npos; })) << log();
        break;
      }
      case Clock::AheadWhileWaiting:
        setSteady(*steady_ + 1);
        setClock(plus(kStart, 3 * kDay));
        break;
      case Clock::DayBackOverAWait:
        setSteady(*steady_ + (serving ? 1 : 11 * 60));
        setClock(plus(wall_, -kDay));
        if (serving) ASSERT_TRUE(waitFor([&] { return log().find("系统时钟被调回了") != std::string::npos; })) << log();
        break;
      case Clock::FiveHoursBackOverAHang:
        // Already 11 minutes into its hang by the steady clock.
        setClock(plus(wall_, -5 * 3600));
        break;
    }
  }

  // What was a state file (or its lock, or the pid file) made something else.
  void arrangeState(State s) {
    const fs::path file = stateFileOf(where_);
    switch (s) {
      case State::Regular:
        return;
      case State::Directory:
        fs::remove(file);
        fs::create_directories(file / "inside");
        return;
      case State::Fifo:
        fs::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        return;
      case State::PidFileFifo:
        fs::remove(pidFileOf(where_));
        ASSERT_EQ(::mkfifo(pidFileOf(where_).c_str(), 0600), 0);
        return;
      case State::LockFifo:
        fs::remove(lockFile());
        ASSERT_EQ(::mkfifo(lockFile().c_str(), 0600), 0);
        return;
      case State::LinkToDevice:
        fs::remove(file);
        fs::create_symlink("/dev/zero", file);
        return;
      case State::LinkToAnothersState: {
        const fs::path other = tmp_.path() / "other" / "QuellinBackUp.state";
        writeFile(other, "saved 2004-7-20 15:00:00\nlast 2004-7-21 2:00:00\nresult done\n");
        fs::remove(file);
        fs::create_symlink(other, file);
        return;
      }
      case State::PastTheBound:
        fs::resize_file(file, std::uintmax_t(6) << 30);
        return;
      case State::Zeros:
        writeFile(file, std::string(1 << 20, '\0'));
        return;
      case State::RandomBytes: {
        std::string bytes(4096, '\0');
        randombytes_buf(bytes.data(), bytes.size());
        writeFile(file, bytes);
        return;
      }
    }
  }

  // The first due run from now, by this build's service: made once, with
  // its archive, and no run of the same due time made before it counted.
  // `release` lets the service reach it (by default the clock moved there);
  // it comes after the count and the archive's removal, so that the run
  // cannot begin before them.
  void dueRunMade(const std::string& due, const std::function<void()>& release = {}) {
    const std::string begins = std::string(kRunBegins) + due;
    const auto count = [&] {
      const std::string text = log();
      std::size_t n = 0;
      for (auto at = text.find(begins); at != std::string::npos; at = text.find(begins, at + 1)) ++n;
      return n;
    };
    const std::size_t before = count();
    fs::remove(archive());
    if (release) {
      release();
    } else {
      setSteady(*steady_ + 1);
      setClock(oneSecondAfter(due));
    }
    // The log first: the service marks the run in the state before it logs
    // its beginning, so a state read after that line is the run's own.
    EXPECT_TRUE(waitFor([&] {
      if (count() <= before) return false;
      const std::string now = state();
      return now.find("result done\n") != std::string::npos && now.find("\nrunning ") == std::string::npos;
    })) << state() << log();
    EXPECT_TRUE(fs::exists(archive())) << state() << log();
    EXPECT_EQ(count(), before + 1) << log();
  }
};

TEST_P(TellerTable, StatusZeroOnlyForARunThatWillBeMade) {
  const auto& [c, act] = GetParam();
  const bool window = act == Act::Window;
  if (window && config::testing_config::shell("command -v tmux >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux is not installed";
  arrangeService(c);
  if (HasFatalFailure()) return;
  arrangeClock(c);
  if (HasFatalFailure()) return;
  arrangeState(c.state);
  if (HasFatalFailure()) return;
  const XmlElement saved = LoadXmlFile(where_.scheduleFile());
  const std::string savedNext = GetXmlAttribute(&saved, "NextActionDateTime", "");

  // The teller: --next-run, or the window's first box.
  const ToolRun told = tool({"--next-run"});
  if (window) {
    openTheWindow();
    if (HasFatalFailure()) return;
    expectFirstBox(printed(c.told));
  }
  if (c.told.empty()) {
    ASSERT_EQ(told.exit(), kExitDone) << told.err;
    EXPECT_EQ(told.out, c.due + "\n");
    EXPECT_EQ(told.err, "");
    if (window) closeTheWindow();
    // Set ahead over a wait: the passed run is the service's next tick's,
    // once it goes on.
    if (c.clock == Clock::AheadWhileWaiting || c.service == Service::StoppedWithinItsGrace)
      dueRunMade(c.due, [&] { ::kill(service_, SIGCONT); });
    else
      dueRunMade(c.due);
    if (c.clock == Clock::DayAheadThenRight || c.clock == Clock::ThreeDaysAheadThenRight ||
        c.clock == Clock::YearAheadThenRight || c.clock == Clock::DayBackOverAWait) {
      // The step back is logged once, naming the time the clock moved back from.
      const std::string text = log();
      const auto first = text.find("系统时钟被调回了");
      ASSERT_NE(first, std::string::npos) << text;
      EXPECT_EQ(text.find("系统时钟被调回了", first + 1), std::string::npos) << text;
    }
    return;
  }
  ASSERT_EQ(told.exit(), kExitFailed) << told.out << told.err;
  EXPECT_THAT(told.err, HasSubstr(printed(c.told)));
  const bool stateRow = c.state != State::Regular;
  if (stateRow) {
    // One line, naming the file; nothing read of it is told.
    EXPECT_EQ(told.out, "");
    EXPECT_EQ(std::count(told.err.begin(), told.err.end(), '\n'), 1) << told.err;
    // A backup by hand neither waits on it nor takes it for a state.
    if (!window) {
      const ToolRun hand = tool({"--backup", (tmp_.path() / "by-hand.tar.zst").string()});
      EXPECT_EQ(hand.exit(), kExitDone) << hand.err;
      EXPECT_EQ(tool({"--next-run"}).err, told.err);
    }
  }
  // The step, followed.
  const bool removes = told.err.find("请删除它") != std::string::npos || told.err.find("请移走") != std::string::npos;
  if (removes) {
    for (const fs::path& p : {stateFileOf(where_), lockFile(), pidFileOf(where_)}) {
      struct stat st {};
      if (::lstat(p.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) fs::remove_all(p);
    }
  }
  EXPECT_THAT(told.err, HasSubstr("--auto"));
  const bool unit = c.service == Service::UnitFailed || c.service == Service::UnitProgramMissing;
  const std::string fallback = "已改为启动一个独立的自动备份服务", mend = "请修好 quellin-backup.service";
  if (c.service == Service::CannotBeEnded) {
    // --auto cannot end it (the hook stands for the system holding it): it
    // says what releases it, and starts nothing; released, the step named
    // ends where it says.
    const ToolRun held = runTool("fail:ending", {"--auto"});
    EXPECT_EQ(held.exit(), kExitFailed) << held.err;
    EXPECT_THAT(held.err, HasSubstr("只有系统（或它等待的挂载、设备）放开它，它才会结束"));
    EXPECT_THAT(held.err, HasSubstr("没有启动新的服务"));
    EXPECT_EQ(runningServiceOf(where_), service_);
  }
  if (c.service == Service::Starting) {
    if (window) closeTheWindow();
    // Its step: a moment later, once it has written its account.
    ::kill(service_, SIGCONT);
    passSeconds(kKeepUpSeconds + 1);
    ASSERT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.pid == service_; })) << state();
  } else if (window && c.service != Service::ArchiveFolderGone) {
    // 自动备份, by the routine --auto uses.
    pressAutoBackup();
    collectBoxes(!unit);
    if (HasFatalFailure()) return;
    if (unit) {
      EXPECT_THAT(windowSaid(), HasSubstr(boxSays(fallback)));
      EXPECT_THAT(windowSaid(), HasSubstr(boxSays(mend)));
      noUnit();
    }
  } else {
    // Another archive is the command line's step here (the window's is its
    // folder field).
    if (window) closeTheWindow();
    const std::vector<std::string> flags =
        c.service == Service::ArchiveFolderGone ? std::vector<std::string>{"--auto", archive().string()}
                                                : std::vector<std::string>{"--auto"};
    const ToolRun followed = tool(flags);
    if (unit) {
      // A detached service serves meanwhile, and the unit's mending is named;
      // a unit mended or removed stands for the administrator's step.
      EXPECT_EQ(followed.exit(), kExitFailed) << followed.err;
      EXPECT_THAT(followed.err, HasSubstr(fallback));
      EXPECT_THAT(followed.err, HasSubstr(mend));
      if (c.service == Service::UnitProgramMissing) EXPECT_THAT(followed.err, HasSubstr("不存在"));
      noUnit();
    } else {
      EXPECT_EQ(followed.exit(), kExitDone) << followed.err;
    }
  }
  // The saved next run kept: the step costs no due run (a state folder
  // moved away leaves a schedule never started, which starts afresh). The
  // window's save counts on from the schedule it opened, as its box says.
  const XmlElement after = LoadXmlFile(where_.scheduleFile());
  const std::string next = GetXmlAttribute(&after, "NextActionDateTime", "");
  const bool windowSaved = window && c.service != Service::ArchiveFolderGone && c.service != Service::Starting;
  if (c.state != State::Directory && !windowSaved) EXPECT_EQ(next, savedNext);
  // A run the step makes up is made first.
  EXPECT_TRUE(waitFor([&] {
    const std::string now = state();
    return now.find("\nrunning ") == std::string::npos && now.find("result failed") == std::string::npos;
  })) << state() << log();
  // The schedule's earliest due time from now: for the window's schedule,
  // its saved next run, or the first from now when that has passed.
  std::string due = c.due;
  if (windowSaved) {
    const std::string fromNow = firstTwoOClockFrom(wall_);
    due = *Date::parse(next) < *Date::parse(fromNow) ? fromNow : next;
  }
  const ToolRun again = tool({"--next-run"});
  ASSERT_EQ(again.exit(), kExitDone) << again.err << state();
  ASSERT_EQ(again.out, due + "\n") << again.err;
  dueRunMade(due);
}

std::string cellName(const ::testing::TestParamInfo<std::tuple<Cell, Act>>& info) {
  return std::get<0>(info.param).name + (std::get<1>(info.param) == Act::Window ? "_Window" : "_Auto");
}

const std::string kNone = std::string(kNotServing) + "要启动它，请运行：QuellinBackUp --auto";
const std::string kTomorrow = "2004-7-17 2:00:00";
const std::string kStateFile = "自动备份的状态文件";

// The rows, crossed where they meet: each service with a steady clock and a
// regular state; each clock and each state with this build's service
// serving, and with none.
std::vector<Cell> cells() {
  std::vector<Cell> out = {
      {"Serving", Service::Serving, Clock::Steady, State::Regular, "", kTomorrow},
      {"Starting", Service::Starting, Clock::Steady, State::Regular, "正在启动", kTomorrow},
      {"NeverStarted", Service::Never, Clock::Steady, State::Regular, kNone, kTomorrow},
      {"Ended", Service::Ended, Clock::Steady, State::Regular, kNone, kTomorrow},
      {"AUnitThatFailed", Service::UnitFailed, Clock::Steady, State::Regular, kNone, kTomorrow},
      {"AUnitWhoseProgramIsMissing", Service::UnitProgramMissing, Clock::Steady, State::Regular, kNone, kTomorrow},
      {"DetachedAfterAUnitFailed", Service::DetachedAfterUnitFailed, Clock::Steady, State::Regular, "", kTomorrow},
      {"HungMidRun", Service::HungMidRun, Clock::Steady, State::Regular, "起没有任何进展", "2004-7-18 2:00:00"},
      {"HungAndHeldByTheSystem", Service::CannotBeEnded, Clock::Steady, State::Regular, "起没有任何进展",
       "2004-7-18 2:00:00"},
      {"StoppedWhileWaiting", Service::StoppedWaiting, Clock::Steady, State::Regular, "它停住或挂起了", kTomorrow},
      // Told once the due time has passed by more than the service's
      // longest wait, not once its run should have ended.
      {"StoppedBeforeItsDueTimeWithinItsGrace", Service::StoppedWithinItsGrace, Clock::Steady, State::Regular, "",
       kTomorrow},
      {"StoppedBeforeItsDueTimePastItsGrace", Service::StoppedPastItsGrace, Clock::Steady, State::Regular,
       "已到期超过 1 分钟", "2004-7-18 2:00:00"},
      {"AZombie", Service::Zombie, Clock::Steady, State::Regular, std::string(kRunCut), "2004-7-18 2:00:00"},
      {"AnotherBuild", Service::AnotherBuild, Clock::Steady, State::Regular, "是本程序的早先版本", kTomorrow},
      {"ItsArchiveFolderGone", Service::ArchiveFolderGone, Clock::Steady, State::Regular, "不会进行：备份文件",
       kTomorrow},
  };
  // The clock, over this build's service and over none.
  const std::pair<Clock, std::string> clocks[] = {{Clock::DayAheadThenRight, "ADayAheadThenRight"},
                                                  {Clock::ThreeDaysAheadThenRight, "ThreeDaysAheadThenRight"},
                                                  {Clock::YearAheadThenRight, "AYearAheadThenRight"},
                                                  {Clock::AheadWhileWaiting, "AheadWhileWaiting"},
                                                  {Clock::DayBackOverAWait, "ADayBackOverAWait"}};
  for (const auto& [clock, name] : clocks) {
    const bool back = clock == Clock::DayBackOverAWait;
    const bool ahead = clock == Clock::AheadWhileWaiting;
    // Set back a day from the start: the schedule's first from then.
    const std::string due = back ? "2004-7-16 2:00:00" : kTomorrow;
    out.push_back({name + "_Serving", ahead || back ? Service::StoppedWaiting : Service::Serving, clock, State::Regular,
                   back ? "它停住或挂起了" : "", ahead ? kTomorrow : due});
    out.push_back({name + "_None", Service::Never, clock, State::Regular, kNone,
                   ahead ? "2004-7-20 2:00:00" : due});
  }
  // A wait set back over this build's waiting service, which is not stopped.
  out.push_back({"ADayBackOverAWait_Running", Service::Serving, Clock::DayBackOverAWait, State::Regular, "",
                 "2004-7-16 2:00:00"});
  out.push_back({"FiveHoursBackOverAHang", Service::HungMidRun, Clock::FiveHoursBackOverAHang, State::Regular,
                 "起没有任何进展", kTomorrow});
  const std::tuple<State, std::string, std::string> states[] = {
      {State::Directory, "ADirectory", "是文件夹"},
      {State::Fifo, "AFifo", "是命名管道（FIFO）"},
      {State::LockFifo, "ItsLockAFifo", "状态锁文件"},
      {State::LinkToDevice, "ALinkToADevice", "是符号链接"},
      {State::LinkToAnothersState, "ALinkToAnotherInstallationsState", "是符号链接"},
      {State::PastTheBound, "PastTheBound", "超过本程序写出的大小"},
      {State::Zeros, "AMebibyteOfZeros", "超过本程序写出的大小"},
      {State::RandomBytes, "RandomBytes", "不是本程序写出的内容"},
  };
  for (const auto& [state, name, told] : states) {
    const std::string due = state == State::Directory ? "2004-7-18 2:00:00" : kTomorrow;
    out.push_back({name + "_Serving", Service::Serving, Clock::Steady, state, told, due});
    out.push_back({name + "_None", Service::Never, Clock::Steady, state, told, due});
  }
  out.push_back({"ThePidFileAFifo_None", Service::Never, Clock::Steady, State::PidFileFifo, "进程文件", kTomorrow});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Tellers, TellerTable, ::testing::Combine(::testing::ValuesIn(cells()),
                                                                  ::testing::Values(Act::Auto, Act::Window)),
                         cellName);

}  // namespace
}  // namespace lumora::backup::testing_backup

namespace lumora::backup::testing_backup {
namespace {

// A run under way holds a backup and a restore alike: each is told to
// wait for it, in its own words, and goes once it ended.
TEST_F(ServiceFixture, ARunUnderWayIsToldToABackupAndARestoreInTheirOwnWords) {
  const fs::path byHand = tmp_.path() / "by-hand.tar.zst";
  ASSERT_EQ(tool({"--backup", byHand.string()}).exit(), kExitDone);
  service_ = startService("stop:copied:" + dbName(0));
  ASSERT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.pid == service_; })) << state();
  setClock("2004-7-17 2:00:01");
  ASSERT_TRUE(waitFor([&] { return stopped(service_); }));
  const ToolRun backup = tool({"--backup", (tmp_.path() / "again.tar.zst").string()});
  EXPECT_EQ(backup.exit(), kExitFailed);
  EXPECT_THAT(backup.err, HasSubstr("请等它结束后再备份"));
  const ToolRun restore = tool({"--restore", byHand.string(), "--yes"});
  EXPECT_EQ(restore.exit(), kExitFailed);
  EXPECT_THAT(restore.err, HasSubstr("请等它结束后再还原"));
  EXPECT_THAT(restore.err, Not(HasSubstr("再备份")));
  ::kill(service_, SIGCONT);
  ASSERT_TRUE(waitFor([&] { return state().find("last 2004-7-17 2:00:00\nresult done\n") != std::string::npos; }));
  EXPECT_EQ(tool({"--backup", (tmp_.path() / "again.tar.zst").string()}).exit(), kExitDone);
}

// The log is read from its end, whatever its size; a FIFO in its place is
// never waited on, nor written through.
TEST_F(ServiceFixture, TheLogIsReadFromItsEndAndNeverWaitedOn) {
  const fs::path file = logFileOf(where_);
  writeFile(file, "");
  fs::resize_file(file, std::uintmax_t(6) << 30);
  std::ofstream(file, std::ios::app) << "\n2004-7-17 2:00:00  " << kRunBegins << "2004-7-17 2:00:00\n";
  setClock("2004-7-17 3:00:00");
  ToolRun r = tool({"--next-run"});
  EXPECT_EQ(r.exit(), kExitFailed);
  EXPECT_THAT(r.err, HasSubstr(std::string(kRunCut)));

  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  r = tool({"--next-run"});
  EXPECT_EQ(r.exit(), kExitFailed);
  EXPECT_THAT(r.err, HasSubstr(std::string(kNoServiceThen)));
  r = tool({"--backup", (tmp_.path() / "by-hand.tar.zst").string()});
  EXPECT_EQ(r.exit(), kExitDone) << r.err;
  EXPECT_THAT(r.err, HasSubstr("无法写入日志 " + file.string() + "：它不是普通文件"));
}

}  // namespace
}  // namespace lumora::backup::testing_backup
