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

// The process field: "<pid> <start> <boot>".
std::optional<HostProcess> processOf(std::string_view f) {
  const auto digits = [](std::string_view d) {
    return !d.empty() && d.size() <= 20 && d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::size_t a = f.find(' '), b = a == std::string_view::npos ? a : f.find(' ', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  const std::string_view pid = f.substr(0, a), start = f.substr(a + 1, b - a - 1), boot = f.substr(b + 1);
  if (!digits(pid) || pid.size() > 9 || !digits(start) || boot.empty() || boot.find(' ') != std::string_view::npos)
    return std::nullopt;
  HostProcess p{static_cast<pid_t>(std::stol(std::string(pid))), std::string(start), std::string(boot)};
  if (p.pid <= 0) return std::nullopt;
  return p;
}

// A line this list's writer wrote (or an earlier build's, without the
// process): a machine, a time, an absolute data folder and absolute
// folders; anything else is no entry.
std::optional<ServedEntry> parseLine(std::string_view line) {
  const std::vector<std::string_view> f = fieldsOf(line);
  if (f.size() < 3 || f[0].empty()) return std::nullopt;
  ServedEntry e;
  e.machine = fieldPath(f[0]);
  const auto [end, ec] = std::from_chars(f[1].data(), f[1].data() + f[1].size(), e.written);
  if (ec != std::errc() || end != f[1].data() + f[1].size()) return std::nullopt;
  std::size_t at = 2;
  if (!f[2].starts_with('/')) {
    const auto host = processOf(f[2]);
    if (!host || f.size() < 4) return std::nullopt;
    e.host = *host;
    at = 3;
  }
  e.data = fieldPath(f[at]);
  if (!e.data.is_absolute()) return std::nullopt;
  for (std::size_t i = at + 1; i < f.size(); ++i) {
    fs::path folder = fieldPath(f[i]);
    if (!folder.is_absolute()) return std::nullopt;
    e.folders.push_back(std::move(folder));
  }
  return e;
}

std::string lineOf(const ServedEntry& e) {
  std::string line = pathField(e.machine, "\t") + "\t" + std::to_string(e.written) + "\t";
  if (e.host.pid > 0) line += std::to_string(e.host.pid) + " " + e.host.start + " " + e.host.boot + "\t";
  line += pathField(e.data.string(), "\t");
  for (const fs::path& f : e.folders) line += "\t" + pathField(f.string(), "\t");
  return line + "\n";
}

// The entries of the list within `most` bytes, or nullopt when there is no
// regular file to read (a link is not followed, nothing that could block
// is read); throws when a regular file is there but cannot be read.
std::optional<std::vector<ServedEntry>> readList(const fs::path& file, std::size_t most = ServedList::kMaxListBytes) {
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
  const auto data = readUpTo(fd, most);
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

std::vector<ServedEntry> ServedList::record(const fs::path& dataFolder, const std::vector<fs::path>& folders) {
  ensureStoreFolder(root_);
  // Serialises the hosts' writes of one list, across processes.
  const FileLock lock(root_ / "served.lock");
  ServedEntry self;
  self.machine = thisMachine();
  self.data = dataFolder;
  self.written = static_cast<std::int64_t>(std::time(nullptr));
  self.host = thisProcess();
  for (const fs::path& f : folders)
    if (!f.empty()) self.folders.push_back(f);
  std::optional<std::vector<ServedEntry>> listed;
  try {
    // A writer reads past the readers' bound, to drop what lies there by age.
    listed = readList(file(), 4 * kMaxListBytes);
  } catch (const std::runtime_error&) {
    // an unreadable list is written anew
  }
  std::vector<ServedEntry> kept;
  std::error_code ec;
  if (listed)
    for (ServedEntry& e : *listed) {
      if (e.machine == self.machine) {
        // A host of this machine and data folder that no longer runs serves
        // nothing; one whose data folder has gone serves nothing until a
        // start makes it again, which writes its line anew.
        if (e.data == self.data && (e.host == self.host || !runsNow(e.host))) continue;
        if (e.data != self.data && !fs::exists(e.data, ec) && !ec) continue;
      }
      kept.push_back(std::move(e));
    }
  std::size_t bytes = lineOf(self).size();
  for (const ServedEntry& e : kept) bytes += lineOf(e).size();
  std::vector<ServedEntry> dropped;
  while (bytes > kMaxListBytes && !kept.empty()) {
    auto oldest = kept.begin();
    for (auto it = kept.begin(); it != kept.end(); ++it)
      if (it->written < oldest->written) oldest = it;
    bytes -= lineOf(*oldest).size();
    dropped.push_back(std::move(*oldest));
    kept.erase(oldest);
  }
  std::string text;
  for (const ServedEntry& e : kept) text += lineOf(e);
  text += lineOf(self);
  replaceStoreFile(file(), text);
  return dropped;
}

void ServedList::withdraw(const fs::path& dataFolder) {
  const FileLock lock(root_ / "served.lock");
  const auto listed = readList(file(), 4 * kMaxListBytes);
  if (!listed) return;
  const std::string machine = thisMachine();
  const HostProcess self = thisProcess();
  std::string text;
  bool mine = false;
  for (const ServedEntry& e : *listed) {
    if (e.machine == machine && e.data == dataFolder && e.host == self) {
      mine = true;
      continue;
    }
    text += lineOf(e);
  }
  if (mine) replaceStoreFile(file(), text);
}

std::optional<std::vector<ServedEntry>> ServedList::read() const { return readList(file()); }

}  // namespace lumora::sys
