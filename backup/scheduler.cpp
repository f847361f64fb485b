// The automatic backup's scheduler and its service.
#include "backup/scheduler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "backup/process.h"
#include "backup/run_log.h"
#include "config/quellin.h"
#include "platform/sys/registry.h"
#include "platform/value/vb.h"

extern char** environ;

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

std::optional<Date> parsed(const std::string& text) { return text.empty() ? std::nullopt : Date::parse(text); }

// A QuellinBackUp started as the service: a window or a backup of that
// name that took a stale pid file's number is none.
bool isOurService(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!std::getline(comm, name) || name != "QuellinBackUp") return false;
  std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::getline(cmdline, name, '\0');  // the program
  for (std::string arg; std::getline(cmdline, arg, '\0');)
    if (arg == "--service") return true;
  return false;
}

bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::weakly_canonical(a, ec).lexically_normal() == fs::weakly_canonical(b, ec).lexically_normal();
}

// Gone, or ended and not yet reaped (a zombie keeps its name and pid).
bool hasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const auto close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return true;
  return text[close + 2] == 'Z' || text[close + 2] == 'X';
}

// Whether the process runs the program file: the same file, or one of the
// same bytes (this build installed in two places).
bool runsProgram(pid_t pid, const fs::path& program) {
  const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  struct stat running {}, ours {};
  if (::stat(exe.c_str(), &running) != 0 || ::stat(program.c_str(), &ours) != 0) return false;
  if (running.st_dev == ours.st_dev && running.st_ino == ours.st_ino) return true;
  if (running.st_size != ours.st_size) return false;
  std::ifstream a(exe, std::ios::binary), b(program, std::ios::binary);
  std::vector<char> x(1 << 16), y(1 << 16);
  while (a && b) {
    a.read(x.data(), static_cast<std::streamsize>(x.size()));
    b.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (a.gcount() != b.gcount() || !std::equal(x.begin(), x.begin() + a.gcount(), y.begin())) return false;
  }
  return a.eof() && b.eof();
}

}  // namespace

fs::path stateFileOf(const Installation& where) { return where.systemFolder / "QuellinBackUp.state"; }
fs::path pidFileOf(const Installation& where) { return where.systemFolder / "QuellinBackUp.pid"; }

namespace {

constexpr std::pair<SchedulerState::Result, std::string_view> kResultWords[] = {
    {SchedulerState::Result::Done, "done"},
    {SchedulerState::Result::Incomplete, "incomplete"},
    {SchedulerState::Result::Failed, "failed"}};

// The reasons a state keeps of one run; the log has them all.
constexpr std::size_t kStateReasons = 50;

}  // namespace

SchedulerState loadState(const fs::path& file) {
  SchedulerState s;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto sp = line.find(' ');
    if (sp == std::string::npos) continue;
    const std::string key = line.substr(0, sp), value = line.substr(sp + 1);
    if (key == "saved") s.savedAt = parsed(value);
    if (key == "last") s.lastRun = parsed(value);
    if (key == "result")
      for (const auto& [result, word] : kResultWords)
        if (value == word) s.result = result;
    if (key == "reason") s.reasons.push_back(value);
    if (key == "running") s.running = parsed(value);
    if (key == "unlogged") s.unlogged = value;
  }
  return s;
}

void saveState(const fs::path& file, const SchedulerState& s) {
  const fs::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    if (s.savedAt) out << "saved " << vb::formatGeneral(*s.savedAt) << "\n";
    if (s.lastRun) out << "last " << vb::formatGeneral(*s.lastRun) << "\n";
    for (const auto& [result, word] : kResultWords)
      if (s.result == result) out << "result " << word << "\n";
    for (const std::string& r : s.reasons)
      for (const std::string& line : logLines(r)) out << "reason " << line << "\n";
    if (s.running) out << "running " << vb::formatGeneral(*s.running) << "\n";
    for (const std::string& line : logLines(s.unlogged)) out << "unlogged " << line << "\n";
  }
  fs::rename(temp, file);
}

std::optional<std::string> lastRunProblem(const Installation& where, const SchedulerState& state,
                                          std::size_t reasons) {
  using R = SchedulerState::Result;
  if (!state.lastRun) return std::nullopt;
  const bool failed = state.result == R::Failed || state.result == R::Incomplete;
  if (!failed && state.unlogged.empty()) return std::nullopt;
  const std::string when = vb::formatGeneral(*state.lastRun);
  if (!failed) return "上次自动备份（" + when + "）已完成，但它的经过没有写入日志：\n" + state.unlogged;
  std::string text = state.result == R::Failed
                         ? "上次自动备份（" + when + "）没有完成，没有写出新的备份文件："
                         : "上次自动备份（" + when + "）写出的备份文件不完整：";
  for (std::size_t i = 0; i < state.reasons.size() && i < reasons; ++i) text += "\n" + state.reasons[i];
  if (state.reasons.size() > reasons) text += "\n……";
  if (!state.unlogged.empty()) text += "\n" + state.unlogged;
  return text + "\n下次到期时自动备份将再运行；每次备份的经过记在日志 " + logFileOf(where).string() + " 中。";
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

std::optional<MissedRun> missedRun(const XmlElement& schedule, const SchedulerState& state, const Date& now,
                                   bool serviceRuns) {
  if (serviceRuns) return std::nullopt;
  if (state.running) return MissedRun{*state.running, std::string(kRunCut)};
  // No automatic backup was started: nothing was due.
  if (schedule.name != "schedule" || !state.savedAt) return std::nullopt;
  const auto due = dueTime(schedule, state);
  if (!due || now < *due || *due < *state.savedAt) return std::nullopt;
  return MissedRun{*due, std::string(kNoServiceThen)};
}

void recordMissedRun(const XmlElement& schedule, SchedulerState& state, const MissedRun& missed, const Date& now) {
  state.lastRun = schedule.name == "schedule" ? lastRunAfter(schedule, missed.due, now) : missed.due;
  state.result = SchedulerState::Result::Failed;
  state.reasons = {missed.reason};
  state.running.reset();
  state.unlogged.clear();
}

std::string missedRunLine(const MissedRun& missed) {
  return "自动备份（" + vb::formatGeneral(missed.due) + "）没有完成，没有写出新的备份文件：" + missed.reason;
}

SchedulerState toldState(const Installation& where, const Date& now) {
  SchedulerState state = loadState(stateFileOf(where));
  const XmlElement schedule = LoadXmlFile(where.scheduleFile());
  if (const auto missed = missedRun(schedule, state, now, runningServiceOf(where) > 0))
    recordMissedRun(schedule, state, *missed, now);
  return state;
}

void noteCompletedBackup(const Installation& where, const Date& at) {
  using R = SchedulerState::Result;
  std::error_code ec;
  if (!fs::exists(stateFileOf(where), ec)) return;  // no automatic backup to tell of
  SchedulerState state = toldState(where, at);
  if (state.result != R::Failed && state.result != R::Incomplete && state.unlogged.empty()) return;
  state.result = R::Done;
  state.reasons.clear();
  state.unlogged.clear();
  try {
    saveState(stateFileOf(where), state);
  } catch (const std::exception&) {
    // The backup stands whatever the state says; the next run tells anew.
  }
}

void startAutomaticBackup(const Installation& where, const XmlElement& schedule, const fs::path& archive,
                          const Date& now) {
  // Saved, it would never run, while the administrator believes it does.
  if (!dueTime(schedule, SchedulerState::startedAt(now))) throw std::runtime_error(std::string(kNoRunLeft));
  if (const auto problem = backupPlacesProblem(where, archive)) throw std::runtime_error(*problem);
  // What the schedule before it left untold is judged by that schedule.
  const XmlElement before = LoadXmlFile(where.scheduleFile());
  SchedulerState told = loadState(stateFileOf(where));
  const auto missed = missedRun(before, told, now, runningServiceOf(where) > 0);
  if (missed) recordMissedRun(before, told, *missed, now);
  SaveXmlFile(where.scheduleFile(), schedule);
  sys::RegistryStore(where.registryRoot)
      .write(std::string(config::kQuellinKey) + std::string(kSysBackUpValue), archive.string());
  SchedulerState fresh = SchedulerState::startedAt(now);
  // A new schedule mends no run: what failed stays told until one completes.
  if (lastRunProblem(where, told)) {
    fresh.lastRun = told.lastRun;
    fresh.result = told.result;
    fresh.reasons = told.reasons;
    fresh.unlogged = told.unlogged;
  }
  if (missed) fresh.unlogged = appendToLog(where, now, {missedRunLine(*missed)});
  saveState(stateFileOf(where), fresh);
}

Scheduler::Scheduler(Installation where, std::function<Date()> now, std::function<Outcome()> run,
                     std::function<std::string(const std::string&)> log)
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
  if (makeUp_) return makeUp_;
  return dueTime(schedule_, state_);
}

void Scheduler::tellMissedRun() {
  const Date now = now_();
  // This service alone runs now: a mark that stands is a run cut short.
  const auto missed = missedRun(schedule_, state_, now, false);
  if (!missed) return;
  recordMissedRun(schedule_, state_, *missed, now);
  state_.unlogged = log_(missedRunLine(*missed));
  saveState(stateFileOf(where_), state_);
  makeUp_ = missed->due;
}

Scheduler::Tick Scheduler::tick() {
  const auto due = this->due();
  if (!due) {
    if (!toldNoRun_) log_("自动备份：" + std::string(kNoRunLeft));
    toldNoRun_ = true;
    return Tick::NoRunLeft;
  }
  const Date now = now_();
  if (!makeUp_ && now < *due) return Tick::Waiting;
  makeUp_.reset();
  // A backup by hand may have ended the telling meanwhile.
  const SchedulerState saved = loadState(stateFileOf(where_));
  state_.result = saved.result;
  state_.reasons = saved.reasons;
  state_.unlogged = saved.unlogged;
  // Marked as begun: a service that ends mid-run leaves the run to be told.
  state_.running = *due;
  saveState(stateFileOf(where_), state_);
  std::string unlogged;
  const auto log = [&](const std::string& line) {
    if (std::string why = log_(line); !why.empty() && unlogged.empty()) unlogged = std::move(why);
  };
  log("自动备份开始：" + vb::formatGeneral(*due));
  const Outcome o = run_();
  for (const std::string& d : o.details) log(d);
  for (const std::string& m : o.messages) log(m);
  using R = SchedulerState::Result;
  state_.lastRun = lastRunAfter(schedule_, *due, now);
  state_.result = o.ok ? R::Done : o.incomplete ? R::Incomplete : R::Failed;
  // Why, in the state the tool and the window read, what it says first:
  // the run is not taken for done, and the next due time tries again.
  state_.reasons.clear();
  if (!o.ok)
    for (const auto* lines : {&o.messages, &o.details})
      for (const std::string& l : *lines)
        for (std::string& line : logLines(l))
          if (state_.reasons.size() < kStateReasons) state_.reasons.push_back(std::move(line));
  // The log is whole before the state says the run ended: who reads the
  // state finds the run's every line.
  if (!o.ok) {
    const auto next = this->due();
    log(std::string(o.incomplete ? "自动备份写出的备份文件不完整" : "自动备份没有完成，没有写出新的备份文件") +
        "；下次：" + (next ? vb::formatGeneral(*next) : std::string(kNoRunLeft)));
  }
  state_.running.reset();
  state_.unlogged = unlogged;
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

namespace {

// The process holding a write lock on the open file, 0 when none does.
pid_t lockHolder(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return 0;
  return lock.l_pid;
}

}  // namespace

ServicePidFile::ServicePidFile(const Installation& where) : file_(pidFileOf(where)) {
  // A service that lets go removes the file: one locked after that would
  // be a file no one finds, so the lock is taken on what the path names.
  for (int tries = 0; tries < 10; ++tries) {
    const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), file_.string());
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
      holder_ = lockHolder(fd);
      ::close(fd);
      if (holder_ > 0) return;
      continue;
    }
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) == 0 && ::stat(file_.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
        opened.st_dev == named.st_dev) {
      const std::string pid = std::to_string(::getpid()) + "\n";
      if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size())) {
        fd_ = fd;
        return;
      }
      const int error = errno;
      ::close(fd);
      throw std::system_error(error, std::generic_category(), file_.string());
    }
    ::close(fd);
  }
  throw std::runtime_error("the service's pid file could not be taken: " + file_.string());
}

ServicePidFile::~ServicePidFile() {
  if (fd_ < 0) return;
  ::unlink(file_.c_str());
  ::close(fd_);
}

namespace {

// Whether the process is a service of an earlier build, which kept no pid
// file open: one of this build keeps its own open, locked, and one that
// keeps another's serves another installation. False when its files
// cannot be read (then it could not be signalled either).
bool keepsNoPidFileOpen(pid_t pid) {
  std::error_code ec;
  for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end;
       it.increment(ec))
    if (fs::read_symlink(it->path(), ec).filename() == "QuellinBackUp.pid") return false;
  return !ec;
}

}  // namespace

namespace {

// The service of this build's shape: the process that holds the pid file's lock.
pid_t lockingServiceOf(const Installation& where) {
  const int fd = ::open(pidFileOf(where).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const pid_t holder = lockHolder(fd);
  ::close(fd);
  return holder;
}

// How long a service asked to end may take to finish the backup it runs.
constexpr int kEndMillis = 60000;

// Waits until the process has ended (reaped or not), at most `millis`.
bool waitEnded(pid_t pid, int pidfd, int millis) {
  if (pidfd < 0) {
    // Without a pid descriptor: looked at every 20 ms.
    for (int waited = 0; waited < millis && !hasEnded(pid); waited += 20) ::usleep(20000);
    return hasEnded(pid);
  }
  pollfd ended{pidfd, POLLIN, 0};
  for (;;) {
    const int n = ::poll(&ended, 1, millis);
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

}  // namespace

namespace {

// Whether the process is given another store than ours (a pid file copied
// from another installation names that one's service).
bool givenAnotherStore(pid_t pid, const Installation& where) {
  std::ifstream environ("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  constexpr std::string_view name = "LUMORA_REGISTRY_ROOT=";
  for (std::string entry; std::getline(environ, entry, '\0');)
    if (entry.rfind(name, 0) == 0) return !sameFolder(entry.substr(name.size()), where.registryRoot);
  return false;
}

}  // namespace

pid_t unlockedServiceOf(const Installation& where) {
  std::ifstream pidIn(pidFileOf(where));
  long long pid = 0;
  if (!(pidIn >> pid) || pid <= 0 || pid == ::getpid()) return 0;
  const auto p = static_cast<pid_t>(pid);
  if (lockingServiceOf(where) > 0) return 0;
  return isOurService(p) && !hasEnded(p) && keepsNoPidFileOpen(p) && !givenAnotherStore(p, where) ? p : 0;
}

pid_t runningServiceOf(const Installation& where) {
  if (const pid_t holder = lockingServiceOf(where); holder > 0) return holder;
  return unlockedServiceOf(where);
}

bool endService(pid_t pid) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0 && errno == ESRCH) return true;
  // It finishes the backup it runs first; one that hangs is killed, and
  // its cut run is told by the next start.
  bool ended = ::kill(pid, SIGTERM) == 0 ? waitEnded(pid, pidfd, kEndMillis) : hasEnded(pid);
  if (!ended && ::kill(pid, SIGKILL) == 0) ended = waitEnded(pid, pidfd, 10000);
  if (pidfd >= 0) ::close(pidfd);
  return ended;
}

std::string replacedServiceLine(pid_t pid) {
  return "本安装的自动备份服务（进程 " + std::to_string(pid) + "）运行的是本程序的早先版本，已结束它并启动了本版本的服务。";
}

namespace {

constexpr std::string_view kUnit = "quellin-backup";


// systemd's Environment= value: assignments between blanks, each perhaps in
// double quotes.
std::optional<std::string> registryRootIn(const std::string& environment) {
  std::optional<std::string> root;
  std::string word;
  bool quoted = false;
  const auto take = [&] {
    constexpr std::string_view name = "LUMORA_REGISTRY_ROOT=";
    if (word.rfind(name, 0) == 0) root = word.substr(name.size());
    word.clear();
  };
  for (const char c : environment) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      take();
    } else {
      word += c;
    }
  }
  take();
  return root;
}

// Whether the running unit serves this installation: its main process wrote
// our pid file, or it is given our store. Its main process when it does (0
// when it has none).
std::optional<pid_t> unitServes(const Installation& where, pid_t ours) {
  const ChildResult shown =
      runChild({"systemctl", "show", "--property=MainPID", "--property=Environment", std::string(kUnit)});
  if (!shown.ok()) return std::nullopt;
  std::istringstream lines(shown.output);
  pid_t main = 0;
  bool serves = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("MainPID=", 0) == 0) main = static_cast<pid_t>(std::atoll(line.c_str() + 8));
    if (line.rfind("Environment=", 0) == 0)
      if (const auto root = registryRootIn(line.substr(12)); root && sameFolder(*root, where.registryRoot))
        serves = true;
  }
  if (serves || (ours > 0 && main == ours)) return main;
  return std::nullopt;
}

// Starts `executable --service` detached (its own session, not our child)
// and reads what it says until it lets go of its standard error: once it
// waits for the schedule (it said kServiceStarted), or when it ended, and
// then what it said is why it did not start.
std::string startDetached(const fs::path& executable) {
  int said[2];
  if (::pipe2(said, O_CLOEXEC) != 0) return "自动备份服务无法启动：" + std::string(std::strerror(errno));
  // Made before the fork: the child only calls what is safe there.
  const std::string exe = executable.string();
  std::vector<std::string> env = {"LUMORA_BACKUP_DETACHED=1"};
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("LUMORA_BACKUP_DETACHED=", 0) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("--service"), nullptr};
  const std::string cannotRun = "无法运行 " + exe + "\n";
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(said[0]);
    ::close(said[1]);
    return "自动备份服务无法启动：" + std::string(std::strerror(errno));
  }
  if (child == 0) {
    ::setsid();
    if (::fork() != 0) ::_exit(0);  // detached: not our child any more
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(said[1], 2);  // until it waits; then its log alone
    ::close_range(3, ~0U, 0);
    ::execve(exe.c_str(), argv, envp.data());
    (void)!::write(2, cannotRun.data(), cannotRun.size());
    ::_exit(127);
  }
  ::close(said[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(said[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(said[0]);
  if (text.find(kServiceStarted) != std::string::npos) return "";
  std::string why;
  for (const std::string& line : logLines(text)) why += (why.empty() ? "" : " ") + line;
  return "自动备份服务没有启动：" + (why.empty() ? std::string("它没有说明原因就结束了") : why);
}

}  // namespace

ServiceStart startOrReloadService(const Installation& where, const fs::path& executable) {
  const pid_t holder = lockingServiceOf(where);
  const pid_t ours = holder > 0 ? holder : unlockedServiceOf(where);
  // The unit we ship, when it runs for this installation; one serving
  // another installation is that one's to reload.
  if (runChild({"systemctl", "is-active", "--quiet", std::string(kUnit)}).ok())
    if (const auto main = unitServes(where, ours)) {
      // A reload leaves an earlier build's code running: it is restarted.
      const bool current = *main > 0 && !hasEnded(*main) && runsProgram(*main, executable);
      const std::string verb = current ? "reload" : "restart";
      const ChildResult done = runChild({"systemctl", verb, std::string(kUnit)});
      if (!done.ok()) return {"systemctl " + verb + " quellin-backup failed: " + done.reason(), ""};
      return {"", current ? "" : "quellin-backup 服务运行的是本程序的早先版本，已用 systemctl restart 重新启动。"};
    }
  std::string notice;
  if (holder > 0 && runsProgram(holder, executable)) {
    if (::kill(holder, SIGHUP) != 0) return {"the service could not be signalled", ""};
    if (lockingServiceOf(where) == holder) return {};
    // It ended meanwhile: this build's starts.
  } else if (ours > 0) {
    if (!endService(ours))
      return {"本安装的自动备份服务（进程 " + std::to_string(ours) + "）运行的是本程序的早先版本，无法结束它。", ""};
    notice = replacedServiceLine(ours);
  }
  ServiceStart started{startDetached(executable), ""};
  if (started.problem.empty()) started.notice = notice;
  return started;
}

}  // namespace lumora::backup
