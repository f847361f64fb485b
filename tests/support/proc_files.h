// Reading /proc from tests. The tests run beside others that start and end
// processes all the time, so a process listed a moment ago may be gone when
// its files are read, and reading them then fails (ESRCH): such a process
// is simply no more, never a failure of the test.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace lumora::testsupport {

// The whole file, or nullopt when it cannot be opened or read through.
inline std::optional<std::string> readProcFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

// This process's children: their ids and states ('Z' for a zombie); one
// that ends while it is read is no child.
struct ChildProcess {
  int pid = 0;
  char state = '?';
};
inline std::vector<ChildProcess> childProcesses() {
  std::vector<ChildProcess> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::optional<std::string> stat = readProcFile(e.path() / "stat");
    if (!stat) continue;
    const auto close = stat->rfind(')');
    if (close == std::string::npos) continue;
    char state = '?';
    int ppid = 0;
    if (std::sscanf(stat->c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == ::getpid())
      out.push_back({std::stoi(name), state});
  }
  return out;
}

}  // namespace lumora::testsupport
