// A file written as it goes is pushed to its disk a few MiB at a time, so
// that no one flush (the last fsync among them) waits on more than that:
// on a healthy disk every call of the writer returns soon, however large
// the file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumora::sys {

inline constexpr std::uint64_t kPushEveryBytes = 8ull << 20;

class PushedWrites {
 public:
  // `fd` stays the caller's; -1 pushes nothing.
  explicit PushedWrites(int fd = -1, std::uint64_t every = kPushEveryBytes) : fd_(fd), every_(every) {}
  void reset(int fd) { *this = PushedWrites(fd, every_); }
  // After each write of `n` bytes at `offset`: once `every` bytes have come,
  // they start to go to the disk, and those before them are waited for.
  void wrote(std::uint64_t offset, std::size_t n);

 private:
  int fd_;
  std::uint64_t every_;
  std::uint64_t lo_ = ~0ull, hi_ = 0, prevLo_ = 0, prevHi_ = 0, unpushed_ = 0;
};

}  // namespace lumora::sys
