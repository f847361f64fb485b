// The automatic backup: when the saved schedule is due, one backup run,
// with the last run kept on disk so that a restart neither repeats a run nor
// loses one. `QuellinBackUp --service` waits in this; "自动备份" and
// `--auto` save the schedule and start, reload or replace it. While it runs
// the service keeps its own account in the state (its build, its process,
// what it does, when its work last moved), and every teller judges that
// account against the clock.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/cli.h"
#include "backup/core.h"
#include "backup/schedule.h"

namespace lumora::backup {

// What a service says of itself, written by the service alone.
struct ServiceAccount {
  pid_t pid = 0;          // 0: no account
  std::string build;      // the build id of its program (buildIdOf)
  std::string program;    // its program's path
  std::optional<Date> up;     // when it started
  std::optional<Date> seen;   // when it last renewed the account
  std::optional<Date> begun;  // while in a run: when the run began
  std::optional<Date> moved;  // while in a run: when its work last moved
  std::string heard;          // the last reload asked of it that it read
  // The data folder it serves, as it started there, and that folder's
  // identity then (device and inode): a service serves only the folder
  // it started in.
  std::string folder, folderId;
  // When it ended as asked (SIGTERM, SIGINT); unset while it runs, or when
  // it was killed.
  std::optional<Date> ended;
  // The same moments by the clock that does not step (toolSteady), and
  // the boot they were counted in: what the tellers judge it by.
  std::string boot;
  std::optional<long long> seenSteady, movedSteady;
};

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
  ServiceAccount account;
  // A reload a tool asked for (the service copies it into its account).
  std::string asked;
  // A due run that did not happen, told already, for the next service
  // start to make up.
  std::optional<Date> makeUp;
  // When the service found the clock moved back (a record later than
  // now): the next run is counted from then until one is made.
  std::optional<Date> clockBack;
  // A service taking the lock, until it writes its account: its pid, and
  // when it began, by the steady clock and the wall clock.
  struct Starting {
    pid_t pid = 0;
    long long steady = 0;
    std::optional<Date> at;
  };
  Starting starting;
  // The identity of the data folder (as the account's `folderid`) whose
  // service systemd's unit ran: moved along with the folder, it tells the
  // tellers that a reboot looks for the service in the unit; a copy, a
  // folder of another identity, was never the unit's.
  std::string unitFor;
  // The folder a due run found not answering, the run's reasons saying so:
  // the tellers tell that at once, until a run ends otherwise.
  std::string unanswered;
  // The partial files a cut run left where their folder did not answer,
  // until a run removes them.
  std::vector<std::string> partials;
  // The state of a schedule started at `at`, no run made yet.
  static SchedulerState startedAt(const Date& at) {
    SchedulerState s;
    s.savedAt = at;
    return s;
  }
};
std::filesystem::path stateFileOf(const Installation& where);
// Above anything the service writes (it caps the reasons it keeps, and
// their length): a bigger state is no state of ours.
inline constexpr std::size_t kStateBytes = 256 * 1024;
// The state as read, or why it cannot be taken for one (no regular file,
// past the bound, a line that does not parse): then it is the empty state.
// The problem's step runs `autoCommand` (toolCommand(where, "--auto")).
struct LoadedState {
  SchedulerState state;
  std::optional<std::string> problem;
};
LoadedState readState(const std::filesystem::path& file, const std::string& autoCommand);
// readState's state alone: what is not a state counts as none.
SchedulerState loadState(const std::filesystem::path& file);
// Written whole under a temporary name and renamed in; throws
// std::runtime_error with the reason in one line when it cannot be.
void saveState(const std::filesystem::path& file, const SchedulerState& state);
// The state changed under its lock, so that the service and a tool never
// write over each other's lines: loaded afresh, changed, saved; the state
// as saved. Throws as saveState.
SchedulerState updateState(const Installation& where, const std::function<void(SchedulerState&)>& change);

// How often a waiting service renews its account, and how long an account
// not renewed, or a run whose work has not moved, may stand before the
// tellers take the service for stopped or hung. Judged against the tool's
// clock.
inline constexpr long long kKeepUpSeconds = 60;
// A run renews its state as its work moves, at most this often: each
// file and each piece read asks, so a healthy run renews within the
// minute whatever phase it is in.
inline constexpr long long kRenewSeconds = 10;
inline constexpr long long kStallSeconds = 600;
// The seconds from one time to another, by which all of these are judged.
inline long long secondsBetween(const Date& from, const Date& to) { return secondsOf(to) - secondsOf(from); }

// The due time of the next run, nullopt when the schedule has none left.
// Before the first run it is the saved NextActionDateTime; after it, the
// next occurrence after the last run.
std::optional<Date> dueTime(const XmlElement& schedule, const SchedulerState& state);
// As at `now`: a record later than now (the last run, or the start) is a
// clock that moved back, never a run still to wait for; the next due run
// is then the schedule's first from now.
std::optional<Date> dueTime(const XmlElement& schedule, const SchedulerState& state, const Date& now);
// The time the clock moved back from, when the state records one later
// than now; nullopt when it records none.
std::optional<Date> clockMovedBackFrom(const SchedulerState& state, const Date& now);

// The last run to remember after a run due at `due`: runs missed meanwhile
// are not made up one by one.
Date lastRunAfter(const XmlElement& schedule, const Date& due, const Date& now);

// A schedule with no next run, as --next-run, the service and "自动备份" say.
inline constexpr std::string_view kNoRunLeft = "备份时间调度中没有需要执行的备份";

// No process holds the pid file: what the tellers say before the step.
inline constexpr std::string_view kNotServing = "本安装的自动备份服务现在没有运行，到期时不会备份。";

// What follows the telling of a run that did not complete: whether a
// service will try again at the next due time.
enum class NextTry {
  Serves,     // this build's service serves: it tries at the next due time
  NoService,  // none runs: the one step that starts it
  Told,       // the service's own problem was told, with its step
};

// What the state says of a last run that did not complete, or whose log
// was not written: when it was due, how it ended and why (at most `reasons`
// of its lines, then where the rest is), one a line; nullopt when it
// completed, logged, or none ran.
std::optional<std::string> lastRunProblem(const Installation& where, const SchedulerState& state,
                                          std::size_t reasons = 100, NextTry next = NextTry::Serves);

// A due run that did not happen: cut short (its mark stands, or the log's
// last line begins it, and no service runs), missed while the service was
// stopped, or due while no service ran, with the reason told for it. A due
// time before the schedule was started is the start's to make, not missed.
struct MissedRun {
  Date due;
  std::string reason;
};
inline constexpr std::string_view kRunCut = "自动备份服务在这次备份结束前就结束了（被终止、崩溃或系统重启）";
inline constexpr std::string_view kNoServiceThen = "到期时本安装的自动备份服务没有运行";
inline constexpr std::string_view kServiceStoppedThen =
    "到期时本安装的自动备份服务停住或挂起了（没有再更新它的状态，也没有运行这次备份）";
// The reason of a run due while no service ran: stopped or hung when the
// state's account says that the service was up before the due time and
// ended as asked after it (it would have made the run had it gone on),
// else none ran.
std::string noServiceReason(const SchedulerState& state, const Date& due);
// `cutInLog`: the due time of a run the log's last line begins (unendedRunInLog).
std::optional<MissedRun> missedRun(const XmlElement& schedule, const SchedulerState& state, const Date& now,
                                   bool serviceRuns, const std::optional<Date>& cutInLog = std::nullopt);
// The state with the missed run kept as a failed run: told as one, and
// tried again at the next due time.
void recordMissedRun(const XmlElement& schedule, SchedulerState& state, const MissedRun& missed, const Date& now);
// The log's line of a missed run.
std::string missedRunLine(const MissedRun& missed);

// What serves the installation's schedule, judged from the service's
// account and the clock, never from a process being there alone.
struct Serving {
  enum class Kind {
    None,        // no service runs
    Serves,      // this build's service, its account kept up
    Starting,    // this build's program holds the pid file, its account not written yet
    NoAccount,   // a service that keeps no account: an earlier build's
    OtherBuild,  // its account names another build
    NotKeptUp,   // waiting, its account not renewed within kStallSeconds
    Stalled,     // in a run whose work has not moved within kStallSeconds
    Unwritable,  // it cannot write its state: `why` is its own line
    Stuck,       // this build's program has held the lock past kKeepUpSeconds without an account
    Elsewhere,   // its account names another data folder than this installation's
  };
  Kind kind = Kind::None;
  pid_t pid = 0;
  ServiceAccount account;
  std::string why;
  // Elsewhere: the folder it serves is this installation's, moved (the
  // same identity) or gone, not another installation's that is still there.
  bool movedHere = false;
  // Starting, Stuck: when it began to take the lock, by the state.
  std::optional<Date> heldSince;
  // A service runs, of whatever kind.
  bool holds() const { return kind != Kind::None; }
  // This build's service serves the schedule.
  bool serves() const { return kind == Kind::Serves || kind == Kind::Starting; }
};
// The build id of a program file: its ELF build id, else the SHA-256 of its
// bytes (a copy of a build is that build). Empty when it cannot be read.
std::string buildIdOf(const std::filesystem::path& program);
// This program's build id.
const std::string& thisBuild();
Serving judgeServing(const Installation& where, const SchedulerState& state, const Date& now,
                     const std::string& build);
// The words for a service that does not serve as this build's, with the
// one step that mends it; empty when it serves, or none runs.
std::string servingProblem(const Installation& where, const Serving& serving, const SchedulerState& state,
                           const XmlElement& schedule, const Date& now);

// What the tellers say of an installation whose service the systemd unit
// ran (its state says so for this folder) while the unit is given another
// store now, the installation having moved: with the step that gives the
// unit this store; nullopt otherwise, or without systemd.
std::optional<std::string> movedUnitProblem(const Installation& where, const SchedulerState& state);

// What the administrator is told at `now` (--next-run, the window): the
// state, a missed run counted in when no service runs to tell it, the next
// due time, what serves, and the words.
struct Told {
  SchedulerState state;
  std::optional<MissedRun> missed;  // the run counted in, not yet in the state
  Serving serving;
  std::optional<Date> due;
  std::vector<std::string> problems;  // what is told, in order; none when all is well
  SchedulerState::Result result = SchedulerState::Result::None;  // Failed or Incomplete: a non-zero status
  // A file of the schedule that is not one (its state, lock, pid file or
  // schedule): told alone, in one line, status 1.
  std::optional<std::string> unreadable;
};
Told tellSchedule(const Installation& where, const Date& now, std::size_t reasons = 100);

// What a backup could not read below the upload folder, kept in the store
// for the tellers until the next backup that walks it; nothing when the run
// ended before its walk. Said nowhere when the store cannot be written: the
// run says what it could not read itself.
void keepUnreadRecord(const Installation& where, const Outcome& outcome);

// A backup of the installation that completed (by hand or scheduled): the
// runs that failed before it are told no longer (the log keeps them, and
// says the backup ended their telling), and a due run that did not happen
// counts as made. Why the state could not be written; empty when it was,
// or there was nothing to end.
std::string noteCompletedBackup(const Installation& where, const Date& at);

// The service's first line once it waits, which the tool that starts it
// waits for.
inline constexpr std::string_view kServiceStarted = "自动备份服务已启动";

// Why the archive a schedule writes could never be written there: what
// lies on its path in the place of its folder is a file; one line with the
// step, nullopt otherwise. Judged when a schedule is saved and by every
// teller, before the due time, after targetRefusal (which judges what lies
// at the path itself: archiveKindRefusal).
std::optional<std::string> archivePathProblem(const Installation& where, const std::filesystem::path& archive);

// The window's "自动备份": writes the schedule (its next run computed) and
// the archive path, and starts the schedule afresh; a failed or missed run
// of the schedule before stays told (a missed one written into the state
// and the log). A schedule that has no next run is refused
// (std::runtime_error, kNoRunLeft) before anything is written.
void startAutomaticBackup(const Installation& where, const XmlElement& schedule, const std::filesystem::path& archive,
                          const Date& now);

class Scheduler {
 public:
  // `log` writes a line and says why it was not written (empty: it was).
  // `steady`: the clock its progress is counted by (toolSteady).
  Scheduler(Installation where, std::function<Date()> now, std::function<Outcome()> run,
            std::function<std::string(const std::string&)> log, std::function<Steady()> steady = toolSteady);
  enum class Tick { Waiting, Ran, NoRunLeft };
  // Runs the backup once when it is due: now at or after the due time and
  // the due time after the last run.
  Tick tick();
  // At the service's start: a due run that did not happen is written into
  // the state and the log, and made up by the next tick.
  void tellMissedRun();
  // Reads the schedule file and the state again (SIGHUP), and answers a
  // reload a tool asked for.
  void reload();
  std::optional<Date> due() const;
  // As the service: its account is kept in the state from now on, naming
  // the data folder it serves with that folder's identity as it locked it.
  void keepAccount(std::string build, std::string program, std::string folderId);
  // It ends as asked: said in its account, so that a run due while it was
  // stopped is told as such.
  void ended();
  // As the unit's service (systemd runs it): said in the state for its folder.
  void ranByTheUnit() { byUnit_ = true; }
  // The state is written only while `here` says the data folder is the one
  // it serves.
  void writeOnlyWhile(std::function<bool()> here) { here_ = std::move(here); }
  // The account renewed once kKeepUpSeconds have passed since it last was,
  // or now when `now`.
  void keepUp(bool now = false);
  // The run's own work moved (bytes packed, a copy written): said in the
  // account at most once in kRenewSeconds. Safe from any thread.
  void moved();

 private:
  // Changes the state on disk and in memory; a state that cannot be
  // written is said once until it can be again.
  void save(const std::function<void(SchedulerState&)>& change);
  void account(SchedulerState& s, const Date& now, const Steady& steady) const;
  Installation where_;
  std::function<Date()> now_;
  std::function<Outcome()> run_;
  std::function<std::string(const std::string&)> log_;
  std::function<Steady()> steady_;
  XmlElement schedule_;
  SchedulerState state_;
  bool toldNoRun_ = false;
  std::optional<Date> makeUp_;  // a missed run the next tick makes
  // The account, when kept: this service's build and program.
  std::optional<std::pair<std::string, std::string>> self_;
  std::string folderId_;
  std::function<bool()> here_;
  std::optional<Date> up_, activeAt_;
  std::optional<long long> keptAt_, movedAt_;  // by the steady clock
  std::string answer_;  // the reload asked that the account says it heard
  bool unwritableSaid_ = false;
  bool byUnit_ = false;
  std::mutex saving_;
};

// The waiting state: ticks until SIGTERM or SIGINT (0), reloading on
// SIGHUP. `pollMillis` bounds each wait (a clock handed in needs short
// ones); `waiting` runs before each; `serves`, before each tick, ends it
// (status 1) when it says the service serves no more.
int runService(Scheduler& scheduler, const std::function<Date()>& now, int pollMillis,
               const std::function<void()>& waiting = {}, const std::function<bool()>& serves = {});

// ---------------------------------------------------------------- the service's process

std::filesystem::path pidFileOf(const Installation& where);

// What makes a process this installation's service: an exclusive lock
// (flock) on its data folder itself, which moves with the folder and which
// no pid file removed or replaced voids, and its pid file, holding its pid
// and locked as earlier builds lock it. Let go at its end, the pid file
// removed while it is still its own.
class ServiceLock {
 public:
  explicit ServiceLock(const Installation& where);
  ~ServiceLock();
  ServiceLock(const ServiceLock&) = delete;
  ServiceLock& operator=(const ServiceLock&) = delete;
  // False when another service of this installation holds it.
  bool held() const { return folder_ >= 0; }
  pid_t holder() const { return holder_; }
  // The data folder's identity (device and inode) as it was locked.
  const std::string& identity() const { return identity_; }
  // Why the folder at the data folder's path is no longer the one it
  // locked (moved away, or gone), in one line naming where it went when
  // it can be told; nullopt while it is.
  std::optional<std::string> folderLeft() const;
  // Where the locked folder lies now (its path moved along); empty when
  // it was removed.
  std::filesystem::path folderNow() const;
  // Puts its pid file back where the path no longer names it (removed,
  // something else put there, another number written into it).
  void keepPidFile();

 private:
  std::filesystem::path folderPath_, registryRoot_, file_;
  int folder_ = -1, fd_ = -1;
  pid_t holder_ = 0;
  std::string identity_, text_;
};
// A service about to take the lock says so in the state first, with when
// by both clocks: one that holds the lock and writes no account is then
// told once kKeepUpSeconds have passed.
void noteServiceStarting(const Installation& where, pid_t pid, const Steady& steady, const Date& now);
// This installation's running service: the process that holds the lock on
// its data folder, else (a service of the previous build) the one that
// holds its pid file's lock or, for a service of an earlier build that
// locked nothing, the QuellinBackUp its pid file names if that keeps no
// pid file open and runs another build; 0 when none runs. A process that
// has ended (a zombie too) is none.
pid_t runningServiceOf(const Installation& where);
// The second kind alone: a service of an earlier build that locks nothing.
pid_t unlockedServiceOf(const Installation& where);
namespace detail {
// Where the kernel's list of locks is read. The tests point it at one
// that lacks a lock held, as a read of /proc/locks does when a lock listed
// before it is let go meanwhile.
extern std::string locksListing;
}  // namespace detail

// How a service was ended.
struct Ended {
  bool ended = false;
  bool killed = false;  // it did not end within the wait and was killed
};
// Ends the process: SIGTERM (and SIGCONT, for one that was stopped); one
// that has not ended once the clock passed a minute is killed. Waits until
// it has ended.
// `hook` is called with "ending" first: a test's hook that throws stands
// for a process the system holds (uninterruptible sleep), which no signal ends.
Ended endService(pid_t pid, const std::function<Date()>& clock,
                 const std::function<void(std::string_view)>& hook = {});
// The words for a service that could not be ended, with what releases it.
std::string unendedServiceText(const Installation& where, pid_t pid);
// The line said when an earlier build's service was ended for this one.
std::string replacedServiceLine(pid_t pid, const Serving& serving);

// What the tool that ended a service records of it: a run it cut (its
// mark, the log's last line, or the due run when it had to be killed), or
// a due run missed while it was stopped, kept as a failed run for the next
// service to make up, with its line in the log. Why the state could not be
// written; empty when it was.
// `by` is the act that ended it, as the words name it ("QuellinBackUp --auto").
std::string recordEndedService(const Installation& where, const Serving& ended, const Ended& how, const Date& now,
                               std::string_view by);

// The administrator's "自动备份" and `--auto`: starts, reloads or replaces
// the installation's service, then checks that what serves is this build's
// (`executable`'s). `schedule` is the window's new schedule; null for
// --auto, which keeps the saved one and its next run. The service is the
// systemd unit quellin-backup when it runs for this installation (its main
// process is the one of our pid file, or its LUMORA_REGISTRY_ROOT is our
// store), else our detached `QuellinBackUp --service`; a unit serving
// another installation is left alone. The old service is ended before the
// state is written. Refusals before anything is done (no run left, a place
// of another installation) throw std::runtime_error. The archive is saved
// absolute, from this process's folder; a run the named database would
// refuse (lookAtDatabases) is its problem once the service serves.
struct ServiceStart {
  std::string problem;  // why this build's service does not serve; empty on success
  std::string notice;   // one line when an earlier or hung service was replaced
  std::optional<Date> due;  // the next due time served
};
ServiceStart serveAutomaticBackup(const Installation& where, const XmlElement* schedule,
                                  const std::filesystem::path& archive, const std::function<Date()>& clock,
                                  const std::filesystem::path& executable,
                                  const std::function<void(std::string_view)>& hook = {});

// Why a backup or restore cannot take the run lock: which process holds
// it, since when, and what to do; empty when none does.
// `act` is what waits for it: "备份" or "还原".
std::string heldRunText(const Installation& where, const Date& now, std::string_view act = "备份");

}  // namespace lumora::backup
