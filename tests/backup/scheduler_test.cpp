// The automatic backup on a clock of the test's own: each due time runs
// once, a restart neither repeats nor loses a run, a second start goes on,
// an ended schedule says so once; and the service itself, killed and
// started again.
#include "backup/scheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "backup/cli.h"
#include "backup/run_lock.h"
#include "backup/run_log.h"
#include "config/quellin.h"
#include "platform/sys/registry.h"
#include "platform/value/vb.h"
#include "tests/backup/schema_database.h"
#include "tests/support/temp_folder.h"

namespace lumora::backup {
namespace {

using testing_backup::makeSchemaDatabase;

using ::testing::ElementsAre;

Date at(const char* text) { return *Date::parse(text); }
std::string shown(const std::optional<Date>& d) { return d ? vb::formatGeneral(*d) : "none"; }

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    where_.systemFolder = tmp_.path() / "Lumora";
    where_.registryRoot = where_.systemFolder / "registry";
    where_.uploadFolder = where_.systemFolder / "file";
    std::filesystem::create_directories(where_.uploadFolder);
    now_ = at("2004-7-16 15:00:00");
  }
  // Daily at 02:00 from long ago, saved now as "自动备份" saves it.
  // Saves the schedule as "自动备份" does, or, `asAnEarlierBuildDid`, as an
  // earlier build saved even one without a next run.
  void start(const std::map<std::string, std::string>& over = {}, bool asAnEarlierBuildDid = false) {
    XmlElement e = CreateXmlElement("schedule");
    for (const auto& [k, v] : std::map<std::string, std::string>{
             {"Occurs_DailyNum", "1"}, {"Freq_Once_Hr", "2"}, {"Duration_Start_Year", "2000"},
             {"Duration_Start_Month", "1"}, {"Duration_Start_Day", "1"}, {"Duration_End_Option", "1"}})
      e.set(k, v);
    for (const auto& [k, v] : over) e.set(k, v);
    const XmlElement saved = WriteScheduleXml(ReadScheduleXml(&e, now_), now_);
    if (!asAnEarlierBuildDid) return startAutomaticBackup(where_, saved, tmp_.path() / "a.tar.zst", now_);
    SaveXmlFile(where_.scheduleFile(), saved);
    saveState(stateFileOf(where_), SchedulerState::startedAt(now_));
  }
  Scheduler scheduler() {
    return Scheduler(
        where_, [this] { return now_; },
        [this] {
          runs_.push_back(vb::formatGeneral(now_));
          return Outcome{true, {"备份完成"}, {}};
        },
        [this](const std::string& line) {
          log_.push_back(line);
          return std::string();
        });
  }

  testsupport::TempFolder tmp_;
  Installation where_;
  Date now_;
  std::vector<std::string> runs_, log_;
};

TEST_F(SchedulerTest, TheFirstRunIsTheSavedNextRunWhileItLiesAhead) {
  start();
  EXPECT_EQ(shown(scheduler().due()), "2004-7-17 2:00:00");
}

TEST_F(SchedulerTest, ADueSecondWithoutATickStillRunsOnceNeverTwice) {
  start();
  Scheduler s = scheduler();
  now_ = at("2004-7-17 1:59:59");
  EXPECT_EQ(s.tick(), Scheduler::Tick::Waiting);
  now_ = at("2004-7-17 2:00:07");  // the tick of 02:00:00 never came
  EXPECT_EQ(s.tick(), Scheduler::Tick::Ran);
  now_ = at("2004-7-17 2:00:08");
  EXPECT_EQ(s.tick(), Scheduler::Tick::Waiting);
  EXPECT_THAT(runs_, ElementsAre("2004-7-17 2:00:07"));
  EXPECT_EQ(shown(s.due()), "2004-7-18 2:00:00");
}

TEST_F(SchedulerTest, ARestartBeforeAndAfterTheDueTimeNeitherRepeatsNorLosesTheRun) {
  start();
  now_ = at("2004-7-17 1:00:00");
  EXPECT_EQ(scheduler().tick(), Scheduler::Tick::Waiting);
  now_ = at("2004-7-17 2:00:00");
  EXPECT_EQ(scheduler().tick(), Scheduler::Tick::Ran);  // a new start, before the run had happened
  now_ = at("2004-7-17 2:00:30");
  EXPECT_EQ(scheduler().tick(), Scheduler::Tick::Waiting);  // and another one after it
  EXPECT_EQ(runs_.size(), 1u);
}

TEST_F(SchedulerTest, RunsMissedWhileDownRunOnceAtTheStart) {
  start();
  now_ = at("2004-7-19 10:00:00");  // the runs of the 17th, 18th and 19th were missed
  Scheduler s = scheduler();
  EXPECT_EQ(s.tick(), Scheduler::Tick::Ran);
  EXPECT_EQ(s.tick(), Scheduler::Tick::Waiting);
  EXPECT_EQ(runs_.size(), 1u);
  EXPECT_EQ(shown(s.due()), "2004-7-20 2:00:00");
}

TEST_F(SchedulerTest, ASecondStartGoesOnWithTheSchedule) {
  start();
  now_ = at("2004-7-17 2:00:00");
  ASSERT_EQ(scheduler().tick(), Scheduler::Tick::Ran);
  now_ = at("2004-7-17 3:00:00");
  start();
  EXPECT_EQ(shown(scheduler().due()), "2004-7-18 2:00:00");
}

TEST_F(SchedulerTest, AScheduleWithNoRunLeftSaysSoOnce) {
  start({{"Duration_End_Option", "0"}, {"Duration_End_Year", "2004"}, {"Duration_End_Month", "7"},
         {"Duration_End_Day", "1"}},
        true);
  Scheduler s = scheduler();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.tick(), Scheduler::Tick::NoRunLeft);
  EXPECT_EQ(log_.size(), 1u);
  EXPECT_TRUE(runs_.empty());
  // A weekly schedule without a day has none either, after its first run.
  start({{"Occurrence", "1"}}, true);
  now_ = at("2004-7-20 15:00:00");
  Scheduler weekly = scheduler();
  weekly.tick();
  EXPECT_EQ(weekly.tick(), Scheduler::Tick::NoRunLeft);
}

// A run cut short, then no service over the next due time: each is told as
// what happened to it, and a backup by hand that ends the telling says so
// in the log, with the run only the telling had counted in.
TEST_F(SchedulerTest, ACutRunAndTheRunsMissedAfterItAreEachToldAsTheyHappened) {
  start();
  updateState(where_, [](SchedulerState& s) { s.running = at("2004-7-17 2:00:00"); });
  const Told told = tellSchedule(where_, at("2004-7-18 5:00:00"));
  ASSERT_EQ(told.problems.size(), 1u);
  EXPECT_THAT(told.problems[0], ::testing::HasSubstr("上次自动备份（2004-7-18 2:00:00）没有完成"));
  EXPECT_THAT(told.problems[0], ::testing::HasSubstr("自动备份（2004-7-17 2:00:00）：" + std::string(kRunCut)));
  EXPECT_THAT(told.problems[0], ::testing::HasSubstr("其后到期的自动备份（至 2004-7-18 2:00:00）也没有运行"));
  EXPECT_THAT(told.problems[0], ::testing::HasSubstr("本安装的自动备份服务现在没有运行"));
  EXPECT_EQ(shown(told.due), "2004-7-19 2:00:00");

  EXPECT_EQ(noteCompletedBackup(where_, at("2004-7-18 6:00:00")), "");
  std::ifstream in(logFileOf(where_));
  std::stringstream logged;
  logged << in.rdbuf();
  EXPECT_THAT(logged.str(), ::testing::HasSubstr("自动备份（2004-7-17 2:00:00）没有完成，没有写出新的备份文件：" +
                                                 std::string(kRunCut)));
  EXPECT_THAT(logged.str(), ::testing::HasSubstr("备份已完成：上次自动备份（2004-7-18 2:00:00）的问题不再提示"));
  // What is left is that no service runs: a backup by hand does not end that.
  EXPECT_THAT(tellSchedule(where_, at("2004-7-18 6:00:01")).problems,
              ElementsAre(std::string(kNotServing) + "要启动它，请运行：" + toolCommand(where_, "--auto")));
}

TEST_F(SchedulerTest, ASecondRunWhileOneHoldsTheLockReportsAndExitsNonZero) {
  sys::RegistryStore(where_.registryRoot)
      .write(std::string(config::kQuellinKey) + "syspath", where_.systemFolder.string());
  std::filesystem::create_directories(where_.databaseFolder());
  RunLock held(where_.databaseFolder());
  ASSERT_TRUE(held.held());
  std::ostringstream out, err;
  EXPECT_EQ(runCommandLine({"--backup", (tmp_.path() / "x.tar.zst").string()}, where_.registryRoot, out, err),
            kExitFailed);
  EXPECT_THAT(err.str(), ::testing::HasSubstr(std::string(kBusy)));
  EXPECT_FALSE(std::filesystem::exists(tmp_.path() / "x.tar.zst"));
}

// ---------------------------------------------------------------- the service

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ServiceProcess : public SchedulerTest {
 protected:
  void SetUp() override {
    SchedulerTest::SetUp();
    sys::RegistryStore(where_.registryRoot)
        .write(std::string(config::kQuellinKey) + "syspath", where_.systemFolder.string());
    config::quellin(where_.registryRoot)
        .writeConnectString("driver={sqlite};server=" + where_.systemFolder.string() + ";database=LumoraOA;uid=;pwd=");
    makeSchemaDatabase(config::quellin(where_.registryRoot).ConnectString());
    clock_ = tmp_.path() / "clock";
    setClock("2004-7-17 1:00:00");
  }
  void setClock(const std::string& text) {
    std::ofstream(clock_.string() + ".new") << text << "\n";
    std::filesystem::rename(clock_.string() + ".new", clock_);
  }
  pid_t startService() {
    std::filesystem::remove(pidFileOf(where_));
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("LUMORA_REGISTRY_ROOT", where_.registryRoot.c_str(), 1);
      ::setenv("LUMORA_BACKUP_CLOCK", clock_.c_str(), 1);
      const int log = ::open((tmp_.path() / "service.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      ::dup2(log, 2);
      ::execl(QUELLINBACKUP_PATH, QUELLINBACKUP_PATH, "--service", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Up once it has written its pid file and its account.
    while (!std::filesystem::exists(pidFileOf(where_)) || loadState(stateFileOf(where_)).account.pid != pid) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        ADD_FAILURE() << "the service ended: " << readAll(tmp_.path() / "service.log");
        return -1;
      }
      ::usleep(10000);
    }
    return pid;
  }
  struct Run {
    int exit = -1;
    std::string out, err;
  };
  Run tool(const std::vector<std::string>& flags) {
    const auto out = tmp_.path() / "tool.out", err = tmp_.path() / "tool.err";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("LUMORA_REGISTRY_ROOT", where_.registryRoot.c_str(), 1);
      ::setenv("LUMORA_BACKUP_CLOCK", clock_.c_str(), 1);
      if (!firstOnPath_.empty()) ::setenv("PATH", (firstOnPath_.string() + ":" + std::getenv("PATH")).c_str(), 1);
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      std::vector<std::string> args = {QUELLINBACKUP_PATH};
      args.insert(args.end(), flags.begin(), flags.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(out), readAll(err)};
  }
  void stop(pid_t pid, int sig) {
    ::kill(pid, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  std::filesystem::path clock_;
  std::filesystem::path firstOnPath_;  // programs of the test's own, before the system's
};

TEST_F(ServiceProcess, KilledAndStartedAgainBeforeTheDueTimeRunsTheBackupOnce) {
  now_ = at("2004-7-16 15:00:00");
  start();
  const pid_t first = startService();
  ASSERT_GT(first, 0);
  stop(first, SIGKILL);
  const pid_t second = startService();
  ASSERT_GT(second, 0);
  setClock("2004-7-17 2:00:01");
  const auto state = stateFileOf(where_);
  while (readAll(state).find("last 2004-7-17 2:00:00") == std::string::npos) ::usleep(10000);
  setClock("2004-7-17 2:00:40");
  stop(second, SIGTERM);
  const std::string log = readAll(tmp_.path() / "service.log");
  EXPECT_EQ(count(log, "自动备份开始"), 1u) << log;
  EXPECT_EQ(count(log, "备份完成"), 1u) << log;
  EXPECT_TRUE(std::filesystem::exists(tmp_.path() / "a.tar.zst"));
}

// `--auto` with the saved schedule: one with a next run is saved and served
// (the running service reads it again); the editor's defaults and one that
// ended say so and exit 1, leaving the saved schedule, its state and the
// running service as they were.
struct AutoCase {
  std::string name;
  std::map<std::string, std::string> schedule;  // over the defaults of start(); "defaults": none at all
  bool runs;
};

class AutoStart : public ServiceProcess, public ::testing::WithParamInterface<AutoCase> {};

TEST_P(AutoStart, SavesAndServesOnlyAScheduleWithANextRun) {
  const AutoCase& c = GetParam();
  now_ = at("2004-7-17 1:00:00");
  if (c.schedule.count("defaults")) {
    // As the window's fields hold them when nothing was saved, saved as an
    // earlier build did.
    const XmlElement defaults = WriteScheduleXml(ReadScheduleXml(nullptr, now_), now_);
    SaveXmlFile(where_.scheduleFile(), defaults);
    saveState(stateFileOf(where_), SchedulerState::startedAt(now_));
  } else {
    start(c.schedule, !c.runs);
  }
  const pid_t service = startService();
  ASSERT_GT(service, 0);
  const std::string schedule = readAll(where_.scheduleFile()), state = readAll(stateFileOf(where_));
  const Run r = tool({"--auto", (tmp_.path() / "a.tar.zst").string()});
  const Run next = tool({"--next-run"});
  // Read before the service ends, which it says in its account.
  const std::string stateAfter = readAll(stateFileOf(where_));
  int status = 0;
  EXPECT_NE(::waitpid(service, &status, WNOHANG), service) << "the service ended";
  stop(service, SIGTERM);
  if (c.runs) {
    EXPECT_EQ(r.exit, kExitDone) << r.err;
    // The next run kept: saved at 1:00 on the 17th, the 02:00 of that day
    // is not taken, and --auto moves it no further.
    EXPECT_EQ(r.out, "2004-7-18 2:00:00\n");
    EXPECT_EQ(readAll(where_.scheduleFile()), schedule);
    EXPECT_EQ(next.exit, kExitDone) << next.err;
    EXPECT_EQ(next.out, r.out);
    return;
  }
  EXPECT_EQ(r.exit, kExitFailed) << r.out;
  EXPECT_THAT(r.err, ::testing::HasSubstr(std::string(kNoRunLeft)));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(readAll(where_.scheduleFile()), schedule);
  EXPECT_EQ(stateAfter, state);
  EXPECT_EQ(next.exit, kExitFailed);
  EXPECT_THAT(next.err, ::testing::HasSubstr(std::string(kNoRunLeft)));
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, AutoStart,
    ::testing::Values(AutoCase{"TheEditorsDefaults", {{"defaults", ""}}, false},
                      AutoCase{"OneThatEnded",
                               {{"Duration_End_Option", "0"},
                                {"Duration_End_Year", "2004"},
                                {"Duration_End_Month", "7"},
                                {"Duration_End_Day", "1"}},
                               false},
                      AutoCase{"OneStillToRun", {}, true}),
    [](const auto& info) { return info.param.name; });

// `--auto` beside a running unit quellin-backup (a stand-in systemctl on
// PATH, whose ExecStart is this build): a unit of this installation, by its
// store or by its main process, is reloaded when its main process is this
// build's service, else stopped and started, which starts this build's; one
// of another installation is left alone and this installation's own service
// starts, or is signalled when it runs. Whichever serves makes the due run's
// archive; a reload or stop that fails is said, with status 1.
struct UnitCase {
  std::string name;
  std::string environment;  // the unit's Environment=; {ours} and {other} stand for stores
  bool mainPidIsOurService;
  bool ourServiceRuns;
  int reloadStatus;
  std::string asked;  // what systemctl was asked to do: "reload", "stop start" or nothing
  int exit;
};
void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

class BesideAUnit : public ServiceProcess, public ::testing::WithParamInterface<UnitCase> {
 protected:
  void TearDown() override {
    std::ifstream pid(pidFileOf(where_));
    if (long long n = 0; pid >> n && n > 0) {
      ::kill(static_cast<pid_t>(n), SIGTERM);
      while (::kill(static_cast<pid_t>(n), 0) == 0) ::usleep(10000);
    }
    if (other_ > 0) stop(other_, SIGKILL);
  }
  // Some other code, as a unit's main process.
  pid_t otherCode() {
    other_ = ::fork();
    if (other_ == 0) {
      for (;;) ::pause();
    }
    return other_;
  }
  void standInUnit(const std::string& environment, pid_t mainPid, int reloadStatus) {
    firstOnPath_ = tmp_.path() / "bin";
    std::filesystem::create_directories(firstOnPath_);
    std::ofstream(unitMain()) << mainPid << "\n";
    const std::string m = "'" + unitMain().string() + "'", exe = std::string("'") + QUELLINBACKUP_PATH + "'";
    const std::string status = std::to_string(reloadStatus);
    const auto script = firstOnPath_ / "systemctl";
    // As systemd does: a stop waits until the main process has ended.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "echo \"$*\" >>'" << calls().string() << "'\n"
                          << "case \"$1\" in\n"
                          << "  is-active) exit 0 ;;\n"
                          << "  show) echo \"MainPID=$(cat " << m << ")\"; echo '" << environment
                          << "'; echo \"ExecStart={ path=" << QUELLINBACKUP_PATH << " ; argv[]=" << QUELLINBACKUP_PATH
                          << " --service ; }\"; exit 0 ;;\n"
                          << "  reload) [ " << status << " = 0 ] && kill -HUP \"$(cat " << m << ")\"; exit " << status
                          << " ;;\n"
                          << "  stop) [ " << status << " = 0 ] || exit " << status << "; p=$(cat " << m
                          << "); kill \"$p\"; while kill -0 \"$p\" 2>/dev/null && ! grep -q '^State:.*Z' /proc/$p/status;"
                          << " do sleep 0.02; done; exit 0 ;;\n"
                          << "  start) " << exe << " --service </dev/null >/dev/null 2>>'"
                          << (tmp_.path() / "unit.err").string() << "' & echo $! >" << m << "; exit 0 ;;\n"
                          << "esac\n"
                          << "exit 1\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  std::filesystem::path calls() const { return tmp_.path() / "systemctl.calls"; }
  std::filesystem::path unitMain() const { return tmp_.path() / "unit.main"; }
  pid_t pidInFile() {
    std::ifstream in(pidFileOf(where_));
    long long n = 0;
    return in >> n ? static_cast<pid_t>(n) : 0;
  }
  pid_t other_ = -1;
};

TEST_P(BesideAUnit, StartsOrReloadsOnlyThisInstallationsService) {
  const UnitCase& c = GetParam();
  now_ = at("2004-7-16 15:00:00");
  start();
  const pid_t running = c.ourServiceRuns ? startService() : 0;
  std::string environment = c.environment;
  for (const auto& [mark, root] : {std::pair<std::string, std::string>{"{ours}", where_.registryRoot.string()},
                                   {"{other}", (tmp_.path() / "other" / "registry").string()}})
    if (const auto at = environment.find(mark); at != std::string::npos) environment.replace(at, mark.size(), root);
  // Another installation's unit runs some other process.
  standInUnit(environment, c.mainPidIsOurService ? running : otherCode(), c.reloadStatus);

  const Run r = tool({"--auto", (tmp_.path() / "a.tar.zst").string()});
  EXPECT_EQ(r.exit, c.exit) << r.out << r.err;
  for (const std::string verb : {"reload", "restart", "stop", "start"})
    EXPECT_EQ(readAll(calls()).find(verb + " ") != std::string::npos,
              (" " + c.asked + " ").find(" " + verb + " ") != std::string::npos)
        << verb << readAll(calls());
  if (c.exit != kExitDone) {
    EXPECT_THAT(r.err, ::testing::HasSubstr("systemctl " + c.asked.substr(0, c.asked.find(' ')) + " quellin-backup failed"));
    if (running > 0) stop(running, SIGTERM);
    return;
  }
  EXPECT_EQ(r.err.find("systemctl stop") != std::string::npos, c.asked == "stop start") << r.err;
  // The next run kept as saved at 15:00 on the 16th.
  EXPECT_EQ(r.out, "2004-7-17 2:00:00\n");
  // This build's service serves the schedule: the unit's (reloaded, or
  // started anew) or ours (signalled when it ran, else started).
  const pid_t ours = pidInFile();
  ASSERT_GT(ours, 0);
  if (running > 0) EXPECT_EQ(ours, running);
  if (c.asked == "stop start") {
    std::ifstream main(unitMain());
    long long n = 0;
    EXPECT_TRUE(main >> n && n == ours) << "the unit's main process is not the service";
  }
  EXPECT_EQ(::kill(ours, 0), 0);
  // Its due run, made late, writes the archive.
  setClock("2004-7-18 2:00:01");
  for (int i = 0; i < 6000 && readAll(stateFileOf(where_)).find("result done") == std::string::npos; ++i)
    ::usleep(10000);
  EXPECT_THAT(readAll(stateFileOf(where_)), ::testing::HasSubstr("last 2004-7-18 2:00:00\nresult done\n"));
  EXPECT_TRUE(std::filesystem::exists(tmp_.path() / "a.tar.zst"));
  if (running > 0) stop(running, SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(
    Units, BesideAUnit,
    ::testing::Values(
        UnitCase{"AnotherInstallationsUnit", "Environment=LUMORA_REGISTRY_ROOT={other}", false, false, 0, "",
                 kExitDone},
        UnitCase{"AnotherInstallationsUnitBesideOurRunningService", "Environment=LUMORA_REGISTRY_ROOT={other}", false,
                 true, 0, "", kExitDone},
        UnitCase{"AnotherInstallationsUnitOfTheDefaultStore", "Environment=LANG=C.UTF-8", false, false, 0, "",
                 kExitDone},
        // Its main process (a child of the test's) runs other code than this build.
        UnitCase{"ThisInstallationsUnitByItsStore", "Environment=\"A=b c\" LUMORA_REGISTRY_ROOT={ours}", false, false,
                 0, "stop start", kExitDone},
        UnitCase{"ThisInstallationsUnitByItsMainProcess", "Environment=", true, true, 0, "reload", kExitDone},
        UnitCase{"ThisInstallationsUnitFailingItsReload", "Environment=", true, true, 1, "reload", kExitFailed},
        UnitCase{"ThisInstallationsUnitFailingItsStop", "Environment=LUMORA_REGISTRY_ROOT={ours}", false, false, 1,
                 "stop", kExitFailed}),
    [](const auto& info) { return info.param.name; });

// The pid file is trusted only as its lock tells: one naming the running
// service of another installation (copied by hand, or a stale number) gets
// no signal, and this installation's own service starts; a second service
// of one installation does not start beside the first.
TEST_F(ServiceProcess, OneServiceAnInstallationWhateverItsPidFileSays) {
  start();
  const std::filesystem::path other = tmp_.path() / "other";
  std::filesystem::create_directories(other / "file");
  sys::RegistryStore(other / "registry").write(std::string(config::kQuellinKey) + "syspath", other.string());
  config::quellin(other / "registry")
      .writeConnectString("driver={sqlite};server=" + other.string() + ";database=LumoraOA;uid=;pwd=");
  makeSchemaDatabase(config::quellin(other / "registry").ConnectString());
  const pid_t others = ::fork();
  if (others == 0) {
    ::setenv("LUMORA_REGISTRY_ROOT", (other / "registry").c_str(), 1);
    ::setenv("LUMORA_BACKUP_CLOCK", clock_.c_str(), 1);
    ::dup2(::open((tmp_.path() / "other.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600), 2);
    ::execl(QUELLINBACKUP_PATH, QUELLINBACKUP_PATH, "--service", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  while (!std::filesystem::exists(other / "QuellinBackUp.pid")) ::usleep(10000);
  std::filesystem::copy_file(other / "QuellinBackUp.pid", pidFileOf(where_));

  const Run r = tool({"--auto", (tmp_.path() / "a.tar.zst").string()});
  EXPECT_EQ(r.exit, kExitDone) << r.err;
  const pid_t ours = runningServiceOf(where_);
  EXPECT_GT(ours, 0);
  EXPECT_NE(ours, others);
  EXPECT_EQ(readAll(pidFileOf(where_)), std::to_string(ours) + "\n");

  // A second one ends at once; should it serve, the safety net ends it.
  const pid_t second = ::fork();
  if (second == 0) {
    ::setenv("LUMORA_REGISTRY_ROOT", where_.registryRoot.c_str(), 1);
    ::dup2(::open((tmp_.path() / "second.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    ::execl(QUELLINBACKUP_PATH, QUELLINBACKUP_PATH, "--service", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  for (int i = 0; i < 6000 && ::waitpid(second, &status, WNOHANG) != second; ++i) ::usleep(10000);
  if (::kill(second, 0) == 0) {
    stop(second, SIGKILL);
    ADD_FAILURE() << "a second service of the installation started";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitFailed);
  EXPECT_THAT(readAll(tmp_.path() / "second.err"),
              ::testing::HasSubstr("本安装的自动备份服务已在运行（进程 " + std::to_string(ours) + "）"));
  EXPECT_EQ(runningServiceOf(where_), ours);
  stop(others, SIGTERM);
  ::kill(ours, SIGTERM);
  while (::kill(ours, 0) == 0) ::usleep(10000);
}

// A service of its own that cannot start is said, with status 1, and the
// window's 自动备份 takes the same road.
TEST_F(ServiceProcess, AnOwnServiceThatCannotStartIsSaid) {
  start();
  sys::RegistryStore(where_.registryRoot)
      .write(std::string(config::kQuellinKey) + "SysBackUp", (tmp_.path() / "a.tar.zst").string());
  const std::string problem =
      serveAutomaticBackup(where_, nullptr, tmp_.path() / "a.tar.zst", [this] { return now_; },
                           tmp_.path() / "no" / "QuellinBackUp")
          .problem;
  EXPECT_THAT(problem, ::testing::HasSubstr("自动备份服务没有启动：无法运行 " + (tmp_.path() / "no" / "QuellinBackUp").string()));
  EXPECT_FALSE(std::filesystem::exists(pidFileOf(where_)));
}

}  // namespace
}  // namespace lumora::backup
