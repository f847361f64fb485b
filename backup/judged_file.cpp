/*
 * Reads files by path, giving up their text only once the path has proved to hold a regular file.
 * Both readers open through openRegular, which checks the descriptor it got, so a path swapped
 * after an earlier look is still caught. readJudged looks with notRegular first, to name the kind
 * it found, then opens, checks the size and reads; readTail has no bound to refuse by and just
 * takes the end. The readers close what they open, while any other caller of openRegular owns the
 * descriptor.
 */
#include "backup/judged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sys/local_files.h"

namespace lumora::backup {
namespace fs = std::filesystem;

// Expects a mode that is not regular, since whatever matches no test is called a special file.
// Only lstat can show the link case.
std::string kindOf(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "符号链接";
  if (S_ISDIR(st.st_mode)) return "文件夹";
  if (S_ISFIFO(st.st_mode)) return "命名管道（FIFO）";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "设备";
  if (S_ISSOCK(st.st_mode)) return "套接字";
  return "特殊文件";
}

namespace {

std::string refusedLine(const fs::path& file, std::string_view what, const std::string& why, std::string_view step) {
  return std::string(what) + " " + file.string() + " " + why + "：本程序不读它。" + std::string(step);
}

}  // namespace

int openRegular(const fs::path& file, int flags, int mode) {
  // O_NONBLOCK makes a read-only open of a FIFO return at once instead of waiting for a writer.
  const int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) {
    // A FIFO without a reader, a link: refused for what it is.
    const int error = errno;
    struct stat st {};
    // ENXIO from a FIFO opened for writing becomes EINVAL, while EACCES on a regular file stays
    // EACCES.
    errno = ::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? EINVAL : error;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // Set after close, which may change errno itself.
    errno = EINVAL;
    return -1;
  }
  return fd;
}

std::optional<std::string> notRegular(const fs::path& file, std::string_view what, std::string_view step) {
  struct stat st {};
  // Any lstat failure gives nullopt, not just a missing file; in readJudged the open that follows
  // reports it.
  if (::lstat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
  return refusedLine(file, what, "是" + kindOf(st) + "，不是普通文件", step);
}

JudgedFile readJudged(const fs::path& file, std::size_t bound, std::string_view what, std::string_view step) {
  JudgedFile out;
  if (const auto refused = notRegular(file, what, step)) {
    out.kind = JudgedFile::Kind::Refused;
    out.problem = *refused;
    return out;
  }
  const int fd = openRegular(file, O_RDONLY);
  if (fd < 0) {
    // The kind is still Missing, its default, so an absent file carries no problem text.
    if (errno == ENOENT) return out;
    out.kind = JudgedFile::Kind::Refused;
    // Replaced between the look and the open.
    out.problem = refusedLine(file, what, errno == EINVAL || errno == ELOOP ? std::string("不是普通文件")
                                                                          : std::string("无法打开（") +
                                                                                std::strerror(errno) + "）",
                              step);
    return out;
  }
  struct stat st {};
  // A file of exactly the bound passes: with a bound of 100, 101 bytes are refused unread.
  if (::fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > bound) {
    ::close(fd);
    out.kind = JudgedFile::Kind::Refused;
    out.problem = refusedLine(file, what, "有 " + std::to_string(st.st_size) + " 字节，超过本程序写出的大小（" +
                                              std::to_string(bound) + " 字节）",
                              step);
    return out;
  }
  // One byte past the bound tells a file that grew meanwhile.
  auto data = sys::readUpTo(fd, bound + 1);
  const int error = data ? 0 : errno;
  ::close(fd);
  if (!data || data->size() > bound) {
    out.kind = JudgedFile::Kind::Refused;
    out.problem = refusedLine(
        file, what, !data ? "无法读取（" + std::string(std::strerror(error)) + "）" : std::string("超过本程序写出的大小"),
        step);
    return out;
  }
  out.kind = JudgedFile::Kind::Read;
  out.text = std::move(*data);
  return out;
}

std::optional<std::string> readTail(const fs::path& file, std::size_t bytes) {
  const int fd = openRegular(file, O_RDONLY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  // With 1000 bytes in the file and 300 asked for, reading starts at 700; the text may therefore
  // begin in the middle of a line.
  const std::size_t from = size > bytes ? size - bytes : 0;
  std::string data(size - from, '\0');
  std::size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::pread(fd, data.data() + got, data.size() - got, static_cast<off_t>(from + got));
    if (n < 0 && errno == EINTR) continue;
    // End of file (it shrank since fstat) or an error ends the loop, and what was read so far is
    // returned.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  data.resize(got);
  return data;
}

}  // namespace lumora::backup
