// The tool's log.
#include "backup/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <system_error>

#include "backup/judged_file.h"
#include "platform/sys/account_files.h"
#include "platform/value/vb.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

// Appends stamped lines to one log file and reads its tail back to learn what was said last.
// Writing goes through appendToLog, which moves an overgrown log aside, splits the texts with
// logLines and stamps each line; logBackup feeds it a backup's outcome. The readers share
// tailLines, which cuts the stamp off again, so the two spaces after the stamp are a format both
// sides must keep.
constexpr std::uintmax_t kLogBytes = std::uintmax_t(1) << 20;

}  // namespace

// Empty lines are dropped, so CRLF ends one line, not two; other control bytes vanish:
// "a\tb\r\n\nc" gives "ab" and "c". The unsigned test lets UTF-8 bytes from 0x80 up through.
std::vector<std::string> logLines(std::string_view text) {
  std::vector<std::string> out;
  std::string line;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n' || c == '\r') {
      if (!line.empty()) out.push_back(std::move(line));
      line.clear();
    } else if (c >= 0x20 && c != 0x7f) {
      line += ch;
    }
  }
  if (!line.empty()) out.push_back(std::move(line));
  return out;
}

fs::path logFileOf(const Installation& where) { return where.systemFolder / "QuellinBackUp.log"; }

std::string appendToLog(const Installation& where, const Date& at, const std::vector<std::string>& lines) {
  const fs::path file = logFileOf(where);
  std::error_code ec;
  struct stat st {};
  // The rename replaces an earlier ".1", so one old log is kept at most. Its failure is ignored:
  // the lines then go onto the long log.
  if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > kLogBytes)
    fs::rename(file, file.string() + ".1", ec);
  std::vector<std::string> split;
  for (const std::string& l : lines)
    for (std::string& part : logLines(l)) split.push_back(std::move(part));
  std::string text;
  const std::string stamp = vb::formatGeneral(at) + "  ";
  for (const std::string& l : split) text += stamp + l + "\n";
  const auto unwritten = [&](int error) { return "无法写入日志 " + file.string() + "：" + std::strerror(error); };
  // A FIFO or a link put in its place is never written through, nor waited on.
  const bool made = ::lstat(file.c_str(), &st) != 0;
  const int fd = openRegular(file, O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) return errno == EINVAL || errno == ELOOP ? "无法写入日志 " + file.string() + "：它不是普通文件" : unwritten(errno);
  if (made) try {
      sys::giveNewFileToAccount(file, 0600, fd);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
  // One write: lines of two runs never interleave.
  const ssize_t written = ::write(fd, text.data(), text.size());
  const int writeError = errno;
  if (::close(fd) != 0) return unwritten(errno);
  // A short write sets no errno, so it is reported as a full disk; a failed one uses the value
  // saved before close could change it.
  if (written != static_cast<ssize_t>(text.size())) return unwritten(written < 0 ? writeError : ENOSPC);
  return "";
}

namespace {

// The log's last lines, without their stamps: enough to find what a
// service said last, never the whole of a long log.
std::vector<std::string> tailLines(const Installation& where) {
  constexpr std::size_t kTail = 64 * 1024;
  const auto tail = readTail(logFileOf(where), kTail);
  if (!tail) return {};
  std::istringstream in(*tail);
  std::vector<std::string> lines;
  std::string line;
  if (tail->size() == kTail) std::getline(in, line);  // the first may be cut
  while (std::getline(in, line)) {
    // Only the first double space is cut at: "<stamp>  a  b" gives "a  b".
    const auto stamp = line.find("  ");
    lines.push_back(stamp == std::string::npos ? line : line.substr(stamp + 2));
  }
  return lines;
}

}  // namespace

std::optional<Date> unendedRunInLog(const Installation& where) {
  const std::vector<std::string> lines = tailLines(where);
  // Only the very last line counts, and only as a prefix: anything logged after the beginning line
  // means no unended run.
  if (lines.empty() || lines.back().rfind(kRunBegins, 0) != 0) return std::nullopt;
  return Date::parse(lines.back().substr(kRunBegins.size()));
}

std::optional<std::string> lastLogLineWith(const Installation& where, std::string_view text) {
  const std::vector<std::string> lines = tailLines(where);
  // Searched from the end, so the newest match within the tail wins.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->find(text) != std::string::npos) return *it;
  return std::nullopt;
}

std::string logBackup(const Installation& where, const Date& at, const fs::path& archive, const Outcome& outcome) {
  std::vector<std::string> lines = {"备份到 " + archive.string() + "："};
  lines.insert(lines.end(), outcome.details.begin(), outcome.details.end());
  lines.insert(lines.end(), outcome.messages.begin(), outcome.messages.end());
  return appendToLog(where, at, lines);
}

}  // namespace lumora::backup
