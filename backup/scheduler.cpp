// The automatic backup's scheduler and its service.
#include "backup/scheduler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include "backup/process.h"
#include "config/quellin.h"
#include "platform/sys/registry.h"
#include "platform/value/vb.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

std::optional<Date> parsed(const std::string& text) { return text.empty() ? std::nullopt : Date::parse(text); }

bool isOurService(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  return std::getline(comm, name) && name == "QuellinBackUp";
}

}  // namespace

fs::path stateFileOf(const Installation& where) { return where.systemFolder / "QuellinBackUp.state"; }
fs::path pidFileOf(const Installation& where) { return where.systemFolder / "QuellinBackUp.pid"; }

SchedulerState loadState(const fs::path& file) {
  SchedulerState s;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto sp = line.find(' ');
    if (sp == std::string::npos) continue;
    const std::string key = line.substr(0, sp), value = line.substr(sp + 1);
    if (key == "saved") s.savedAt = parsed(value);
    if (key == "last") s.lastRun = parsed(value);
  }
  return s;
}

void saveState(const fs::path& file, const SchedulerState& s) {
  const fs::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    if (s.savedAt) out << "saved " << vb::formatGeneral(*s.savedAt) << "\n";
    if (s.lastRun) out << "last " << vb::formatGeneral(*s.lastRun) << "\n";
  }
  fs::rename(temp, file);
}

std::optional<Date> dueTime(const XmlElement& schedule, const SchedulerState& state) {
  const auto savedNext = parsed(GetXmlAttribute(&schedule, "NextActionDateTime", ""));
  if (!savedNext) return std::nullopt;
  if (!state.lastRun) {
    // A saved next run before the save is the mark of a schedule without runs.
    if (state.savedAt && *savedNext < *state.savedAt) return std::nullopt;
    return savedNext;
  }
  ScheduleRecord r = ReadScheduleXml(&schedule, *state.lastRun);
  r.LastActionDateTime = *state.lastRun;
  r.NextActionDateTime = std::max(*savedNext, *state.lastRun);
  if (*savedNext > *state.lastRun) return savedNext;  // the saved run is still to come
  const auto next = nextRun(r);
  if (!next || *next <= *state.lastRun) return std::nullopt;
  return next;
}

Date lastRunAfter(const XmlElement& schedule, const Date& due, const Date& now) {
  Date last = due;
  ScheduleRecord r = ReadScheduleXml(&schedule, now);
  for (int i = 0; i < 100000; ++i) {
    r.NextActionDateTime = last;
    const auto next = nextRun(r);
    if (!next || *next > now || *next <= last) break;
    last = *next;
  }
  return last;
}

void startAutomaticBackup(const Installation& where, const XmlElement& schedule, const fs::path& archive,
                          const Date& now) {
  // Saved, it would never run, while the administrator believes it does.
  if (!dueTime(schedule, SchedulerState{now, std::nullopt})) throw std::runtime_error(std::string(kNoRunLeft));
  if (const auto problem = backupPlacesProblem(where, archive)) throw std::runtime_error(*problem);
  SaveXmlFile(where.scheduleFile(), schedule);
  sys::RegistryStore(where.registryRoot)
      .write(std::string(config::kQuellinKey) + std::string(kSysBackUpValue), archive.string());
  saveState(stateFileOf(where), SchedulerState{now, std::nullopt});
}

Scheduler::Scheduler(Installation where, std::function<Date()> now, std::function<Outcome()> run,
                     std::function<void(const std::string&)> log)
    : where_(std::move(where)), now_(std::move(now)), run_(std::move(run)), log_(std::move(log)) {
  reload();
}

void Scheduler::reload() {
  schedule_ = LoadXmlFile(where_.scheduleFile());
  state_ = loadState(stateFileOf(where_));
  toldNoRun_ = false;
}

std::optional<Date> Scheduler::due() const {
  if (schedule_.name != "schedule") return std::nullopt;
  return dueTime(schedule_, state_);
}

Scheduler::Tick Scheduler::tick() {
  const auto due = this->due();
  if (!due) {
    if (!toldNoRun_) log_("自动备份：" + std::string(kNoRunLeft));
    toldNoRun_ = true;
    return Tick::NoRunLeft;
  }
  const Date now = now_();
  if (now < *due) return Tick::Waiting;
  log_("自动备份开始：" + vb::formatGeneral(*due));
  const Outcome o = run_();
  for (const std::string& d : o.details) log_(d);
  for (const std::string& m : o.messages) log_(m);
  state_.lastRun = lastRunAfter(schedule_, *due, now);
  saveState(stateFileOf(where_), state_);
  return Tick::Ran;
}

int runService(Scheduler& scheduler, const std::function<Date()>& now, int pollMillis) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  for (;;) {
    scheduler.tick();
    long long waitMs = pollMillis;
    if (const auto due = scheduler.due()) {
      const long long left = (secondsOf(*due) - secondsOf(now())) * 1000;
      if (left > 0 && left < waitMs) waitMs = left;
    }
    if (waitMs < 10) waitMs = 10;
    timespec ts{static_cast<time_t>(waitMs / 1000), static_cast<long>(waitMs % 1000) * 1000000L};
    const int sig = sigtimedwait(&set, nullptr, &ts);
    if (sig == SIGHUP) scheduler.reload();
    if (sig == SIGTERM || sig == SIGINT) return 0;
  }
}

std::string startOrReloadService(const Installation& where, const fs::path& executable) {
  // The unit we ship, when it is installed and running.
  if (runChild({"systemctl", "is-active", "--quiet", "quellin-backup"}).ok())
    return runChild({"systemctl", "reload", "quellin-backup"}).ok() ? "" : "systemctl reload quellin-backup failed";
  std::ifstream pidIn(pidFileOf(where));
  long long pid = 0;
  if (pidIn >> pid && pid > 0 && isOurService(static_cast<pid_t>(pid))) {
    return ::kill(static_cast<pid_t>(pid), SIGHUP) == 0 ? "" : "the service could not be signalled";
  }
  const pid_t child = ::fork();
  if (child < 0) return "the service could not be started";
  if (child == 0) {
    ::setsid();
    if (::fork() != 0) ::_exit(0);  // detached: not our child any more
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    const std::string exe = executable.string();
    char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("--service"), nullptr};
    ::execv(exe.c_str(), argv);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return "";
}

}  // namespace lumora::backup
