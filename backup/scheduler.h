// The automatic backup: when the saved schedule is due, one backup run,
// with the last run kept on disk so that a restart neither repeats a run nor
// loses one. `QuellinBackUp --service` waits in this; "自动备份" and
// `--auto` save the schedule and start or reload it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/core.h"
#include "backup/schedule.h"

namespace lumora::backup {

// What the scheduler keeps beside the schedule file.
struct SchedulerState {
  std::optional<Date> savedAt;  // when the automatic backup was last started
  std::optional<Date> lastRun;  // the due time of the last run
  // How the last run ended; why, when it did not complete (one line each).
  enum class Result { None, Done, Incomplete, Failed };
  Result result = Result::None;
  std::vector<std::string> reasons;
  // The state of a schedule started at `at`, no run made yet.
  static SchedulerState startedAt(const Date& at) {
    SchedulerState s;
    s.savedAt = at;
    return s;
  }
};
std::filesystem::path stateFileOf(const Installation& where);
SchedulerState loadState(const std::filesystem::path& file);
void saveState(const std::filesystem::path& file, const SchedulerState& state);

// The due time of the next run, nullopt when the schedule has none left.
// Before the first run it is the saved NextActionDateTime; after it, the
// next occurrence after the last run.
std::optional<Date> dueTime(const XmlElement& schedule, const SchedulerState& state);

// The last run to remember after a run due at `due`: runs missed meanwhile
// are not made up one by one.
Date lastRunAfter(const XmlElement& schedule, const Date& due, const Date& now);

// A schedule with no next run, as --next-run, the service and "自动备份" say.
inline constexpr std::string_view kNoRunLeft = "备份时间调度中没有需要执行的备份";

// What the state says of a last run that did not complete: when it was
// due, how it ended and why (at most `reasons` of its lines, then where the
// rest is), one a line; nullopt when it completed or none ran.
std::optional<std::string> lastRunProblem(const Installation& where, const SchedulerState& state,
                                          std::size_t reasons = 100);

// The service's first line once it waits, which `startOrReloadService`
// waits for from a service it starts.
inline constexpr std::string_view kServiceStarted = "自动备份服务已启动";

// "自动备份": writes the schedule (its next run computed) and the archive
// path, and starts the schedule afresh. A schedule that has no next run is
// refused (std::runtime_error, kNoRunLeft) before anything is written.
void startAutomaticBackup(const Installation& where, const XmlElement& schedule, const std::filesystem::path& archive,
                          const Date& now);

class Scheduler {
 public:
  Scheduler(Installation where, std::function<Date()> now, std::function<Outcome()> run,
            std::function<void(const std::string&)> log);
  enum class Tick { Waiting, Ran, NoRunLeft };
  // Runs the backup once when it is due: now at or after the due time and
  // the due time after the last run.
  Tick tick();
  // Reads the schedule file and the state again (SIGHUP).
  void reload();
  std::optional<Date> due() const;

 private:
  Installation where_;
  std::function<Date()> now_;
  std::function<Outcome()> run_;
  std::function<void(const std::string&)> log_;
  XmlElement schedule_;
  SchedulerState state_;
  bool toldNoRun_ = false;
};

// The waiting state: ticks until SIGTERM or SIGINT, reloading on SIGHUP.
// `pollMillis` bounds each wait (a clock handed in needs short ones).
int runService(Scheduler& scheduler, const std::function<Date()>& now, int pollMillis);

// Makes the installation's service read the schedule again, or starts it:
// the systemd unit quellin-backup when it runs for this installation (its
// main process is the one of our pid file, or its LUMORA_REGISTRY_ROOT is
// our store), else our detached `QuellinBackUp --service` with its pid
// file; a unit serving another installation is left alone. A service it
// starts is waited for until it waits for the schedule (kServiceStarted).
// Empty on success, else why not.
std::string startOrReloadService(const Installation& where, const std::filesystem::path& executable);
std::filesystem::path pidFileOf(const Installation& where);

// The service's pid file, holding its pid and locked while the service
// runs, so that the process that holds the lock is this installation's
// service whatever a copied or stale file says. Removed when let go.
class ServicePidFile {
 public:
  explicit ServicePidFile(const Installation& where);
  ~ServicePidFile();
  ServicePidFile(const ServicePidFile&) = delete;
  ServicePidFile& operator=(const ServicePidFile&) = delete;
  // False when another service of this installation holds it.
  bool held() const { return fd_ >= 0; }
  pid_t holder() const { return holder_; }

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  pid_t holder_ = 0;
};

// This installation's running service: the process that holds its pid
// file's lock or, for a service of an earlier build that locked nothing,
// the QuellinBackUp its pid file names if that keeps no pid file open;
// 0 when none runs.
pid_t runningServiceOf(const Installation& where);

}  // namespace lumora::backup
