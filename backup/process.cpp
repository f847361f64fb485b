// Child processes of the backup tool.
#include "backup/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "backup/hand_backup.h"

extern char** environ;

namespace lumora::backup {

std::string ChildResult::reason() const {
  if (!started) return output.empty() ? "the program could not be started" : output;
  std::string last = output;
  while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
  const auto nl = last.rfind('\n');
  if (nl != std::string::npos) last = last.substr(nl + 1);
  if (!last.empty()) return last;
  if (signal != 0) return "ended by signal " + std::to_string(signal);
  return "exit status " + std::to_string(exitCode);
}

ChildResult runChild(const std::vector<std::string>& argv,
                     const std::vector<std::string>& extraEnvironment,
                     const std::function<void()>& onStarted) {
  ChildResult result;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& x : extraEnvironment) env.push_back(x);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    result.output = std::strerror(errno);
    return result;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    result.output = std::strerror(errno);
    ::close(out[0]);
    ::close(out[1]);
    return result;
  }
  if (pid == 0) {
    // A restore whose tool is killed must not go on without it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::execvpe(args[0], args.data(), envp.data());
    const char msg[] = "the program could not be started\n";
    (void)!::write(2, msg, sizeof msg - 1);
    ::_exit(127);
  }
  ::close(out[1]);
  result.started = true;
  if (onStarted) {
    try {
      onStarted();
    } catch (...) {
      // A step abandoned once the child runs: it goes with the step.
      ::kill(pid, SIGKILL);
      ::close(out[0]);
      int ignored = 0;
      while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
      }
      throw;
    }
  }
  char buf[4096];
  bool cut = false;
  for (;;) {
    // A hand backup cut while the child works ends the child with it.
    if (!cut && backupCutBy() != 0) {
      cut = true;
      ::kill(pid, SIGTERM);
    }
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buf, static_cast<std::size_t>(n));
    if (result.output.size() > 65536) result.output.erase(0, result.output.size() - 65536);
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (result.exitCode == 127 && result.output.find("could not be started") != std::string::npos)
    result.started = false;
  return result;
}

}  // namespace lumora::backup
