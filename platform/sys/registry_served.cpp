// The registry store's list of the folders its hosts serve.
#include "platform/sys/registry_served.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <string_view>

#include "platform/sys/local_files.h"
#include "platform/sys/registry.h"
#include "platform/value/vb.h"

namespace lumora::sys {
namespace fs = std::filesystem;

namespace {

std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t tab = line.find('\t');
    out.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return out;
    line.remove_prefix(tab + 1);
  }
}

// A line this list's writer wrote: a machine, a time, an absolute data
// folder and absolute folders; anything else is no entry.
std::optional<ServedEntry> parseLine(std::string_view line) {
  const std::vector<std::string_view> f = fieldsOf(line);
  if (f.size() < 3 || f[0].empty()) return std::nullopt;
  ServedEntry e;
  e.machine = fieldPath(f[0]);
  const auto [end, ec] = std::from_chars(f[1].data(), f[1].data() + f[1].size(), e.written);
  if (ec != std::errc() || end != f[1].data() + f[1].size()) return std::nullopt;
  e.data = fieldPath(f[2]);
  if (!e.data.is_absolute()) return std::nullopt;
  for (std::size_t i = 3; i < f.size(); ++i) {
    fs::path folder = fieldPath(f[i]);
    if (!folder.is_absolute()) return std::nullopt;
    e.folders.push_back(std::move(folder));
  }
  return e;
}

std::string lineOf(const ServedEntry& e) {
  std::string line =
      pathField(e.machine, "\t") + "\t" + std::to_string(e.written) + "\t" + pathField(e.data.string(), "\t");
  for (const fs::path& f : e.folders) line += "\t" + pathField(f.string(), "\t");
  return line + "\n";
}

// The entries of the list, or nullopt when there is no regular file to
// read (a link is not followed, nothing that could block is read); throws
// when a regular file is there but cannot be read.
std::optional<std::vector<ServedEntry>> readList(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES || errno == EIO) throw std::runtime_error("Cannot read \"" + file.string() + "\"");
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  const auto data = readUpTo(fd, ServedList::kMaxListBytes);
  ::close(fd);
  if (!data) throw std::runtime_error("Cannot read \"" + file.string() + "\"");
  std::vector<ServedEntry> out;
  std::string_view text(*data);
  // Only whole lines count: one the bound cut is no entry.
  for (std::size_t nl; (nl = text.find('\n')) != std::string_view::npos; text.remove_prefix(nl + 1))
    if (auto e = parseLine(text.substr(0, nl))) out.push_back(std::move(*e));
  return out;
}

}  // namespace

std::string ServedEntry::said() const {
  const std::time_t t = static_cast<std::time_t>(written);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  const Date at{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  return "本机 " + machine + " 上数据文件夹为 " + data.string() + " 的Web服务器（" + vb::formatGeneral(at) + " 记下）";
}

ServedList::ServedList(fs::path registryRoot) : root_(std::move(registryRoot)) {}

void ServedList::record(const fs::path& dataFolder, const std::vector<fs::path>& folders) {
  ensureStoreFolder(root_);
  // Serialises the hosts' writes of one list, across processes.
  const FileLock lock(root_ / "served.lock");
  ServedEntry self;
  self.machine = thisMachine();
  self.data = dataFolder;
  self.written = static_cast<std::int64_t>(std::time(nullptr));
  for (const fs::path& f : folders)
    if (!f.empty()) self.folders.push_back(f);
  std::string text;
  std::optional<std::vector<ServedEntry>> listed;
  try {
    listed = readList(file());
  } catch (const std::runtime_error&) {
    // an unreadable list is written anew
  }
  // A host of this machine whose data folder has gone serves nothing
  // until a start makes it again, which writes its line anew.
  std::error_code ec;
  if (listed)
    for (const ServedEntry& e : *listed)
      if (e.machine != self.machine || (e.data != self.data && (fs::exists(e.data, ec) || ec))) text += lineOf(e);
  text += lineOf(self);
  replaceStoreFile(file(), text);
}

std::optional<std::vector<ServedEntry>> ServedList::read() const { return readList(file()); }

}  // namespace lumora::sys
