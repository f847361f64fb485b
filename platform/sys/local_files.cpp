/*
 * Identifies the machine and its boot, resolves paths, reads descriptors up to a bound, opens
 * files below a folder without following links, and escapes paths for use as fields. Opening
 * beneath a folder tries a single openat2 call and otherwise walks the path part by part; both
 * ways refuse the same malformed paths. A process-wide flag remembers that openat2 is missing, so
 * later calls go straight to the walk. Failed opens return -1 with errno set.
 */
#include "platform/sys/local_files.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <vector>

namespace lumora::sys {

// Gives an empty string when the file cannot be read.
std::string bootId() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string line;
  std::getline(in, line);
  return line;
}

std::string thisMachine() {
  // The last byte is never handed out, so a name cut short still ends in a zero.
  char name[256] = {};
  return ::gethostname(name, sizeof name - 1) == 0 ? name : "";
}

std::filesystem::path realPath(const std::filesystem::path& p) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(p, ec);
  if (ec) return p.lexically_normal();
  // Links are resolved in the part that exists and the rest is kept as written, so a file not yet
  // made has a path too.
  std::filesystem::path real = std::filesystem::weakly_canonical(absolute, ec);
  if (ec) real = absolute.lexically_normal();
  // Drops a trailing slash, so "/a/b/" and "/a/b" compare equal; the root stays as it is.
  if (!real.has_filename() && real.has_parent_path() && real != real.root_path()) real = real.parent_path();
  return real;
}

// A longer file is cut without notice: a result of exactly `most` bytes may be only its beginning.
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

namespace {

// The parts of a path below a folder, or none when one is empty, "." or "..".
std::optional<std::vector<std::string_view>> partsOf(std::string_view relative) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = relative.find('/', start);
    const std::string_view part = relative.substr(start, slash == std::string_view::npos ? slash : slash - start);
    // An empty part comes from "/a", "a//b", "a/" or an empty path, so absolute paths are refused
    // here too.
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    parts.push_back(part);
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

// A kernel without openat2 (or a filter that refuses it) is told once.
std::atomic<bool> withoutOpenat2{false};

}  // namespace

int openFolderStep(int at, const char* name) {
  // O_PATH needs no read permission on the folder, and the descriptor still serves as the start of
  // the next step.
  const int fd = ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 || errno != ENOTDIR) return fd;
  // A link where a folder should be says ENOTDIR: it is a link.
  struct stat st {};
  if (::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) errno = ELOOP;
  else errno = ENOTDIR;
  return -1;
}

// For "a/b/c", "a" and "b" are opened as folder steps and only "c" gets the caller's flags.
int openBeneathByParts(int folder, std::string_view relative, int flags) {
  const auto parts = partsOf(relative);
  if (!parts) {
    errno = EINVAL;
    return -1;
  }
  int at = folder;
  for (std::size_t i = 0;; ++i) {
    const std::string part((*parts)[i]);
    const bool last = i + 1 == parts->size();
    const int fd = last ? ::openat(at, part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC) : openFolderStep(at, part.c_str());
    // Saved first, since the close below may change errno.
    const int error = errno;
    // Closes the folders opened on the way, never the caller's own.
    if (at != folder) ::close(at);
    if (fd < 0 || last) {
      errno = error;
      return fd;
    }
    at = fd;
  }
}

int openBeneath(int folder, std::string_view relative, int flags) {
#ifdef SYS_openat2
  if (!withoutOpenat2.load(std::memory_order_relaxed)) {
    // RESOLVE_BENEATH alone would accept "a/../b"; this check keeps both ways to the same rule.
    if (!partsOf(relative)) {
      errno = EINVAL;
      return -1;
    }
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const std::string path(relative);
    const long fd = ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    // Only these two set the flag; after EPERM this call walks the parts, but the next one tries
    // openat2 again.
    if (errno == ENOSYS || errno == E2BIG) withoutOpenat2 = true;
    // A filter may refuse the call itself; the parts say what the file says.
    else if (errno != EPERM) return -1;
  }
#endif
  return openBeneathByParts(folder, relative, flags);
}

std::string pathField(const std::string& path, std::string_view separators) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    // "%" is escaped as well, so a name holding a literal "%0A" is written "%250A" and reads back
    // unchanged.
    if (c == '%' || c == '\n' || c == '\r' || separators.find(c) != std::string_view::npos) {
      // A plain char may be negative, which would index outside kHex. A tab, 9, gives "%09".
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
      // With the loop's own step this passes all three characters, so "%250A" becomes "%0A" and is
      // not decoded again.
      i += 2;
    } else {
      out += field[i];
    }
  }
  return out;
}

}  // namespace lumora::sys
