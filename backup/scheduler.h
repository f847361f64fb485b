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
  // The due time of a run begun and not ended: a service that ends
  // mid-run leaves it.
  std::optional<Date> running;
  // Why the last run's lines are not in the log; empty when they are.
  std::string unlogged;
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

// What the state says of a last run that did not complete, or whose log
// was not written: when it was due, how it ended and why (at most `reasons`
// of its lines, then where the rest is), one a line; nullopt when it
// completed, logged, or none ran.
std::optional<std::string> lastRunProblem(const Installation& where, const SchedulerState& state,
                                          std::size_t reasons = 100);

// A due run that did not happen: cut short (its mark stands, no service
// runs) or due while no service ran, with the reason told for it. A due
// time before the schedule was started is the start's to make, not missed.
struct MissedRun {
  Date due;
  std::string reason;
};
inline constexpr std::string_view kRunCut = "自动备份服务在这次备份结束前就结束了（被终止、崩溃或系统重启）";
inline constexpr std::string_view kNoServiceThen = "到期时本安装的自动备份服务没有运行";
std::optional<MissedRun> missedRun(const XmlElement& schedule, const SchedulerState& state, const Date& now,
                                   bool serviceRuns);
// The state with the missed run kept as a failed run: told as one, and
// tried again at the next due time.
void recordMissedRun(const XmlElement& schedule, SchedulerState& state, const MissedRun& missed, const Date& now);
// The log's line of a missed run.
std::string missedRunLine(const MissedRun& missed);

// The state as the administrator is told it at `now` (--next-run, the
// window): the saved one, with a missed run counted in when no service of
// the installation runs to tell it.
SchedulerState toldState(const Installation& where, const Date& now);

// A backup of the installation that completed (by hand or scheduled): the
// runs that failed before it are told no longer (the log keeps them), and a
// due run that did not happen counts as made.
void noteCompletedBackup(const Installation& where, const Date& at);

// The service's first line once it waits, which `startOrReloadService`
// waits for from a service it starts.
inline constexpr std::string_view kServiceStarted = "自动备份服务已启动";

// "自动备份": writes the schedule (its next run computed) and the archive
// path, and starts the schedule afresh; a failed or missed run of the
// schedule before stays told (a missed one written into the state and the
// log). A schedule that has no next run is refused (std::runtime_error,
// kNoRunLeft) before anything is written.
void startAutomaticBackup(const Installation& where, const XmlElement& schedule, const std::filesystem::path& archive,
                          const Date& now);

class Scheduler {
 public:
  // `log` writes a line and says why it was not written (empty: it was).
  Scheduler(Installation where, std::function<Date()> now, std::function<Outcome()> run,
            std::function<std::string(const std::string&)> log);
  enum class Tick { Waiting, Ran, NoRunLeft };
  // Runs the backup once when it is due: now at or after the due time and
  // the due time after the last run.
  Tick tick();
  // At the service's start: a due run that did not happen is written into
  // the state and the log, and made up by the next tick.
  void tellMissedRun();
  // Reads the schedule file and the state again (SIGHUP).
  void reload();
  std::optional<Date> due() const;

 private:
  Installation where_;
  std::function<Date()> now_;
  std::function<Outcome()> run_;
  std::function<std::string(const std::string&)> log_;
  XmlElement schedule_;
  SchedulerState state_;
  bool toldNoRun_ = false;
  std::optional<Date> makeUp_;  // a missed run the next tick makes
};

// The waiting state: ticks until SIGTERM or SIGINT, reloading on SIGHUP.
// `pollMillis` bounds each wait (a clock handed in needs short ones).
int runService(Scheduler& scheduler, const std::function<Date()>& now, int pollMillis);

// Makes the installation's service read the schedule again, or starts it:
// the systemd unit quellin-backup when it runs for this installation (its
// main process is the one of our pid file, or its LUMORA_REGISTRY_ROOT is
// our store), else our detached `QuellinBackUp --service` with its pid
// file; a unit serving another installation is left alone. A service that
// runs other code than `executable` (an earlier build) is ended and this
// one's started (the unit restarted), and `notice` says so. A service it
// starts is waited for until it waits for the schedule (kServiceStarted).
struct ServiceStart {
  std::string problem;  // why it is not served; empty on success
  std::string notice;   // one line when an earlier build's service was replaced
};
ServiceStart startOrReloadService(const Installation& where, const std::filesystem::path& executable);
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
// 0 when none runs. A process that has ended (a zombie too) is none.
pid_t runningServiceOf(const Installation& where);
// The second kind alone: a service of an earlier build that locks nothing.
pid_t unlockedServiceOf(const Installation& where);
// Ends the process (SIGTERM, after a while SIGKILL) and waits until it has
// ended; false when it could not be ended.
bool endService(pid_t pid);
// The line said when an earlier build's service was ended for this one.
std::string replacedServiceLine(pid_t pid);

}  // namespace lumora::backup
