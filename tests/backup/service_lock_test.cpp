// One service at a time, found by what it holds, through the real service
// and tools on the engine under test: no service before; one in a run; the pid file
// deleted beside a running service, a FIFO put in its place, another
// number in it; a service stopped the moment it holds the lock, before its
// first account. Each met by --auto once and by three at once: every one
// ends with status 0 and no file-system error of its own, one service
// serves afterwards (it put its pid file back), and each due run is made
// once. Then the words of a run due while the service was stopped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <tuple>

#include "backup/cli.h"
#include "tests/backup/service_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

enum class Before { NoService, Serving, InARun, PidFileDeleted, PidFileAFifo, PidFileAnotherNumber, StuckBeforeItsAccount };

struct LockCase {
  std::string name;
  Before before;
  std::string told;  // what --next-run says first (status 1); empty: status 0, the service found by its lock
  bool asked = true;  // false: not asked (the service puts back what the row put there, at a time of its own)
};
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class ServiceLocks : public ServiceFixture {
 protected:
  // `flags` in `n` tools at once, each with its own output.
  std::vector<ToolRun> atOnce(int n, const std::vector<std::string>& flags) {
    std::vector<pid_t> pids;
    for (int i = 0; i < n; ++i) {
      const fs::path out = tmp_.path() / ("at-once-" + std::to_string(i) + ".out");
      const fs::path err = tmp_.path() / ("at-once-" + std::to_string(i) + ".err");
      std::vector<std::string> args = {BACKUP_TOOL_RUNNER_PATH, where_.registryRoot.string(), dbName(0), dbName(1),
                                       "-", "--"};
      args.insert(args.end(), flags.begin(), flags.end());
      const pid_t child = ::fork();
      if (child == 0) {
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
      }
      pids.push_back(child);
    }
    std::vector<ToolRun> runs(n);
    for (int i = 0; i < n; ++i) {
      ::waitpid(pids[i], &runs[i].status, 0);
      runs[i].out = readFile(tmp_.path() / ("at-once-" + std::to_string(i) + ".out"));
      runs[i].err = readFile(tmp_.path() / ("at-once-" + std::to_string(i) + ".err"));
    }
    return runs;
  }
  static bool isDueRunOfAService(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return false;
    std::string state;
    long long parent = 0;
    std::istringstream(stat.substr(close + 2)) >> state >> parent;
    const std::string cmdline = readFile("/proc/" + std::to_string(parent) + "/cmdline");
    return parent > 1 && cmdline.find(std::string("--service") + '\0') != std::string::npos;
  }
  // Every process that runs as this installation's service, a zombie none.
  std::vector<pid_t> services() const {
    std::vector<pid_t> out;
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const pid_t pid = static_cast<pid_t>(std::stol(name));
      if (ended(pid)) continue;
      std::vector<std::string> args;
      std::istringstream cmdline(readFile(it->path() / "cmdline"));
      for (std::string arg; std::getline(cmdline, arg, '\0');) args.push_back(arg);
      if (std::find(args.begin(), args.end(), "--service") == args.end()) continue;
      // A due run, which its service makes in a child, is that service's.
      if (isDueRunOfAService(pid)) continue;
      // Given the store by its words, or by the runner's words it was started with.
      const std::string mine = where_.registryRoot.string();
      if (std::find(args.begin(), args.end(), mine) != args.end() ||
          readFile(it->path() / "environ").find("BACKUP_TOOL_RUNNER=" + mine + "|") != std::string::npos)
        out.push_back(pid);
    }
    return out;
  }
  // The pid file as the row leaves it beside the service: deleted, a FIFO
  // put in its place, or another number renamed in.
  void changePidFile(Before before) {
    const fs::path pidFile = pidFileOf(where_);
    switch (before) {
      case Before::PidFileDeleted:
        fs::remove(pidFile);
        break;
      case Before::PidFileAFifo:
        fs::remove(pidFile);
        ASSERT_EQ(::mkfifo(pidFile.c_str(), 0600), 0);
        break;
      case Before::PidFileAnotherNumber:
        writeFile(pidFile.string() + ".other", "1\n");
        fs::rename(pidFile.string() + ".other", pidFile);
        break;
      default:
        break;
    }
  }
  // The runs of `due` begun in the log.
  std::size_t begun(const std::string& due) const {
    const std::string text = log(), line = std::string(kRunBegins) + due + "\n";
    std::size_t n = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  }
};

class OneServiceAtATime : public ServiceLocks, public ::testing::WithParamInterface<std::tuple<LockCase, int>> {};

TEST_P(OneServiceAtATime, FoundByWhatItHolds) {
  const auto& [c, tools] = GetParam();
  const fs::path pidFile = pidFileOf(where_);
  const fs::path release = tmp_.path() / "release";
  if (c.before != Before::NoService) {
    ::setenv("BACKUP_TOOL_RELEASE", release.c_str(), 1);
    service_ = startService(c.before == Before::StuckBeforeItsAccount ? "stop:held"
                            : c.before == Before::InARun            ? "hold:copied:" + dbName(0)
                                                                    : "-");
    if (c.before == Before::StuckBeforeItsAccount) {
      ASSERT_TRUE(waitFor([&] { return stopped(service_); }));
      // Past the bound since it took the lock, by the clock the tools read.
      passSeconds(kKeepUpSeconds + 1);
    } else {
      ASSERT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.pid == service_; })) << state();
    }
  }
  if (c.before == Before::InARun) {
    // Due, and held in the run until the test lets it go on.
    setClock("2004-7-17 2:00:01");
    ASSERT_TRUE(waitFor([&] { return begun("2004-7-17 2:00:00") == 1; })) << log();
  }
  changePidFile(c.before);
  if (c.asked) {
    const ToolRun next = tool({"--next-run"});
    if (c.told.empty()) {
      EXPECT_EQ(next.exit(), kExitDone) << next.err;
      EXPECT_EQ(next.out, "2004-7-17 2:00:00\n");
    } else {
      EXPECT_EQ(next.exit(), kExitFailed) << next.err;
      EXPECT_THAT(next.err, HasSubstr(c.told));
    }
  }

  for (const ToolRun& r : atOnce(tools, {"--auto"})) {
    EXPECT_EQ(r.exit(), kExitDone) << r.err;
    EXPECT_EQ(r.out, "2004-7-17 2:00:00\n") << r.err;
    EXPECT_THAT(r.err, Not(HasSubstr("filesystem error")));
  }
  // The run goes on; the service reads the schedule once it has ended.
  std::ofstream(release.string()) << "";
  // One service: the one that holds the lock, with its pid file put back.
  const pid_t serving = runningServiceOf(where_);
  ASSERT_GT(serving, 0);
  EXPECT_EQ(services(), std::vector<pid_t>{serving});
  EXPECT_TRUE(waitFor([&] {
    struct stat st {};
    return ::lstat(pidFile.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           readFile(pidFile) == std::to_string(serving) + "\n";
  })) << readFile(pidFile);
  if (c.before == Before::StuckBeforeItsAccount) {
    EXPECT_NE(serving, service_);
    int status = 0;
    EXPECT_EQ(::waitpid(service_, &status, WNOHANG), service_) << "the stuck service still runs";
    service_ = -1;
  } else if (c.before != Before::NoService) {
    EXPECT_EQ(serving, service_);
  }
  if (c.before == Before::InARun)
    EXPECT_TRUE(waitFor([&] {
      const SchedulerState s = loadState(stateFileOf(where_));
      return !s.asked.empty() && s.account.heard == s.asked;
    })) << state();
  const ToolRun next = tool({"--next-run"});
  EXPECT_EQ(next.exit(), kExitDone) << next.err;

  // Each due run once.
  for (const std::string due : {"2004-7-17 2:00:00", "2004-7-18 2:00:00"}) {
    setClock(oneSecondAfter(due));
    EXPECT_TRUE(waitFor([&] { return state().find("last " + due + "\nresult done\n") != std::string::npos; }))
        << state() << log();
    EXPECT_EQ(begun(due), 1u) << log();
  }
  EXPECT_EQ(services(), std::vector<pid_t>{serving});
}

std::string lockCaseName(const ::testing::TestParamInfo<std::tuple<LockCase, int>>& info) {
  return std::get<0>(info.param).name + (std::get<1>(info.param) == 1 ? "_AutoOnce" : "_ThreeAutoAtOnce");
}

INSTANTIATE_TEST_SUITE_P(
    Locks, OneServiceAtATime,
    ::testing::Combine(
        ::testing::Values(LockCase{"NoServiceBefore", Before::NoService, std::string(kNotServing)},
                          // Asked to read the schedule again, it does once its run has ended.
                          LockCase{"AServiceInARun", Before::InARun, "", false},
                          // The tellers find the holder by its lock.
                          LockCase{"ThePidFileDeleted", Before::PidFileDeleted, ""},
                          LockCase{"ThePidFileAFifo", Before::PidFileAFifo, "", false},
                          LockCase{"AnotherNumberInThePidFile", Before::PidFileAnotherNumber, ""},
                          LockCase{"StuckBeforeItsFirstAccount", Before::StuckBeforeItsAccount,
                                   "持有本安装的自动备份锁，超过 1 分钟仍没有在状态中说明它在做什么：它停住或挂起了"}),
        ::testing::Values(1, 3)),
    lockCaseName);

// A run due while the service was stopped says so, whoever ends the
// stopped service; one due after the service ended says none ran.
enum class Ending { AsAskedAfterTheDueTime, ByAutoAfterTheDueTime, ByAutoThroughItsUnit, AsAskedBeforeTheDueTime };
struct StoppedCase {
  std::string name;
  Ending ending;
  std::string reason;
};
void PrintTo(const StoppedCase& c, std::ostream* os) { *os << c.name; }

class MissedWhileStopped : public ServiceLocks, public ::testing::WithParamInterface<StoppedCase> {};

TEST_P(MissedWhileStopped, TheLogSaysTheServiceWasStopped) {
  const StoppedCase& c = GetParam();
  const bool stops = c.ending != Ending::AsAskedBeforeTheDueTime;
  const bool unit = c.ending == Ending::ByAutoThroughItsUnit;
  pid_t stoppedService = -1;
  if (unit) {
    // The unit's service, stopped from outside while it waits.
    standInUnit(0, BACKUP_TOOL_RUNNER_PATH, true);
    ASSERT_EQ(config::testing_config::shell(config::testing_config::quoted((bin_ / "systemctl").string()) +
                                            " start quellin-backup"),
              0);
    ASSERT_TRUE(waitFor([&] {
      const pid_t s = runningServiceOf(where_);
      return s > 0 && loadState(stateFileOf(where_)).account.pid == s;
    })) << state();
    stoppedService = runningServiceOf(where_);
    ::kill(stoppedService, SIGSTOP);
    children_.push_back(stoppedService);
    ASSERT_TRUE(waitFor([&] { return readFile("/proc/" + std::to_string(stoppedService) + "/stat").find(") T ") !=
                                     std::string::npos; }));
  } else {
    service_ = startService(stops ? "stop:waiting" : "-");
    if (stops) {
      ASSERT_TRUE(waitFor([&] { return stopped(service_); }));
    } else {
      ASSERT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.pid == service_; })) << state();
    }
  }
  const auto endAsAsked = [&] {
    // As systemctl stop or a kill ends it.
    ::kill(service_, SIGTERM);
    ::kill(service_, SIGCONT);
    int status = 0;
    ASSERT_EQ(::waitpid(service_, &status, 0), service_);
    service_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  };
  if (!stops) endAsAsked();
  // Past the due time, within the bound its account is judged by.
  setClock("2004-7-17 2:01:00");
  if (c.ending == Ending::AsAskedAfterTheDueTime) endAsAsked();
  if (c.ending != Ending::ByAutoAfterTheDueTime && !unit) {
    const ToolRun next = tool({"--next-run"});
    EXPECT_EQ(next.exit(), kExitFailed) << next.err;
    EXPECT_THAT(next.err, HasSubstr(c.reason));
  }
  const ToolRun r = tool({"--auto"});
  EXPECT_EQ(r.exit(), kExitDone) << r.err;
  if (c.ending == Ending::ByAutoAfterTheDueTime) {
    EXPECT_THAT(r.err, HasSubstr("停住或挂起了，已结束它并启动了新的服务"));
    int status = 0;
    EXPECT_EQ(::waitpid(service_, &status, WNOHANG), service_);
    service_ = -1;
  }
  if (unit) {
    EXPECT_THAT(r.err, HasSubstr("quellin-backup 服务停住或挂起了，已用 systemctl stop 和 systemctl start 重新启动"));
    EXPECT_TRUE(ended(stoppedService));
    EXPECT_NE(runningServiceOf(where_), stoppedService);
  }
  // Logged once with its reason, and made up once.
  const std::string line = "自动备份（2004-7-17 2:00:00）没有完成，没有写出新的备份文件：" + c.reason;
  EXPECT_TRUE(waitFor([&] { return state().find("last 2004-7-17 2:00:00\nresult done\n") != std::string::npos; }))
      << state() << log();
  const std::string text = log();
  EXPECT_THAT(text, HasSubstr(line));
  EXPECT_EQ(text.find(line), text.rfind(line)) << text;
  EXPECT_EQ(begun("2004-7-17 2:00:00"), 1u) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Words, MissedWhileStopped,
    ::testing::Values(StoppedCase{"EndedAsAskedAfterTheDueTime", Ending::AsAskedAfterTheDueTime,
                                  std::string(kServiceStoppedThen)},
                      StoppedCase{"EndedByAutoAfterTheDueTime", Ending::ByAutoAfterTheDueTime,
                                  std::string(kServiceStoppedThen)},
                      StoppedCase{"EndedByAutoThroughItsUnit", Ending::ByAutoThroughItsUnit,
                                  std::string(kServiceStoppedThen)},
                      StoppedCase{"EndedBeforeTheDueTime", Ending::AsAskedBeforeTheDueTime,
                                  std::string(kNoServiceThen)}),
    [](const auto& info) { return info.param.name; });

// The holder found when the kernel's list of locks lacks its lock, as a
// read of /proc/locks does when a lock listed before it is let go
// meanwhile: by the tellers, by a second service, and, in a run, by the
// words of a busy backup. Each row leaves one more of what names the
// service: its pid file, the state's account, the start before it.
struct UnlistedCase {
  std::string name;
  Before before;
};
void PrintTo(const UnlistedCase& c, std::ostream* os) { *os << c.name; }

class UnlistedLock : public ServiceLocks, public ::testing::WithParamInterface<UnlistedCase> {
 protected:
  void TearDown() override {
    detail::locksListing = "/proc/locks";
    ::unsetenv("BACKUP_TOOL_STEPS");
    ServiceLocks::TearDown();
  }
};

TEST_P(UnlistedLock, TheServiceIsFoundByWhatNamesIt) {
  const UnlistedCase& c = GetParam();
  const fs::path release = tmp_.path() / "release", steps = tmp_.path() / "steps";
  ::setenv("BACKUP_TOOL_RELEASE", release.c_str(), 1);
  ::setenv("BACKUP_TOOL_STEPS", steps.c_str(), 1);
  if (c.before == Before::StuckBeforeItsAccount) {
    service_ = startService("stop:held");
    ASSERT_TRUE(waitFor([&] { return stopped(service_); }));
    // Its start alone names it.
    fs::remove(pidFileOf(where_));
  } else {
    service_ = startService(c.before == Before::InARun ? "hold:copied:" + dbName(0) : "-");
    ASSERT_TRUE(waitFor([&] { return loadState(stateFileOf(where_)).account.pid == service_; })) << state();
  }
  if (c.before == Before::InARun) {
    // Held in the run, past taking its lock.
    setClock("2004-7-17 2:00:01");
    ASSERT_TRUE(waitFor([&] { return readFile(steps).find("copied:" + dbName(0) + "\n") != std::string::npos; }))
        << log();
  }
  changePidFile(c.before);
  const fs::path listing = tmp_.path() / "locks";
  writeFile(listing, "");
  detail::locksListing = listing.string();

  EXPECT_EQ(runningServiceOf(where_), service_);
  const Serving serving = judgeServing(where_, loadState(stateFileOf(where_)), *Date::parse(wall_), thisBuild());
  EXPECT_TRUE(serving.holds());
  EXPECT_EQ(serving.pid, service_);
  {
    std::optional<ServiceLock> second;
    EXPECT_NO_THROW(second.emplace(where_));
    if (second) {
      EXPECT_FALSE(second->held());
      EXPECT_EQ(second->holder(), service_);
    }
  }
  if (c.before == Before::InARun)
    EXPECT_THAT(heldRunText(where_, *Date::parse(wall_)),
                HasSubstr("本安装的自动备份服务（进程 " + std::to_string(service_) + "）"));
  std::ofstream(release.string()) << "";
}

INSTANTIATE_TEST_SUITE_P(Unlisted, UnlistedLock,
                         ::testing::Values(UnlistedCase{"ThePidFileAsItWroteIt", Before::Serving},
                                           UnlistedCase{"ThePidFileDeleted", Before::PidFileDeleted},
                                           UnlistedCase{"ThePidFileAFifo", Before::PidFileAFifo},
                                           UnlistedCase{"AnotherNumberInThePidFile", Before::PidFileAnotherNumber},
                                           UnlistedCase{"HeldBeforeItsFirstAccountThePidFileDeleted",
                                                        Before::StuckBeforeItsAccount},
                                           UnlistedCase{"InARun", Before::InARun}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::backup::testing_backup
