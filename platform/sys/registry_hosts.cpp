// The registry store's list of running hosts.
#include "platform/sys/registry_hosts.h"

#include "platform/sys/registry.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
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

std::string bootId() { return firstLine("/proc/sys/kernel/random/boot_id"); }

std::string machineName() {
  char name[256] = {};
  return ::gethostname(name, sizeof name - 1) == 0 ? name : "";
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

// When the process started, in seconds of the wall clock.
std::optional<long long> startSecondsOf(pid_t pid) {
  const auto ticks = startTicksOf(pid);
  if (!ticks) return std::nullopt;
  std::ifstream in("/proc/stat");
  long long boot = -1;
  for (std::string word; in >> word;)
    if (word == "btime" && in >> boot) break;
  const long hz = ::sysconf(_SC_CLK_TCK);
  if (boot < 0 || hz <= 0) return std::nullopt;
  return boot + std::stoll(*ticks) / hz;
}

std::optional<ListedHost> parseLine(const std::string& line) {
  std::istringstream in(line);
  std::string pid;
  ListedHost h;
  if (!(in >> pid) || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  h.pid = static_cast<pid_t>(std::stol(pid));
  if (h.pid <= 0) return std::nullopt;
  if (!(in >> h.start)) return h;  // a bare id
  if (!(in >> h.boot >> h.machine)) return std::nullopt;
  return h;
}

struct ReadList {
  std::vector<ListedHost> hosts;
  long long written = 0;  // seconds of the wall clock
};

// The list as it stands; an empty one when there is none. Throws when it is
// there but cannot be read.
ReadList readList(const fs::path& file) {
  ReadList r;
  std::error_code ec;
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return r;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("Cannot read", file, errno);
  struct stat st {};
  std::string data;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      fail("Cannot read", file, err);
    }
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::fstat(fd, &st);
  ::close(fd);
  r.written = st.st_mtim.tv_sec;
  std::istringstream lines(data);
  for (std::string line; std::getline(lines, line);)
    if (const auto h = parseLine(line)) r.hosts.push_back(*h);
  return r;
}

std::string lineOf(const ListedHost& h) {
  return std::to_string(h.pid) + " " + h.start + " " + h.boot + " " + h.machine + "\n";
}

}  // namespace

ListedHost thisHost() {
  const pid_t self = ::getpid();
  return {self, startTicksOf(self).value_or("0"), bootId(), machineName()};
}

bool isRunningHere(const ListedHost& host, long long listWritten) {
  if (host.isBareId()) {
    // An older list was written by whoever started its hosts, after each
    // started: a process that took the id since started later.
    if (firstLine("/proc/" + std::to_string(host.pid) + "/comm") != "lumora-server") return false;
    const auto started = startSecondsOf(host.pid);
    return started && *started <= listWritten;
  }
  return host.machine == machineName() && host.boot == bootId() && startTicksOf(host.pid) == host.start;
}

HostsList::HostsList(fs::path registryRoot) : root_(std::move(registryRoot)) {}

void HostsList::rewrite(const ListedHost& host, bool keep) {
  ensureStoreFolder(root_);
  // Serialises the writers of one list, across processes.
  const FileLock lock(root_ / "hosts.lock");
  const ReadList old = readList(file());
  const std::string here = machineName();
  std::string text;
  for (const ListedHost& h : old.hosts) {
    if (h == host) continue;
    // Another machine's entries are its own hosts' to drop.
    if (!h.isBareId() && h.machine != here) {
      text += lineOf(h);
      continue;
    }
    if (!isRunningHere(h, old.written)) continue;
    ListedHost whole = h;
    if (whole.isBareId()) whole = {h.pid, startTicksOf(h.pid).value_or("0"), bootId(), here};
    if (whole != host) text += lineOf(whole);
  }
  if (keep) text += lineOf(host);
  replaceStoreFile(file(), text);
}

void HostsList::add(const ListedHost& host) { rewrite(host, true); }

void HostsList::remove(const ListedHost& host) { rewrite(host, false); }

std::vector<ListedHost> HostsList::runningHere() const {
  std::vector<ListedHost> out;
  ReadList list;
  try {
    list = readList(file());
  } catch (const std::runtime_error&) {
    return out;
  }
  for (const ListedHost& h : list.hosts)
    if (isRunningHere(h, list.written)) out.push_back(h);
  return out;
}

int signalRunningHosts(const fs::path& registryRoot, int signal) {
  int reached = 0;
  for (const ListedHost& h : HostsList(registryRoot).runningHere())
    if (::kill(h.pid, signal) == 0) ++reached;
  return reached;
}

HostRecord::HostRecord(fs::path registryRoot) : list_(std::move(registryRoot)), self_(thisHost()) {
  list_.add(self_);
  listed_ = true;
}

HostRecord::~HostRecord() { remove(); }

void HostRecord::remove() noexcept {
  if (!listed_.exchange(false)) return;
  try {
    list_.remove(self_);
  } catch (const std::exception&) {
    // the entry stays dead: the next writer drops it
  }
}

}  // namespace lumora::sys
