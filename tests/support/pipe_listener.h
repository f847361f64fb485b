// A pipe that a program's test setting tells what it did (the keys a window
// waited for and took), read for as long as the test lives.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace lumora::testsupport {

class PipeListener {
 public:
  explicit PipeListener(std::filesystem::path path) : path_(std::move(path)) {
    ::unlink(path_.c_str());
    ::mkfifo(path_.c_str(), 0600);
    // Read and write: the pipe never reads as ended between two writers.
    fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ::pipe2(stop_, O_CLOEXEC);
    reader_ = std::thread([this] {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      while (::poll(fds, 2, -1) >= 0 && !(fds[1].revents & POLLIN)) drain();
    });
  }
  ~PipeListener() {
    (void)!::write(stop_[1], "x", 1);
    reader_.join();
    ::close(fd_);
    ::close(stop_[0]);
    ::close(stop_[1]);
    ::unlink(path_.c_str());
  }
  PipeListener(const PipeListener&) = delete;
  PipeListener& operator=(const PipeListener&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Everything said so far, in order.
  std::string said() {
    drain();
    std::lock_guard lock(m_);
    return said_;
  }

 private:
  void drain() {
    std::lock_guard lock(m_);
    char buf[4096];
    for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) said_.append(buf, static_cast<std::size_t>(n));
  }

  std::filesystem::path path_;
  int fd_ = -1;
  int stop_[2] = {-1, -1};
  std::mutex m_;
  std::string said_;
  std::thread reader_;
};

}  // namespace lumora::testsupport
