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

std::string thisMachine() {
  char name[256] = {};
  return ::gethostname(name, sizeof name - 1) == 0 ? name : "";
}

std::filesystem::path realPath(const std::filesystem::path& p) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(p, ec);
  if (ec) return p.lexically_normal();
  std::filesystem::path real = std::filesystem::weakly_canonical(absolute, ec);
  if (ec) real = absolute.lexically_normal();
  if (!real.has_filename() && real.has_parent_path() && real != real.root_path()) real = real.parent_path();
  return real;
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

std::string pathField(const std::string& path, std::string_view separators) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    if (c == '%' || c == '\n' || c == '\r' || separators.find(c) != std::string_view::npos) {
      const auto b = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string fieldPath(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const std::string_view three = field.substr(i, 3);
    const char c = three == "%25" ? '%' : three == "%0A" ? '\n' : three == "%0D" ? '\r' : three == "%09" ? '\t' : 0;
    if (c) {
      out += c;
      i += 2;
    } else {
      out += field[i];
    }
  }
  return out;
}

}  // namespace lumora::sys
