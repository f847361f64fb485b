// Helper processes started by posix_spawn of the program's own file, and the
// thread that keeps them: it waits on each helper's pidfd, reaps the one
// that ends, logs it and starts another.
#include "platform/sys/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lumora::sys {
namespace {

using Clock = std::chrono::steady_clock;

// Where a helper finds its socket.
constexpr int kHelperSocket = 3;
constexpr char kReady = 'R';
// How long a new helper has to announce itself: a loaded machine starts
// programs slowly.
constexpr auto kAnnounceWait = std::chrono::seconds(30);
// A helper that cannot be started is tried again after a wait that doubles
// up to the longest, so a machine out of processes is not hammered.
constexpr auto kFirstRetry = std::chrono::seconds(1);
constexpr auto kLongestRetry = std::chrono::seconds(60);

// By system call: the library's header of these lacks C linkage.
int openPidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
void killByPidfd(int pidfd) { ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0); }

std::string modeFlag(std::string_view mode) { return "--" + std::string(mode); }

struct Child {
  pid_t pid = -1;
  int pidfd = -1;
  int socket = -1;
};

std::string howEnded(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    const char* name = ::sigabbrev_np(WTERMSIG(status));
    return "was killed by signal " + std::to_string(WTERMSIG(status)) + (name ? std::string(" (SIG") + name + ")" : "");
  }
  return "ended";
}

// Collects the child's status, so that no zombie is left, and closes its
// pidfd.
std::string reap(Child& c) {
  int status = 0;
  pid_t r = -1;
  do r = ::waitpid(c.pid, &status, 0);
  while (r < 0 && errno == EINTR);
  ::close(c.pidfd);
  c.pidfd = -1;
  return r == c.pid ? howEnded(status) : "ended";
}

bool isAnnounced(int socket) {
  const auto until = Clock::now() + kAnnounceWait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{socket, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    char c = 0;
    const ssize_t r = ::recv(socket, &c, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    return r == 1 && c == kReady;
  }
}

// The process runs `program --mode` with its socket at kHelperSocket, every
// other descriptor closed, no environment (the server's secrets stay with
// it), default signal actions and no signal blocked.
pid_t spawnProgram(const std::string& name, const std::string& flag, int childEnd, std::string& why) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_adddup2(&actions, childEnd, kHelperSocket);
  posix_spawn_file_actions_addclosefrom_np(&actions, kHelperSocket + 1);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string arg0 = name, arg1 = flag;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  char* envp[] = {nullptr};
  pid_t pid = -1;
  // The file this process runs, even when a newer build has replaced it
  // on disk since: the helper speaks the same protocol.
  const int rc = ::posix_spawn(&pid, "/proc/self/exe", &actions, &attr, argv, envp);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    why = std::strerror(rc);
    return -1;
  }
  return pid;
}

// Starts one helper and waits for it to announce itself; nothing, and the
// reason, when it does not.
std::optional<Child> startChild(const std::string& name, const std::string& flag, std::string& why) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  // dup2 onto its own number would leave it close-on-exec.
  int childEnd = fds[1];
  if (childEnd == kHelperSocket) {
    childEnd = ::fcntl(fds[1], F_DUPFD_CLOEXEC, kHelperSocket + 1);
    ::close(fds[1]);
  }
  Child c;
  c.socket = fds[0];
  c.pid = childEnd < 0 ? -1 : spawnProgram(name, flag, childEnd, why);
  if (childEnd < 0) why = std::strerror(errno);
  if (childEnd >= 0) ::close(childEnd);
  if (c.pid < 0) {
    ::close(c.socket);
    return std::nullopt;
  }
  c.pidfd = openPidfd(c.pid);
  if (c.pidfd < 0) {
    why = std::string("its pidfd: ") + std::strerror(errno);
    ::kill(c.pid, SIGKILL);  // not reaped yet: the id is still this child's
    ::waitpid(c.pid, nullptr, 0);
    ::close(c.socket);
    return std::nullopt;
  }
  if (!isAnnounced(c.socket)) {
    why = "it did not announce itself";
    killByPidfd(c.pidfd);
    reap(c);
    ::close(c.socket);
    return std::nullopt;
  }
  return c;
}

}  // namespace

std::optional<int> helperSocketOf(int argc, char** argv, std::string_view mode) {
  if (argc != 2 || argv[1] != modeFlag(mode)) return std::nullopt;
  // Started through /proc/self/exe, the process would show as "exe".
  ::prctl(PR_SET_NAME, argv[0], 0, 0, 0);
  // A helper sets its own mask, whatever its program blocked before asking:
  // it waits for no signal.
  sigset_t none;
  sigemptyset(&none);
  ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
  return kHelperSocket;
}

bool announceHelperReady(int socket) { return ::send(socket, &kReady, 1, MSG_NOSIGNAL) == 1; }

struct HelperKeeper::State {
  std::string flag, name;
  EventLog& log;
  Hooks hooks;
  int wake = -1;  // an eventfd: a start is asked

  struct Ask {
    int count = 0;
    int started = -1;  // -1 until answered
  };
  std::mutex m;
  std::condition_variable answered;
  std::vector<Ask*> asks;  // under m

  // The keeper thread's alone.
  std::vector<Child> children;
  int missing = 0;  // ended helpers not yet replaced
  Clock::duration retryWait = kFirstRetry;
  Clock::time_point nextTry;

  State(std::string f, std::string n, EventLog& l, Hooks h)
      : flag(std::move(f)), name(std::move(n)), log(l), hooks(std::move(h)) {}

  bool startOne() {
    std::string why;
    const auto c = startChild(name, flag, why);
    if (!c) {
      log.error("a " + name + " process could not be started: " + why);
      return false;
    }
    children.push_back(*c);
    retryWait = kFirstRetry;
    hooks.started(c->pid, c->socket);
    return true;
  }

  void answerAsks() {
    std::vector<Ask*> taken;
    {
      std::lock_guard lock(m);
      taken.swap(asks);
    }
    for (Ask* a : taken) {
      int n = 0;
      for (int i = 0; i < a->count; ++i) n += startOne() ? 1 : 0;
      std::lock_guard lock(m);
      a->started = n;
    }
    answered.notify_all();
  }

  void reapEnded(std::size_t i) {
    Child c = children[i];
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
    const std::string how = reap(c);
    log.error(name + " " + std::to_string(c.pid) + " " + how + "; another is started in its place");
    hooks.ended(c.pid);
    ++missing;
  }

  void replaceEnded() {
    while (missing > 0) {
      if (!startOne()) {
        nextTry = Clock::now() + retryWait;
        retryWait = std::min<Clock::duration>(retryWait * 2, kLongestRetry);
        return;
      }
      --missing;
    }
  }

  [[noreturn]] void run() {
    for (;;) {
      std::vector<pollfd> fds{{wake, POLLIN, 0}};
      for (const Child& c : children) fds.push_back({c.pidfd, POLLIN, 0});
      int timeout = -1;
      if (missing > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextTry - Clock::now()).count();
        timeout = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
      }
      if (::poll(fds.data(), fds.size(), timeout) < 0) {
        if (errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      for (std::size_t i = fds.size(); i-- > 1;)
        if (fds[i].revents != 0) reapEnded(i - 1);
      if (fds[0].revents != 0) {
        std::uint64_t n = 0;
        [[maybe_unused]] const ssize_t r = ::read(wake, &n, sizeof n);
        answerAsks();
      }
      if (missing > 0 && Clock::now() >= nextTry) replaceEnded();
    }
  }
};

HelperKeeper::HelperKeeper(std::string mode, std::string name, EventLog& log, Hooks hooks)
    : state_(std::make_unique<State>(modeFlag(mode), std::move(name), log, std::move(hooks))) {
  state_->wake = ::eventfd(0, EFD_CLOEXEC);
  if (state_->wake < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
  // The thread takes no signal: they stay with the thread the program
  // chose for them.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  std::thread([s = state_.get()] { s->run(); }).detach();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

HelperKeeper::~HelperKeeper() = default;

int HelperKeeper::start(int count) {
  if (count <= 0) return 0;
  State::Ask ask;
  ask.count = count;
  std::unique_lock lock(state_->m);
  state_->asks.push_back(&ask);
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t w = ::write(state_->wake, &one, sizeof one);
  state_->answered.wait(lock, [&ask] { return ask.started >= 0; });
  return ask.started;
}

}  // namespace lumora::sys
