// The watching process of QuellinBackUp.
#include "backup/watcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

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
    case SYS_flock:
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

// What the descriptor names, when it is a file of a file system (not a
// pipe, a socket or an event).
std::optional<fs::path> fdPath(pid_t pid, long long fd) {
  if (fd < 0) return std::nullopt;
  const std::string target = readLink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd));
  if (target.empty() || target.front() != '/') return std::nullopt;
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
  if (p.is_absolute()) return FileCall{p, seen};
  const int dirfd = static_cast<int>(a[0]);
  const std::string base = *kind == Arg::AtPath1 && dirfd != AT_FDCWD
                               ? readLink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(dirfd))
                               : readLink("/proc/" + std::to_string(pid) + "/cwd");
  return FileCall{base.empty() ? p : fs::path(base) / p, seen};
}

// The first task of the process, or of a process it started (pg_dump),
// that waits in a file-system call.
std::optional<FileCall> fileCallOf(pid_t pid, int depth = 0) {
  const std::string proc = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  std::vector<pid_t> children;
  for (const auto& task : fs::directory_iterator(proc, ec)) {
    if (auto call = taskFileCall(pid, task.path().string())) return call;
    std::ifstream kids(task.path() / "children");
    for (pid_t kid; kids >> kid;) children.push_back(kid);
  }
  if (depth < 4)
    for (const pid_t kid : children)
      if (auto call = fileCallOf(kid, depth + 1)) return call;
  return std::nullopt;
}

long long steadyMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string signalWords(int signal) {
  switch (signal) {
    case SIGHUP:
      return "SIGHUP（终端已关闭）";
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGQUIT:
      return "SIGQUIT";
  }
  return "信号 " + std::to_string(signal);
}

// What a run cut by a signal says, where its own words could not be said.
std::string cutLine(Road road, int signal) {
  const std::string by = "被 " + signalWords(signal) + " 中断";
  switch (road) {
    case Road::Backup:
      return "手动备份" + by + "：没有写出新的备份文件，原有的备份文件不变。";
    case Road::Restore:
      return "还原" + by + "，没有完成：下次运行本程序时将按还原日志完成这次还原，或恢复还原前的状态。";
    case Road::Service:
      return "自动备份服务" + by + "，正在进行的自动备份没有完成。";
    default:
      return "QuellinBackUp " + by + "，没有完成。";
  }
}

[[noreturn]] void endBy(int signal) {
  if (signal == SIGKILL || signal == SIGSTOP) {
    ::kill(::getpid(), SIGKILL);
    std::_Exit(128 + SIGKILL);
  }
  endByCut(signal);
}

class Terminal {
 public:
  explicit Terminal(bool window) : window_(window) { saved_ = ::tcgetattr(STDIN_FILENO, &mode_) == 0; }
  // As it was found: the mode, and the screen the window left.
  void restore() const {
    if (!saved_) return;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &mode_);
    if (window_ && ::isatty(STDOUT_FILENO)) {
      static constexpr char kLeave[] = "\033[0m\033[?25h\033[?1049l\r";
      (void)!::write(STDOUT_FILENO, kLeave, sizeof kLeave - 1);
    }
  }

 private:
  bool window_;
  bool saved_ = false;
  termios mode_{};
};

}  // namespace

std::string unansweredLine(const std::string& folder, long long seconds, const std::vector<std::string>& args,
                           const std::string& step) {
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
      what = "还原没有完成：下次运行本程序时将按还原日志完成这次还原，或恢复还原前的状态";
      break;
    case Road::Service:
      what = "这次自动备份没有完成，没有写出新的备份文件";
      break;
    case Road::Window:
      what = "窗口已关闭";
      break;
    case Road::Other:
      what = "操作没有完成";
      break;
  }
  std::string line = "文件夹 " + folder + " 没有回应：对它的一次文件操作超过 " + std::to_string(seconds) +
                     " 秒没有返回（它所在的文件服务器可能停止了应答），" + what;
  return step.empty() ? line + "。" : config::commandStep(line + "；它恢复应答后，要补做这次备份，请运行", step);
}

int runWatched(const std::vector<std::string>& args, const std::function<int()>& work) {
  bounded::Slot* slot = bounded::makeSlot();
  if (!slot) return work();
  const Road road = roadOf(args);
  const long long bound = isRun(road) ? kRunCallSeconds : kTellerCallSeconds;
  const Terminal terminal(road == Road::Window);
  sigset_t watched, before;
  sigemptyset(&watched);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGCONT, SIGTSTP}) sigaddset(&watched, sig);
  ::sigprocmask(SIG_BLOCK, &watched, &before);
  std::cout.flush();
  std::cerr.flush();
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return work();
  }
  if (child == 0) {
    // Ended with its watcher, whoever ends that.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) std::_Exit(kExitFailed);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    // What it said is out before any later call that may be cut.
    std::cout << std::unitbuf;
    std::exit(work());
  }
  // A service started detached lets go of its starter's pipe once it
  // waits: so does its watcher, whose words then go to the log alone.
  if (road == Road::Service && std::getenv("LUMORA_BACKUP_DETACHED")) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::close(null);
    }
  }
  // The tests' clock steps by the seconds; real time is polled seldom.
  const bool testClock = std::getenv("LUMORA_BACKUP_CLOCK") != nullptr;
  timespec period{0, testClock ? 20 * 1000 * 1000 : 100 * 1000 * 1000};
  std::uint64_t lastCalls = ~std::uint64_t(0);
  long long since = 0;
  std::string lastSeen;
  int cutBy = 0;
  long long cutAt = 0;
  for (;;) {
    siginfo_t info{};
    const int sig = ::sigtimedwait(&watched, &info, &period);
    if (sig == SIGINT || sig == SIGTERM || sig == SIGHUP || sig == SIGQUIT) {
      // The service reloads on a hangup and ends as asked on the others.
      ::kill(child, sig);
      if (!(road == Road::Service && sig == SIGHUP) && cutBy == 0) {
        cutBy = sig;
        cutAt = steadyMs();
      }
    }
    if (sig == SIGCONT) ::kill(child, SIGCONT);
    int status = 0;
    const pid_t got = ::waitpid(child, &status, WNOHANG | WUNTRACED);
    if (got == child && WIFEXITED(status)) return WEXITSTATUS(status);
    if (got == child && WIFSIGNALED(status)) {
      const int by = WTERMSIG(status);
      // A hand backup says its own cut; a teller ended at the signal's default says nothing.
      if ((by == SIGINT || by == SIGTERM || by == SIGHUP) && road != Road::Backup) {
        terminal.restore();
        std::cerr << cutLine(road, by) << std::endl;
      }
      endBy(by);
    }
    if (got == child && WIFSTOPPED(status)) {
      // Stopped as a whole, and continued as a whole.
      ::raise(SIGSTOP);
      ::kill(child, SIGCONT);
      continue;
    }
    if (cutBy != 0 && steadyMs() - cutAt >= kCutGraceMilliseconds) {
      ::kill(child, SIGKILL);
      terminal.restore();
      std::cerr << cutLine(road, cutBy) << std::endl;
      endBy(cutBy);
    }
    const bounded::Noted now = bounded::noted(*slot);
    const long long at = testClock ? toolSteady().seconds * 1000 : steadyMs();
    if (now.calls != lastCalls) {
      lastCalls = now.calls;
      since = at;
      lastSeen.clear();
      continue;
    }
    if (at - since < bound * 1000) continue;
    // Past the bound without a call noted since, the work waits in one the
    // kernel shows, the same at two looks: a run that computes, or waits
    // for a pipe, a child or a timer, is not cut.
    std::optional<FileCall> call = now.held ? std::optional<FileCall>(FileCall{}) : fileCallOf(child);
    if (!call) {
      lastSeen.clear();
      continue;
    }
    if (!now.held && call->seen != lastSeen) {
      lastSeen = call->seen;
      continue;
    }
    // Left to the kernel: a call a file server holds may keep it past this.
    ::kill(child, SIGKILL);
    const fs::path& on = call->path;
    const std::uint32_t holder = on.empty() ? now.folder : bounded::folderHolding(*slot, on);
    std::string folder = bounded::folderName(*slot, holder);
    if (folder.empty()) folder = on.empty() ? bounded::folderName(*slot, now.folder) : on.string();
    if (folder.empty()) folder = "（无法读出的路径）";
    Installation where;
    where.systemFolder = bounded::systemFolderOf(*slot);
    where.registryRoot = bounded::registryRootOf(*slot);
    const std::string step = road == Road::Service && !where.systemFolder.empty() ? toolCommand(where, "--backup") : "";
    std::string line = unansweredLine(folder, bound, args, step);
    terminal.restore();
    const bool inside = !where.systemFolder.empty() &&
                        (where.systemFolder == folder || where.systemFolder.string().rfind(folder + "/", 0) == 0);
    if (where.systemFolder.empty()) {
      std::cerr << line << std::endl;
    } else if (inside) {
      std::cerr << line << "（本程序的状态和日志也在这个文件夹中，没有记下这件事。）" << std::endl;
    } else {
      std::cerr << line << std::endl;
      const Date stamp = toolClock()();
      std::string unlogged = appendToLog(where, stamp, {line});
      if (road == Road::Service) {
        try {
          updateState(where, [&](SchedulerState& s) {
            if (!s.running) return;
            s.lastRun = s.running;
            s.running.reset();
            s.result = SchedulerState::Result::Failed;
            s.reasons = {line};
            s.unlogged = unlogged;
            s.unanswered = folder;
          });
        } catch (const std::exception& e) {
          std::cerr << e.what() << std::endl;
        }
      }
      if (!unlogged.empty()) std::cerr << unlogged << std::endl;
    }
    return kExitFailed;
  }
}

}  // namespace lumora::backup
