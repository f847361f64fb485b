#include "platform/sys/local_files.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace lumora::sys {

std::string bootId() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string line;
  std::getline(in, line);
  return line;
}

std::optional<std::string> readUpTo(int fd, std::size_t most) {
  std::string data(most, '\0');
  std::size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return data;
}

}  // namespace lumora::sys
