// The watching process of QuellinBackUp.
#include "backup/watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "backup/bounded_calls.h"
#include "backup/cli.h"
#include "backup/hand_backup.h"
#include "backup/run_log.h"
#include "backup/scheduler.h"
#include "config/tool_command.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

enum class Road { Window, NextRun, Auto, Backup, Restore, Service, Other };

Road roadOf(const std::vector<std::string>& args) {
  if (args.empty()) return Road::Window;
  for (const std::string& a : args) {
    if (a == "--next-run") return Road::NextRun;
    if (a == "--auto") return Road::Auto;
    if (a == "--backup") return Road::Backup;
    if (a == "--restore") return Road::Restore;
    if (a == "--service") return Road::Service;
  }
  return Road::Other;
}

// What becomes of a restore ended before its end.
constexpr std::string_view kSettledNextRun = "下次运行本程序时将按还原日志完成这次还原，或恢复还原前的状态";

bool isRun(Road r) { return r == Road::Backup || r == Road::Restore || r == Road::Service; }

// How a call names what it is on: its path, or the descriptor it uses.
enum class Arg { Path0, AtPath1, Fd0 };

std::optional<Arg> fileCallKind(long nr) {
  switch (nr) {
#ifdef SYS_stat
    case SYS_stat:
    case SYS_lstat:
    case SYS_open:
    case SYS_access:
    case SYS_readlink:
    case SYS_mkdir:
    case SYS_rmdir:
    case SYS_unlink:
    case SYS_rename:
    case SYS_chmod:
    case SYS_chown:
    case SYS_lchown:
    case SYS_creat:
#endif
    case SYS_statfs:
    case SYS_truncate:
    case SYS_chdir:
    case SYS_getxattr:
    case SYS_lgetxattr:
      return Arg::Path0;
    case SYS_openat:
    case SYS_newfstatat:
    case SYS_statx:
    case SYS_faccessat:
#ifdef SYS_faccessat2
    case SYS_faccessat2:
#endif
    case SYS_readlinkat:
    case SYS_mkdirat:
    case SYS_unlinkat:
    case SYS_renameat:
#ifdef SYS_renameat2
    case SYS_renameat2:
#endif
    case SYS_fchmodat:
    case SYS_fchownat:
    case SYS_utimensat:
    case SYS_linkat:
      return Arg::AtPath1;
    case SYS_read:
    case SYS_write:
    case SYS_pread64:
    case SYS_pwrite64:
    case SYS_readv:
    case SYS_writev:
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_fstat:
    case SYS_fstatfs:
    case SYS_getdents64:
    case SYS_close:
    case SYS_ftruncate:
    case SYS_fallocate:
    case SYS_copy_file_range:
    case SYS_sendfile:
    case SYS_fchmod:
    case SYS_fchown:
    case SYS_fgetxattr:
    case SYS_sync_file_range:
    case SYS_syncfs:
      return Arg::Fd0;
    default:
      return std::nullopt;
  }
}

std::string readLink(const std::string& link) {
  char buf[4096];
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The kernel's own files, which no file server holds.
bool isKernels(const std::string& path) {
  for (const char* top : {"/proc/", "/sys/", "/dev/"})
    if (path.rfind(top, 0) == 0) return true;
  return false;
}

// What the descriptor names, when it is a file of a file system (not a
// pipe, a socket or an event).
std::optional<fs::path> fdPath(pid_t pid, long long fd) {
  if (fd < 0) return std::nullopt;
  const std::string target = readLink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd));
  if (target.empty() || target.front() != '/' || isKernels(target)) return std::nullopt;
  return fs::path(target);
}

std::optional<std::string> pathAt(pid_t pid, unsigned long long address) {
  char buf[4096];
  iovec local{buf, sizeof buf};
  iovec remote{reinterpret_cast<void*>(address), sizeof buf};
  // Across a page's end the read may fall short: the string ends before.
  ssize_t n = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
  if (n <= 0) {
    remote.iov_len = 4096 - (address % 4096);
    local.iov_len = remote.iov_len;
    n = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
  }
  if (n <= 0) return std::nullopt;
  const std::string_view s(buf, static_cast<std::size_t>(n));
  const auto end = s.find('\0');
  return std::string(s.substr(0, end));
}

// A file-system call a task waits in: the path it is on (empty when it
// cannot be read) and the call as the kernel shows it, by which a call
// seen twice is known for the same call.
struct FileCall {
  fs::path path;
  std::string seen;
};

// The call of a task: nullopt when it is in none (running, sleeping,
// waiting for a pipe or a child).
std::optional<FileCall> taskFileCall(pid_t pid, const std::string& task) {
  std::string seen;
  std::getline(std::ifstream(task + "/syscall"), seen);
  std::istringstream in(seen);
  std::string first;
  if (!(in >> first) || first == "running") return std::nullopt;
  const long nr = std::strtol(first.c_str(), nullptr, 10);
  const auto kind = fileCallKind(nr);
  if (!kind) return std::nullopt;
  unsigned long long a[2] = {0, 0};
  for (auto& x : a) {
    std::string word;
    in >> word;
    x = std::strtoull(word.c_str(), nullptr, 16);
  }
  seen = task + " " + seen;
  if (*kind == Arg::Fd0) {
    const auto file = fdPath(pid, static_cast<long long>(static_cast<int>(a[0])));
    if (!file) return std::nullopt;
    return FileCall{*file, seen};
  }
  const auto path = pathAt(pid, *kind == Arg::Path0 ? a[0] : a[1]);
  if (!path) return FileCall{{}, seen};
  fs::path p(*path);
  if (isKernels(*path)) return std::nullopt;
  if (p.is_absolute()) return FileCall{p, seen};
  const int dirfd = static_cast<int>(a[0]);
  const std::string base = *kind == Arg::AtPath1 && dirfd != AT_FDCWD
                               ? readLink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(dirfd))
                               : readLink("/proc/" + std::to_string(pid) + "/cwd");
  return FileCall{base.empty() ? p : fs::path(base) / p, seen};
}

long long steadyMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// What a task shows of its progress: its counts of calls and bytes, of its
// switches and of its time, which move while its calls go on and stand
// while it waits in one.
std::string progressOf(const std::string& task) {
  std::string out;
  {
    std::ifstream io(task + "/io");
    for (std::string key, value; io >> key >> value;)
      if (key == "rchar:" || key == "wchar:" || key == "syscr:" || key == "syscw:") out += value + " ";
  }
  {
    std::ifstream status(task + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        out += line.substr(line.find(':') + 1) + " ";
  }
  std::string text;
  std::getline(std::ifstream(task + "/stat"), text);
  if (const auto close = text.rfind(')'); close != std::string::npos && close + 2 < text.size()) {
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // utime and stime, the 14th and 15th fields.
    for (int i = 3; i <= 15 && fields >> field; ++i)
      if (i >= 14) out += field + " ";
  }
  return out;
}

// A task as the kernel shows it at one look: the file call it waits in, if
// it waits in one, and what tells the same call, not moved, at a later look.
struct TaskLook {
  std::string task;
  std::optional<FileCall> call;
  std::string seen;
};

// The tasks of the process and of those it started (pg_dump); false when
// its calls cannot be read.
bool lookAtTasks(pid_t pid, std::vector<TaskLook>& out, int depth = 0) {
  const std::string proc = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  std::vector<pid_t> children;
  bool read = false;
  for (const auto& entry : fs::directory_iterator(proc, ec)) {
    const std::string task = entry.path().string();
    std::string line;
    if (!std::getline(std::ifstream(task + "/syscall"), line)) continue;
    read = true;
    TaskLook t{task, taskFileCall(pid, task), line + " " + progressOf(task)};
    out.push_back(std::move(t));
    std::ifstream kids(task + "/children");
    for (pid_t kid; kids >> kid;) children.push_back(kid);
  }
  if (depth < 4)
    for (const pid_t kid : children) lookAtTasks(kid, out, depth + 1);
  return read;
}

// What a run cut by a signal says, where its own words could not be said.
std::string cutLine(Road road, int signal) {
  const std::string by = "被 " + signalName(signal) + " 中断";
  switch (road) {
    case Road::Backup:
      return "手动备份" + by + "：没有写出新的备份文件，原有的备份文件不变。";
    case Road::Restore:
      return "还原" + by + "，没有完成：" + std::string(kSettledNextRun) + "。";
    case Road::Service:
      return "自动备份服务" + by + "，正在进行的自动备份没有完成。";
    default:
      return "QuellinBackUp " + by + "，没有完成。";
  }
}

// A hand backup whose archive was whole when the signal came: done, and
// the signal said.
std::string wholeLine(int signal) {
  return std::string(kBackupDone) + "（" + afterWholeText(signal) + "）";
}

[[noreturn]] void endBy(int signal) {
  if (signal == SIGKILL || signal == SIGSTOP) {
    ::kill(::getpid(), SIGKILL);
    std::_Exit(128 + SIGKILL);
  }
  endByCut(signal);
}

// The terminal's modes as the watcher found them, put back whatever ends
// the window: a killed child cannot.
class Terminal {
 public:
  explicit Terminal(bool window) : window_(window) { saved_ = ::tcgetattr(STDIN_FILENO, &mode_) == 0; }
  void restore() const {
    if (!saved_) return;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &mode_);
    if (window_ && ::isatty(STDOUT_FILENO)) {
      // The colours, the cursor, the cursor keys' and the keypad's modes,
      // then the terminal's own screen.
      static constexpr char kLeave[] = "\033[0m\033[?25h\033[?1l\033>\033[?1049l\r";
      (void)!::write(STDOUT_FILENO, kLeave, sizeof kLeave - 1);
    }
  }

 private:
  bool window_;
  bool saved_ = false;
  termios mode_{};
};

// The caller's standard output and error where they are no terminal (a
// pipe, a file, a socket): the child writes into pipes of ours, copied on
// by a thread of their own, so that the caller's output ends when the
// watcher does, whatever call a cut child is left in, and no write of the
// caller's holds up the watch. A terminal the child writes itself.
class Relay {
 public:
  void prepare() {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
      if (::fcntl(fd, F_GETFD) < 0 || ::isatty(fd)) continue;
      // Output and error into one file description keep their order in one pipe.
      if (fd == STDERR_FILENO && !streams_.empty() && streams_[0].to == STDOUT_FILENO && sameFile(STDOUT_FILENO, fd)) {
        streams_[0].also = fd;
        continue;
      }
      int p[2];
      if (::pipe2(p, O_CLOEXEC) != 0) continue;
      streams_.push_back({fd, -1, p[0], p[1]});
    }
    if (!streams_.empty() && ::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
  }
  void inChild() {
    for (const Stream& s : streams_) {
      ::dup2(s.write, s.to);
      if (s.also >= 0) ::dup2(s.write, s.also);
      ::close(s.write);
      ::close(s.read);
    }
    for (int& fd : stop_)
      if (fd >= 0) ::close(fd);
    streams_.clear();
  }
  void start() {
    for (Stream& s : streams_) {
      ::close(s.write);
      s.write = -1;
    }
    if (streams_.empty() || stop_[0] < 0) return;
    thread_ = std::thread([this] { copy(); });
  }
  // What the child wrote is copied on; then the copying ends.
  void finish() {
    if (!thread_.joinable()) return;
    const char stop = 1;
    (void)!::write(stop_[1], &stop, 1);
    // A caller's output that takes nothing more (a file on a share that
    // does not answer) keeps the watcher from its end no longer than this.
    for (int i = 0; i < 200 && !done_.load(); ++i) {
      const timespec pause{0, 10 * 1000 * 1000};
      ::nanosleep(&pause, nullptr);
    }
    if (done_.load()) thread_.join();
    else thread_.detach();
  }

 private:
  struct Stream {
    int to, also, read, write;
  };
  static bool sameFile(int a, int b) {
#ifdef SYS_kcmp
    const pid_t self = ::getpid();
    if (const long same = ::syscall(SYS_kcmp, self, self, 0 /* KCMP_FILE */, a, b); same >= 0) return same == 0;
#endif
    struct stat x {}, y {};
    return ::fstat(a, &x) == 0 && ::fstat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino &&
           !S_ISREG(x.st_mode);
  }
  // Passed on whole; a caller that takes no more (its pipe closed) leaves
  // the child's next write to end it, as it would have without us.
  static bool writeAll(int to, const char* data, std::size_t n) {
    for (std::size_t at = 0; at < n;) {
      const ssize_t w = ::write(to, data + at, n - at);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      at += static_cast<std::size_t>(w);
    }
    return true;
  }
  bool pass(Stream& s) {
    char buf[16384];
    const ssize_t n = ::read(s.read, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return n < 0 && errno == EINTR;
    if (n <= 0 || !writeAll(s.to, buf, static_cast<std::size_t>(n))) {
      ::close(s.read);
      s.read = -1;
      return false;
    }
    return true;
  }
  void copy() {
    for (;;) {
      std::vector<pollfd> p{{stop_[0], POLLIN, 0}};
      for (const Stream& s : streams_)
        if (s.read >= 0) p.push_back({s.read, POLLIN, 0});
      if (::poll(p.data(), p.size(), -1) < 0 && errno != EINTR) break;
      if (p[0].revents) break;
      std::size_t at = 1;
      for (Stream& s : streams_)
        if (s.read >= 0 && p[at++].revents) pass(s);
    }
    // What is there now: a writer that lives on (a service the child
    // started) holds the pipe open, so no end is waited for.
    for (Stream& s : streams_) {
      if (s.read < 0) continue;
      ::fcntl(s.read, F_SETFL, O_NONBLOCK);
      while (pass(s)) {
      }
    }
    done_.store(true);
  }
  std::vector<Stream> streams_;
  int stop_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> done_{false};
};

}  // namespace

std::string unansweredLine(const std::string& folder, long long seconds, const std::vector<std::string>& args,
                           const std::string& step) {
  return unansweredLine(folder, seconds, args, step, bounded::Work::Own);
}

std::string unansweredLine(const std::string& folder, long long seconds, const std::vector<std::string>& args,
                           const std::string& step, bounded::Work work) {
  std::string what;
  switch (roadOf(args)) {
    case Road::NextRun:
      what = "无法判断下次自动备份能否进行";
      break;
    case Road::Auto:
      what = "自动备份没有启动，调度没有保存";
      break;
    case Road::Backup:
      what = "手动备份没有完成，没有写出新的备份文件，原有的备份文件不变";
      break;
    case Road::Restore:
      what = "还原没有完成：" + std::string(kSettledNextRun);
      break;
    case Road::Service:
      what = "这次自动备份没有完成，没有写出新的备份文件";
      break;
    case Road::Window:
      what = work == bounded::Work::Backup    ? "窗口已关闭，立即备份没有完成，没有写出新的备份文件，原有的备份文件不变"
             : work == bounded::Work::Restore ? "窗口已关闭，还原没有完成：" + std::string(kSettledNextRun)
                                              : "窗口已关闭";
      break;
    case Road::Other:
      what = "操作没有完成";
      break;
  }
  std::string line = "文件夹 " + folder + " 没有回应：对它的一次文件操作超过 " + std::to_string(seconds) +
                     " 秒没有返回（它所在的文件服务器可能停止了应答），" + what;
  return step.empty() ? line + "。" : config::commandStep(line + "；它恢复应答后，要补做这次备份，请运行", step);
}

namespace {

// A call seen the same at two looks this far apart in real time is a file
// server's wait, not a short call met twice.
constexpr long long kSameCallMilliseconds = 1000;

// Judges the one call under way against the bound, on the tool's clock: a
// call the child noted, from the look that first saw it until it returns;
// and every task's call as the kernel shows it, with its progress, so that
// a call not noted is judged by its own wait too. A run whose calls go on
// is never cut, however long since a call was noted.
class Overrun {
 public:
  Overrun(const bounded::Slot& slot, pid_t child, long long bound)
      : slot_(slot), child_(child), bound_(bound), testClock_(std::getenv("LUMORA_BACKUP_CLOCK") != nullptr) {}
  // How long to wait between looks: the tests' clock steps by the seconds.
  timespec period() const { return {0, (testClock_ ? 20 : 100) * 1000 * 1000}; }
  // Whether the child waited in a file call at the last look, and in
  // which folder (asked only after keysRead()).
  void keysRead() { keys_ = true; }
  bool waiting() const { return waiting_; }
  const std::string& waitingIn() const { return waitingIn_; }
  // The bound in seconds of the call under way.
  long long bound() const {
    return bounded::noted(slot_).work != bounded::Work::Own ? kRunCallSeconds : bound_;
  }
  // The folder that does not answer, once a call waited the bound (the
  // child is then killed and left to the kernel).
  std::optional<std::string> look(bool mayCut = true) {
    const bounded::Noted now = bounded::noted(slot_);
    const long long at = testClock_ ? toolSteady().seconds * 1000 : steadyMs();
    const long long real = steadyMs();
    waiting_ = false;
    if (now.calls != lastCalls_) {
      // A call began or returned: the one under way is a new one.
      lastCalls_ = now.calls;
      since_ = at;
      sinceReal_ = real;
      tasks_.clear();
      return std::nullopt;
    }
    const long long bound = (now.work != bounded::Work::Own ? kRunCallSeconds : bound_) * 1000;
    if (now.held) {
      // The tests' seam: it waits past the bound on the tests' clock only,
      // and passes over itself otherwise.
      waiting_ = true;
      // The held call's folder; a call on a folder not named (past the
      // slot's table) by the held path's.
      waitingIn_ = bounded::folderName(slot_, now.folder);
      if (waitingIn_.empty()) waitingIn_ = bounded::heldOn(slot_);
      if (mayCut && testClock_ && at - since_ >= bound) return cut(waitingIn_);
      return std::nullopt;
    }
    std::vector<TaskLook> looked;
    if (!lookAtTasks(child_, looked)) {
      // Where the kernel shows no calls, the noted one is judged alone.
      if (mayCut && now.depth > 0 && at - since_ >= bound && real - sinceReal_ >= kSameCallMilliseconds)
        return cut(bounded::folderName(slot_, now.folder));
      return std::nullopt;
    }
    std::map<std::string, Seen> seen;
    std::optional<FileCall> overran;
    for (TaskLook& t : looked) {
      Seen s{t.seen, at, real};
      if (const auto before = tasks_.find(t.task); before != tasks_.end() && before->second.seen == t.seen) s = before->second;
      if (t.call) {
        if (real - s.sinceReal >= kSameCallMilliseconds / 4 && !waiting_) {
          waiting_ = true;
          waitingIn_ = folderOf(*t.call, now);
        }
        if (!overran && at - s.since >= bound && real - s.sinceReal >= kSameCallMilliseconds) overran = t.call;
      }
      seen.emplace(t.task, std::move(s));
    }
    tasks_ = std::move(seen);
    if (mayCut && overran) return cut(folderOf(*overran, now));
    return std::nullopt;
  }
  // After a signal: whether the child has waited in one call this long of
  // real time, so that it cannot end by itself soon.
  bool stuckFor(long long millis) {
    const bounded::Noted now = bounded::noted(slot_);
    const long long real = steadyMs();
    if (now.calls != lastCalls_) {
      (void)look(false);
      return false;
    }
    if (now.held) return real - sinceReal_ >= millis;
    std::vector<TaskLook> looked;
    if (!lookAtTasks(child_, looked)) return now.depth > 0 && real - sinceReal_ >= millis;
    for (const TaskLook& t : looked) {
      const auto before = tasks_.find(t.task);
      if (t.call && before != tasks_.end() && before->second.seen == t.seen && real - before->second.sinceReal >= millis)
        return true;
    }
    (void)look(false);
    return false;
  }

 private:
  struct Seen {
    std::string seen;
    long long since = 0, sinceReal = 0;
  };
  std::string folderOf(const FileCall& call, const bounded::Noted& now) const {
    const std::uint32_t holder = call.path.empty() ? now.folder : bounded::folderHolding(slot_, call.path);
    std::string folder = bounded::folderName(slot_, holder);
    if (folder.empty()) folder = call.path.empty() ? bounded::folderName(slot_, now.folder) : call.path.string();
    return folder.empty() ? std::string("（无法读出的路径）") : folder;
  }
  std::string cut(std::string folder) {
    ::kill(child_, SIGKILL);
    return folder.empty() ? std::string("（无法读出的路径）") : folder;
  }
  const bounded::Slot& slot_;
  pid_t child_;
  long long bound_;
  bool testClock_;
  std::uint64_t lastCalls_ = ~std::uint64_t(0);
  long long since_ = 0, sinceReal_ = 0;
  std::map<std::string, Seen> tasks_;
  bool keys_ = false, waiting_ = false;
  std::string waitingIn_;
};

// Esc or Ctrl-C typed while the window's work waits, which reads no key.
bool cutKeyTyped() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  char buf[64];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  const std::string_view keys(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  return keys == "\x1b" || keys.find('\x03') != std::string_view::npos;
}

// Whether the tool's own files (state, log) lie in the folder.
bool holdsOwnFiles(const std::string& folder, const fs::path& systemFolder) {
  return !systemFolder.empty() &&
         (systemFolder == folder || systemFolder.string().rfind(folder + "/", 0) == 0);
}

constexpr char kOwnFilesThere[] = "（本程序的状态和日志也在这个文件夹中，没有记下这件事。）";

bool inFolder(const fs::path& file, const std::string& folder) {
  const std::string f = file.string();
  return !folder.empty() && (f == folder || f.rfind(folder + "/", 0) == 0);
}

// The partial files of a cut run: removed where their folder answers
// (never the one that did not), the others named with the step that
// removes them; those left, for the state.
struct Partials {
  std::vector<fs::path> left;
  std::string said;
};
Partials settlePartials(const bounded::Slot& slot, const std::string& unanswering) {
  Partials out;
  for (const fs::path& p : bounded::partialsOf(slot))
    if (inFolder(p, unanswering) || !bounded::removedWithin(p, kRemoveMilliseconds)) out.left.push_back(p);
  if (!out.left.empty()) out.said = leftPartialsText(out.left);
  return out;
}

bounded::Slot* sharedSlot() {
  static bounded::Slot* slot = bounded::makeSlot();
  return slot;
}

// The outcome of a due run, from its child to the service.
void putText(std::string& out, const std::string& text) {
  const std::uint64_t n = text.size();
  out.append(reinterpret_cast<const char*>(&n), sizeof n);
  out += text;
}

bool takeText(std::string_view& in, std::string& text) {
  std::uint64_t n = 0;
  if (in.size() < sizeof n) return false;
  std::memcpy(&n, in.data(), sizeof n);
  in.remove_prefix(sizeof n);
  if (in.size() < n) return false;
  text.assign(in.substr(0, n));
  in.remove_prefix(n);
  return true;
}

std::string outcomeBytes(const Outcome& o) {
  std::string out;
  putText(out, std::string(1, o.ok ? '1' : '0') + (o.incomplete ? '1' : '0') + (o.unread ? '1' : '0'));
  putText(out, std::to_string(o.messages.size()));
  for (const std::string& m : o.messages) putText(out, m);
  putText(out, std::to_string(o.details.size()));
  for (const std::string& d : o.details) putText(out, d);
  putText(out, std::to_string(o.unread ? o.unread->size() : 0));
  if (o.unread)
    for (const fs::path& u : *o.unread) putText(out, u.string());
  return out;
}

std::optional<Outcome> outcomeOf(std::string_view in) {
  Outcome o;
  std::string flags, count, text;
  if (!takeText(in, flags) || flags.size() != 3) return std::nullopt;
  o.ok = flags[0] == '1';
  o.incomplete = flags[1] == '1';
  for (std::vector<std::string>* list : {&o.messages, &o.details}) {
    if (!takeText(in, count)) return std::nullopt;
    for (long n = std::atol(count.c_str()); n > 0; --n) {
      if (!takeText(in, text)) return std::nullopt;
      list->push_back(text);
    }
  }
  if (!takeText(in, count)) return std::nullopt;
  if (flags[2] == '1') o.unread.emplace();
  for (long n = std::atol(count.c_str()); n > 0; --n) {
    if (!takeText(in, text)) return std::nullopt;
    o.unread->emplace_back(text);
  }
  return o;
}

}  // namespace

int runWatched(const std::vector<std::string>& args, const std::function<int()>& work) {
  const Road road = roadOf(args);
  // The service is the process its starters know: it watches each due run
  // in a child of its own (watchedDueRun).
  if (road == Road::Service) return work();
  bounded::Slot* slot = sharedSlot();
  if (!slot) return work();
  const long long bound = isRun(road) ? kRunCallSeconds : kTellerCallSeconds;
  const Terminal terminal(road == Road::Window);
  // Nothing of the caller's but its standard input, output and error goes
  // to the work, which a file server may keep from its end.
  ::close_range(3, ~0U, 0);
  Relay relay;
  relay.prepare();
  sigset_t watched, before;
  sigemptyset(&watched);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGCONT, SIGTSTP}) sigaddset(&watched, sig);
  // A signal the caller ignores (nohup's hangup) cuts nothing, as before.
  sigset_t ignored;
  sigemptyset(&ignored);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction was {};
    if (::sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) sigaddset(&ignored, sig);
  }
  ::sigprocmask(SIG_BLOCK, &watched, &before);
  // The tests' clock file is judged before the fork, so that a refused one
  // is said once: the child, which reads it too, has said it then.
  if (std::getenv("LUMORA_BACKUP_CLOCK") != nullptr) (void)toolSteady();
  std::cout.flush();
  std::cerr.flush();
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return work();
  }
  if (child == 0) {
    // Ended with its watcher, whoever ends that: as a cut, so that a run
    // removes its partial files as it ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) std::_Exit(kExitFailed);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    relay.inChild();
    // What it said is out before any later call that may be cut.
    std::cout << std::unitbuf;
    std::exit(work());
  }
  // Its own writes to a caller gone fail; the child's end as they did.
  ::signal(SIGPIPE, SIG_IGN);
  relay.start();
  Overrun overrun(*slot, child, bound);
  if (road == Road::Window && ::isatty(STDIN_FILENO)) overrun.keysRead();
  const timespec period = overrun.period();
  int cutBy = 0;
  long long cutAt = 0;
  // Said once the child's own words are out, and the terminal is back.
  const auto say = [&](const std::string& line) {
    relay.finish();
    terminal.restore();
    std::cerr << line << std::endl;
  };
  // Its line, with its partial files, logged and kept where the data
  // folder answers.
  const auto record = [&](const std::string& line, const Partials& partials, const std::string& unanswering,
                          bool logged = true) {
    Installation where;
    where.systemFolder = bounded::systemFolderOf(*slot);
    where.registryRoot = bounded::registryRootOf(*slot);
    const std::string said = partials.said.empty() ? line : line + "\n" + partials.said;
    if (!unanswering.empty() && holdsOwnFiles(unanswering, where.systemFolder)) {
      say(said + kOwnFilesThere);
      return;
    }
    say(said);
    if (where.systemFolder.empty() || (!logged && partials.left.empty())) return;
    if (const std::string unlogged = appendToLog(where, toolClock()(), {said}); !unlogged.empty())
      std::cerr << unlogged << std::endl;
    recordLeftPartials(where, partials.left);
  };
  for (;;) {
    siginfo_t info{};
    const int sig = ::sigtimedwait(&watched, &info, &period);
    if ((sig == SIGINT || sig == SIGTERM || sig == SIGHUP || sig == SIGQUIT) && sigismember(&ignored, sig) != 1) {
      ::kill(child, sig);
      if (cutBy == 0) {
        cutBy = sig;
        cutAt = steadyMs();
      }
    }
    if (sig == SIGCONT) ::kill(child, SIGCONT);
    int status = 0;
    const pid_t got = ::waitpid(child, &status, WNOHANG | WUNTRACED);
    if (got == child && WIFEXITED(status)) {
      relay.finish();
      // The window ended by itself has put the terminal back.
      if (WEXITSTATUS(status) != 0 && road == Road::Window) terminal.restore();
      // Told to stop, it stops, whatever the child made of it.
      if (cutBy != 0) endBy(cutBy);
      return WEXITSTATUS(status);
    }
    if (got == child && WIFSIGNALED(status)) {
      const int by = WTERMSIG(status);
      const bounded::Noted now = bounded::noted(*slot);
      const bool cut = by == SIGINT || by == SIGTERM || by == SIGHUP || by == SIGQUIT;
      // A run that said its own cut is not said again; any other is.
      if (cut && !now.said) {
        const Partials partials = settlePartials(*slot, {});
        record(now.whole && road == Road::Backup ? wholeLine(by) : cutLine(road, by), partials, {}, isRun(road));
      } else {
        relay.finish();
        terminal.restore();
      }
      endBy(by);
    }
    if (got == child && WIFSTOPPED(status)) {
      // Stopped as a whole, and continued as a whole.
      ::raise(SIGSTOP);
      ::kill(child, SIGCONT);
      continue;
    }
    if (cutBy != 0) {
      // The child ends by itself, its partial files removed, unless a call
      // holds it: then it is killed within a second.
      const bounded::Noted now = bounded::noted(*slot);
      const bool held = overrun.stuckFor(kCutGraceMilliseconds);
      if (held || (!now.whole && steadyMs() - cutAt >= kCutGraceMilliseconds) || steadyMs() - cutAt >= 10000) {
        ::kill(child, SIGKILL);
        int ignored = 0;
        ::waitpid(child, &ignored, WNOHANG);
        const std::string in = overrun.waitingIn();
        const Partials partials = settlePartials(*slot, held ? in : std::string());
        record(now.whole && road == Road::Backup ? wholeLine(cutBy) : cutLine(road, cutBy), partials, {},
               isRun(road) || now.work != bounded::Work::Own);
        endBy(cutBy);
      }
      continue;
    }
    const auto folder = overrun.look();
    if (!folder && overrun.waiting() && cutKeyTyped()) {
      ::kill(child, SIGKILL);
      const std::string waited = overrun.waitingIn();
      const Partials partials = settlePartials(*slot, waited);
      record(std::string("窗口已关闭") + (waited.empty() ? "" : "：它在等待文件夹 " + waited + " 回应") +
                 "，正在进行的操作没有完成。",
             partials, waited);
      return kExitFailed;
    }
    if (!folder) continue;
    const Partials partials = settlePartials(*slot, *folder);
    record(unansweredLine(*folder, overrun.bound(), args, "", bounded::noted(*slot).work), partials, *folder);
    return kExitFailed;
  }
}

Outcome watchedDueRun(const Installation& where, const std::function<Outcome()>& run) {
  bounded::Slot* slot = sharedSlot();
  int said[2];
  if (!slot || ::pipe2(said, O_CLOEXEC) != 0) return run();
  bounded::runOf(where);
  const pid_t service = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(said[0]);
    ::close(said[1]);
    return run();
  }
  if (child == 0) {
    // The service gone, the run removes its partial files as it ends; the
    // signals the service waits for with it stay the service's.
    cutBy(SIGUSR2);
    ::prctl(PR_SET_PDEATHSIG, SIGUSR2);
    if (::getppid() != service) std::_Exit(0);
    bounded::dueRunOf(service);
    ::close(said[0]);
    Outcome o;
    try {
      o = run();
    } catch (const std::exception& e) {
      o = Outcome{false, {e.what()}, {}};
    }
    const std::string bytes = outcomeBytes(o);
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::write(said[1], bytes.data() + at, bytes.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    std::_Exit(0);
  }
  ::close(said[1]);
  Overrun overrun(*slot, child, kRunCallSeconds);
  const timespec period = overrun.period();
  const int waitMs = static_cast<int>(period.tv_nsec / 1000000);
  std::string bytes;
  bool open = true;
  const auto cut = [&](Outcome o) {
    ::close(said[0]);
    int ignored = 0;
    ::waitpid(child, &ignored, WNOHANG);
    return o;
  };
  for (;;) {
    pollfd p{said[0], POLLIN, 0};
    if (open && ::poll(&p, 1, waitMs) > 0) {
      char buf[4096];
      const ssize_t n = ::read(said[0], buf, sizeof buf);
      if (n > 0) bytes.append(buf, static_cast<std::size_t>(n));
      if (n == 0) open = false;
    } else if (!open) {
      ::nanosleep(&period, nullptr);
    }
    int status = 0;
    const pid_t got = ::waitpid(child, &status, WNOHANG | WUNTRACED);
    if (got == child && WIFSTOPPED(status)) {
      // The run and its service stop and go on as one.
      ::raise(SIGSTOP);
      ::kill(child, SIGCONT);
      continue;
    }
    // Killed by what it ran into, the service goes with it, as one process.
    if (got == child && WIFSIGNALED(status)) endBy(WTERMSIG(status));
    if (got == child) {
      char buf[4096];
      for (ssize_t n; open && (n = ::read(said[0], buf, sizeof buf)) != 0;)
        if (n > 0) bytes.append(buf, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
      ::close(said[0]);
      if (WIFEXITED(status))
        if (auto o = outcomeOf(bytes)) return *o;
      return Outcome{false, {"自动备份的进程意外结束了（" + (WIFSIGNALED(status) ? "信号 " + std::to_string(WTERMSIG(status))
                                                                       : "状态 " + std::to_string(WEXITSTATUS(status))) +
                                 "），这次自动备份没有完成，没有写出新的备份文件。"},
                     {}};
    }
    const auto folder = overrun.look();
    if (!folder) continue;
    const Partials partials = settlePartials(*slot, *folder);
    Outcome o{false, {unansweredLine(*folder, kRunCallSeconds, {"--service"}, toolCommand(where, "--backup"))}, {}};
    if (!partials.said.empty()) o.messages.push_back(partials.said);
    if (holdsOwnFiles(*folder, where.systemFolder)) {
      // Its state and log wait there too: said, and the service ends.
      std::cerr << o.messages.front() << kOwnFilesThere << std::endl;
      std::_Exit(kExitFailed);
    }
    recordLeftPartials(where, partials.left);
    o.unanswered = *folder;
    return cut(o);
  }
}

}  // namespace lumora::backup
