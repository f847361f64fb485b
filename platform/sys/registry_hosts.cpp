// The registry store's list of running hosts.
#include "platform/sys/registry_hosts.h"

#include "platform/sys/local_files.h"
#include "platform/sys/registry.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace lumora::sys {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& p, int err) {
  throw std::runtime_error(what + " \"" + p.string() + "\": " + std::strerror(err));
}

std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// Field 22 of /proc/<pid>/stat, counted after the name in parentheses,
// which may itself hold blanks and parentheses.
std::optional<std::string> startTicksOf(pid_t pid) {
  const std::string stat = firstLine("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(stat.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22; ++i)
    if (!(rest >> field)) return std::nullopt;
  return field;
}

// Whether the id is a process's own and not one of its threads', which
// /proc shows too and a signal to which reaches the whole process.
bool isProcess(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Tgid:", 0) == 0) return std::atoll(line.c_str() + 5) == pid;
  return false;
}

bool isDigits(std::string_view s, std::size_t most) {
  return !s.empty() && s.size() <= most && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool isIdentity(std::string_view s) {
  const auto colon = s.find(':');
  return colon != std::string_view::npos && isDigits(s.substr(0, colon), 20) && isDigits(s.substr(colon + 1), 20);
}

// One line of the list: a whole entry of this version, an entry of an
// earlier one (four fields, or a bare id), or nothing a server writes.
std::optional<ListedHost> parseLine(std::string_view line) {
  std::vector<std::string_view> fields;
  while (fields.size() < 6) {
    const auto sp = line.find(' ');
    fields.push_back(line.substr(0, sp));
    if (sp == std::string_view::npos) {
      line = {};
      break;
    }
    line.remove_prefix(sp + 1);
  }
  if (fields.size() == 6) fields.push_back(line);
  if (fields.size() != 1 && fields.size() != 4 && fields.size() != 7) return std::nullopt;
  if (!isDigits(fields[0], 9)) return std::nullopt;
  ListedHost h;
  h.pid = static_cast<pid_t>(std::stol(std::string(fields[0])));
  if (h.pid <= 0) return std::nullopt;
  if (fields.size() == 1) return h;
  if (!isDigits(fields[1], 20) || fields[2].empty() || fields[3].empty()) return std::nullopt;
  h.start = fields[1];
  h.boot = fields[2];
  h.machine = fields[3];
  if (fields.size() == 4) return h;
  if (!isIdentity(fields[4]) || !isIdentity(fields[5]) || fields[6].empty()) return std::nullopt;
  h.store = fields[4];
  h.upload = fields[5];
  h.uploadFolder = fieldPath(fields[6]);
  return h;
}

std::string lineOf(const ListedHost& h) {
  std::string line = std::to_string(h.pid) + " " + h.start + " " + h.boot + " " + h.machine;
  if (!h.store.empty()) line += " " + h.store + " " + h.upload + " " + pathField(h.uploadFolder.string());
  return line + "\n";
}

// The entries read from the list as it stands, within the bound: none when
// there is none or it is no regular file of the store (a link is not
// followed, and nothing that could block is read). Throws when a regular
// file is there but cannot be read.
std::vector<ListedHost> readList(const fs::path& file) {
  std::vector<ListedHost> hosts;
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES || errno == EIO) fail("Cannot read", file, errno);
    return hosts;  // missing, a link, a socket: nothing this store's servers wrote
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return hosts;
  }
  const auto data = readUpTo(fd, HostsList::kMaxListBytes);
  const int err = errno;
  ::close(fd);
  if (!data) fail("Cannot read", file, err);
  // Only whole lines count: one the bound cut is no entry.
  std::string_view text(*data);
  for (std::size_t nl; (nl = text.find('\n')) != std::string_view::npos; text.remove_prefix(nl + 1))
    if (const auto h = parseLine(text.substr(0, nl))) hosts.push_back(*h);
  return hosts;
}

// What an entry is checked against: this machine, this boot, this store.
struct Here {
  std::string machine = thisMachine(), boot = bootId(), store;
};

bool runsHere(const ListedHost& h, const Here& here) {
  if (!h.isWhole() || h.machine != here.machine || h.boot != here.boot || h.store != here.store) return false;
  return startTicksOf(h.pid) == h.start && isProcess(h.pid);
}

}  // namespace

HostProcess thisProcess() {
  const pid_t self = ::getpid();
  return {self, startTicksOf(self).value_or("0"), bootId()};
}

bool runsNow(const HostProcess& p) {
  return p.pid > 0 && !p.start.empty() && p.boot == bootId() && startTicksOf(p.pid) == p.start && isProcess(p.pid);
}

std::string identityOf(const struct stat& st) {
  return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(st.st_ino));
}

std::string folderIdentity(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return "";
  return identityOf(st);
}

ListedHost thisHost(const fs::path& registryRoot, const fs::path& uploadFolder, bool askUploadFolder) {
  const HostProcess self = thisProcess();
  std::string upload = askUploadFolder ? folderIdentity(uploadFolder) : "";
  // A folder that cannot be read is named by its path, as one not judged.
  if (upload.empty()) upload = kUnjudgedFolder;
  return {self.pid, self.start, self.boot, thisMachine(), folderIdentity(registryRoot), upload, uploadFolder};
}

bool isRunningHere(const ListedHost& host, const std::string& store) {
  Here here;
  here.store = store;
  return runsHere(host, here);
}

HostsList::HostsList(fs::path registryRoot) : root_(std::move(registryRoot)) {}

void HostsList::rewrite(const ListedHost& host, bool keep, bool byPathAlone) {
  ensureStoreFolder(root_);
  // Serialises the writers of one list, across processes.
  const FileLock lock(root_ / "hosts.lock");
  Here here;
  here.store = folderIdentity(root_);
  std::string text;
  std::set<pid_t> mine;
  std::set<std::string> elsewhere;
  for (const ListedHost& h : readList(file())) {
    // Another machine's entries are its own hosts' to drop.
    if (h.isWhole() && h.machine != here.machine) {
      if (elsewhere.insert(lineOf(h)).second) text += lineOf(h);
      continue;
    }
    if (h.pid == host.pid || !runsHere(h, here) || !mine.insert(h.pid).second) continue;
    // One not yet judged is judged by its refresh, or by its path alone.
    const bool unjudged = host.upload == kUnjudgedFolder;
    if (keep && h.uploadFolder != host.uploadFolder && (unjudged ? byPathAlone : h.upload != host.upload))
      throw UploadFolderConflict(h.uploadFolder);
    text += lineOf(h);
  }
  if (keep) text += lineOf(host);
  replaceStoreFile(file(), text);
}

void HostsList::add(const ListedHost& host, bool byPathAlone) {
  if (!host.isWhole()) throw std::runtime_error("A host is listed with its start, boot, machine and store");
  rewrite(host, true, byPathAlone);
}

void HostsList::remove(const ListedHost& host) { rewrite(host, false); }

std::vector<ListedHost> HostsList::runningHere() const {
  std::vector<ListedHost> out;
  std::vector<ListedHost> listed;
  try {
    listed = readList(file());
  } catch (const std::runtime_error&) {
    return out;
  }
  Here here;
  here.store = folderIdentity(root_);
  std::set<pid_t> seen;
  for (const ListedHost& h : listed)
    if (runsHere(h, here) && seen.insert(h.pid).second) out.push_back(h);
  return out;
}

int signalRunningHosts(const fs::path& registryRoot, int signal) {
  int reached = 0;
  for (const ListedHost& h : HostsList(registryRoot).runningHere())
    if (::kill(h.pid, signal) == 0) ++reached;
  return reached;
}

HostRecord::HostRecord(fs::path registryRoot, const fs::path& uploadFolder, bool askUploadFolder)
    : list_(registryRoot), uploadFolder_(uploadFolder) {
  ensureStoreFolder(registryRoot);
  self_ = thisHost(registryRoot, uploadFolder, askUploadFolder);
  list_.add(self_);
  listed_ = true;
}

void HostRecord::refresh() {
  if (!listed_) return;
  // Asked outside the lock: a stop meanwhile takes the entry out all the same.
  const ListedHost now = thisHost(list_.file().parent_path(), uploadFolder_);
  std::lock_guard lock(m_);
  if (!listed_) return;
  list_.add(now);
  self_ = now;
}

void HostRecord::confirmByPath() {
  std::lock_guard lock(m_);
  if (listed_) list_.add(self_, true);
}

HostRecord::~HostRecord() { remove(); }

void HostRecord::remove() noexcept {
  std::lock_guard lock(m_);
  if (!listed_.exchange(false)) return;
  try {
    list_.remove(self_);
  } catch (const std::exception&) {
    // the entry stays dead: the next writer drops it
  }
}

}  // namespace lumora::sys
