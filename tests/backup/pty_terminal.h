// The terminal's side of a pty that a test runs the tool on.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <string>
#include <string_view>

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

}  // namespace lumora::backup::testing_backup
