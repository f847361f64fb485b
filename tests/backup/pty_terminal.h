// The terminal's side of a pty that a test runs the tool on.
#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/core.h"
#include "tests/backup/hosts_account.h"

namespace lumora::backup::testing_backup {

// The terminal's side of a pty: what the program drew, read as it comes.
class Terminal {
 public:
  explicit Terminal(int master) : master_(master) {}
  ~Terminal() { close(); }
  // Whether the screen comes to show the text (two minutes at most, a safety net).
  bool shows(std::string_view text) {
    for (int i = 0; i < 1200 && shown_.find(text) == std::string::npos; ++i) readFor(100);
    return shown_.find(text) != std::string::npos;
  }
  void type(std::string_view keys) { (void)!::write(master_, keys.data(), keys.size()); }
  // Reads until the program's side is gone (two minutes at most).
  void drain() {
    for (int i = 0; i < 1200 && master_ >= 0 && readFor(100); ++i) {
    }
  }
  void close() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  const std::string& shown() const { return shown_; }

 private:
  bool readFor(int millis) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, millis) <= 0) return true;
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    shown_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  int master_;
  std::string shown_;
};


// The tests' runner of the tool with `words` after its name, on a terminal
// of its own as its session's leader; `inChild` runs in it first. The
// child's pid, with the terminal's side in `master`.
inline pid_t runOnTerminal(int& master, std::vector<std::string> words, const std::function<void()>& inChild = {}) {
  winsize size{25, 80, 0, 0};
  std::string runner = reached(BACKUP_TOOL_RUNNER_PATH);
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid != 0) return pid;
  ::setenv("LANG", "C.UTF-8", 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ::setenv("TERM", "xterm-256color", 1);
  if (inChild) inChild();
  std::vector<char*> argv{runner.data()};
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// In the backup window, from 每天[D] back past the browse button and the
// tabs to 立即备份, pressed: whether its question came, which is then
// answered.
inline bool pressBackupNow(Terminal& terminal) {
  if (!terminal.shows(std::string(kButtonAutoBackup))) return false;
  terminal.type("\x1b" "d");
  for (int i = 0; i < 6; ++i) terminal.type("\x1b[Z");
  terminal.type("\r");
  if (!terminal.shows(std::string(kAskBackup))) return false;
  terminal.type("\r");
  return true;
}

}  // namespace lumora::backup::testing_backup
