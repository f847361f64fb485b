// Child processes of the backup tool.
#include "backup/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "backup/hand_backup.h"

// Forks a child, then drives one poll loop over its pipes until each has reached its end, and
// reaps it only after that. The ChildResult filled on the way is what reason() later turns into
// one line. When a pipe or the fork fails, started stays false and output holds the system's error
// text.
extern char** environ;

namespace lumora::backup {

std::string ChildResult::reason() const {
  if (!started) return output.empty() ? "the program could not be started" : output;
  std::string last = output;
  while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
  // For "a\nb\n" the trailing newline is gone by now, so the one found here lies before "b", which
  // becomes the reason.
  const auto nl = last.rfind('\n');
  if (nl != std::string::npos) last = last.substr(nl + 1);
  if (!last.empty()) return last;
  if (signal != 0) return "ended by signal " + std::to_string(signal);
  return "exit status " + std::to_string(exitCode);
}

ChildResult runChild(const std::vector<std::string>& argv,
                     const std::vector<std::string>& extraEnvironment,
                     const std::function<void()>& onStarted,
                     const std::function<void(std::string_view piece)>& output) {
  ChildResult result;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& x : extraEnvironment) env.push_back(x);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // envp points into the strings of env, so env must not grow after this loop.
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int out[2];
  int data[2] = {-1, -1};
  // Close-on-exec drops these descriptors at the exec; the dup2 copies on 1 and 2 do not carry the
  // flag and stay.
  if (::pipe2(out, O_CLOEXEC) != 0 || (output && ::pipe2(data, O_CLOEXEC) != 0)) {
    result.output = std::strerror(errno);
    return result;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    result.output = std::strerror(errno);
    for (const int fd : {out[0], out[1], data[0], data[1]})
      if (fd >= 0) ::close(fd);
    return result;
  }
  if (pid == 0) {
    // A restore whose tool is killed must not go on without it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after the prctl call; one that died before
    // it shows here as a changed parent id.
    if (::getppid() != parent) ::_exit(127);
    // A reader that goes ends its writer, as a shell's child would.
    ::signal(SIGPIPE, SIG_DFL);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(output ? data[1] : out[1], 1);
    ::dup2(out[1], 2);
    ::execvpe(args[0], args.data(), envp.data());
    // Reached only when the exec failed. The end of runChild recognises this text together with
    // status 127, so the two must change together.
    const char msg[] = "the program could not be started\n";
    (void)!::write(2, msg, sizeof msg - 1);
    ::_exit(127);
  }
  ::close(out[1]);
  // A write end still open in the parent would keep the pipe from ever reporting its end.
  if (data[1] >= 0) ::close(data[1]);
  result.started = true;
  // Minus one means closed or unused: poll skips such an entry, and the loop ends once both are
  // so.
  int said = out[0], given = data[0];
  // A step abandoned once the child runs: it goes with the step.
  const auto abandon = [&] {
    ::kill(pid, SIGKILL);
    for (const int fd : {said, given})
      if (fd >= 0) ::close(fd);
    int ignored = 0;
    while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
    }
  };
  if (onStarted) {
    try {
      onStarted();
    } catch (...) {
      abandon();
      throw;
    }
  }
  char buf[65536];
  bool cut = false;
  // A piece of one of the child's pipes, or its end (the pipe closed).
  const auto piece = [&](int& fd) -> std::optional<std::string_view> {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // An empty piece means try again; only nullopt means the pipe is finished.
    if (n < 0 && errno == EINTR) return std::string_view();
    if (n > 0) return std::string_view(buf, static_cast<std::size_t>(n));
    ::close(fd);
    fd = -1;
    return std::nullopt;
  };
  while (said >= 0 || given >= 0) {
    // A hand backup cut while the child works ends the child with it.
    if (!cut && backupCutBy() != 0) {
      // SIGTERM goes out once, and the loop keeps draining what the child still writes.
      cut = true;
      ::kill(pid, SIGTERM);
    }
    pollfd p[2] = {{said, POLLIN, 0}, {given, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event counts, since a hangup without data must also reach the read that closes the pipe.
    if (said >= 0 && p[0].revents)
      if (const auto got = piece(said)) {
        result.output.append(*got);
        // Drops the oldest bytes, as reason() needs the last line: 66000 gathered bytes lose their
        // first 464.
        if (result.output.size() > 65536) result.output.erase(0, result.output.size() - 65536);
      }
    if (given >= 0 && p[1].revents)
      if (const auto got = piece(given); got && !got->empty()) {
        try {
          output(*got);
        } catch (...) {
          abandon();
          throw;
        }
      }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by SIGTERM keeps exitCode -1 and gets signal 15.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (result.exitCode == 127 && result.output.find("could not be started") != std::string::npos)
    result.started = false;
  return result;
}

}  // namespace lumora::backup
