/*
 * Keeps a small text record of archive paths through a cycle of reading, filtering and rewriting.
 * A bounded read feeds a line parser that yields entries, and a missing or unreadable record
 * counts as an empty one. Adding runs this under a lock file, drops stale entries, appends the new
 * one and replaces the whole file; listing takes no lock.
 */
#include "platform/sys/archive_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <optional>
#include <string>

#include "platform/sys/local_files.h"
#include "platform/sys/registry.h"

namespace lumora::sys {
namespace fs = std::filesystem;
namespace {

struct Entry {
  std::time_t at = 0;
  std::vector<fs::path> files;  // the archive first
};

// The record's text, when it is a regular file of the store within the bound.
std::optional<std::string> readRecord(const fs::path& file) {
  // Without O_NONBLOCK the open would wait on a FIFO at this name; the fstat below then turns away
  // whatever is not a regular file.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) text = readUpTo(fd, ArchiveRecord::kMaxBytes);
  ::close(fd);
  return text;
}

// Lines the tool does not write are passed over.
std::vector<Entry> parse(std::string_view text) {
  std::vector<Entry> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    Entry e;
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + tab, e.at);
    // The number must fill its field: "12x" stops at the "x", so that line is passed over.
    if (ec != std::errc() || end != line.data() + tab) continue;
    line.remove_prefix(tab + 1);
    while (!line.empty()) {
      const std::size_t next = line.find('\t');
      const std::string path = unescapeStoreText(line.substr(0, next));
      line.remove_prefix(next == std::string_view::npos ? line.size() : next + 1);
      if (!path.empty() && path.front() == '/') e.files.emplace_back(path);
    }
    // An entry left without an absolute path is dropped, so add() can call front() on what it
    // gets.
    if (!e.files.empty()) out.push_back(std::move(e));
  }
  return out;
}

bool anyThere(const Entry& e) {
  for (const fs::path& f : e.files) {
    struct stat st {};
    // lstat, so a link counts as there even when its target is gone.
    if (::lstat(f.c_str(), &st) == 0) return true;
  }
  return false;
}

}  // namespace

fs::path archivePartialOf(const fs::path& archive) {
  fs::path partial = archive;
  partial += ".tmp";
  return partial;
}

ArchiveRecord::ArchiveRecord(fs::path registryRoot) : root_(std::move(registryRoot)) {}

void ArchiveRecord::add(const fs::path& archive, const std::vector<fs::path>& partials, std::time_t now) {
  Entry added{now, {realPath(archive)}};
  for (const fs::path& p : partials) added.files.push_back(realPath(p));
  ensureStoreFolder(root_);
  // Held until the return: two runs rewriting from the same old text would lose one's entry.
  const FileLock lock(root_ / (std::string(kFileName) + ".lock"));
  std::string out;
  const auto put = [&out](const Entry& e) {
    out += std::to_string(e.at);
    for (const fs::path& f : e.files) out += "\t" + escapeStoreText(f.string());
    out += "\n";
  };
  for (const Entry& e : parse(readRecord(file()).value_or(""))) {
    if (e.files.front() == added.files.front()) continue;
    // Near in either direction: with now at 200000, times from 113600 to 286400 count. The upper
    // bound comes first, so a huge time never reaches the second addition.
    const bool recent = e.at <= now + kKeptWhileUnmade && now <= e.at + kKeptWhileUnmade;
    if (recent || anyThere(e)) put(e);
  }
  put(added);
  replaceStoreFile(file(), out);
}

std::vector<fs::path> ArchiveRecord::files() const {
  std::vector<fs::path> out;
  for (Entry& e : parse(readRecord(file()).value_or("")))
    for (fs::path& f : e.files) out.push_back(std::move(f));
  return out;
}

}  // namespace lumora::sys
