// The registry store's record of the hosts' restarts.
#include "platform/sys/registry_restarts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <string_view>

#include "platform/db/db.h"
#include "platform/sys/local_files.h"
#include "platform/sys/random.h"
#include "platform/sys/registry.h"

namespace lumora::sys {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAsked = "asked ";

// The request asked on each machine, and the outcomes.
struct Read {
  std::vector<std::pair<std::string, std::string>> asked;
  std::vector<RestartOutcome> outcomes;
  std::string askedHere() const {
    const std::string here = thisMachine();
    for (const auto& [machine, token] : asked)
      if (machine == here) return token;
    return "";
  }
};

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    const auto at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

bool isDigits(std::string_view s) {
  return !s.empty() && s.size() <= 20 && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool isToken(std::string_view s) {
  return !s.empty() && s.size() <= 64 && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// "<pid> <start> <boot> <machine> <asked or -> took|kept\t<site>\t<database>\t<reason>"
std::optional<RestartOutcome> parseOutcome(std::string_view line) {
  const auto parts = split(line, '\t');
  if (parts.size() != 4) return std::nullopt;
  const auto head = split(parts[0], ' ');
  if (head.size() != 6 || !isDigits(head[0]) || head[0].size() > 9 || !isDigits(head[1]) || head[2].empty() ||
      head[3].empty() || (head[4] != "-" && !isToken(head[4])) || (head[5] != "took" && head[5] != "kept"))
    return std::nullopt;
  RestartOutcome o;
  o.host.pid = static_cast<pid_t>(std::stol(std::string(head[0])));
  if (o.host.pid <= 0) return std::nullopt;
  o.host.start = head[1];
  o.host.boot = head[2];
  o.machine = head[3];
  o.asked = head[4] == "-" ? "" : std::string(head[4]);
  o.took = head[5] == "took";
  o.site = unescapeStoreText(parts[1]);
  o.database = unescapeStoreText(parts[2]);
  o.reason = unescapeStoreText(parts[3]);
  return o;
}

std::string lineOf(const RestartOutcome& o) {
  return std::to_string(o.host.pid) + " " + o.host.start + " " + o.host.boot + " " + o.machine + " " +
         (o.asked.empty() ? "-" : o.asked) + " " + (o.took ? "took" : "kept") + "\t" + escapeStoreText(o.site) +
         "\t" + escapeStoreText(o.database) + "\t" + escapeStoreText(o.reason) + "\n";
}

// As the store's hosts wrote it, within the bound; nothing when it is not
// a regular file of the store (a link is not followed).
Read readFile(const fs::path& file) {
  Read out;
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return out;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return out;
  }
  const auto data = readUpTo(fd, RestartRecords::kMaxBytes);
  ::close(fd);
  if (!data) return out;
  std::string_view text(*data);
  for (std::size_t nl; (nl = text.find('\n')) != std::string_view::npos; text.remove_prefix(nl + 1)) {
    const std::string_view line = text.substr(0, nl);
    if (line.rfind(kAsked, 0) == 0) {
      // "asked <machine> <token>"
      const auto fields = split(line.substr(kAsked.size()), ' ');
      if (fields.size() == 2 && !fields[0].empty() && isToken(fields[1]))
        out.asked.emplace_back(std::string(fields[0]), std::string(fields[1]));
    } else if (const auto o = parseOutcome(line)) {
      out.outcomes.push_back(*o);
    }
  }
  return out;
}

std::string textOf(const Read& r) {
  std::string text;
  for (const auto& [machine, token] : r.asked) text += std::string(kAsked) + machine + " " + token + "\n";
  for (const RestartOutcome& o : r.outcomes) text += lineOf(o);
  return text;
}

}  // namespace

RestartRecords::RestartRecords(fs::path registryRoot) : root_(std::move(registryRoot)) {}

std::string RestartRecords::ask() {
  ensureStoreFolder(root_);
  const FileLock lock(root_ / "restarts.lock");
  Read r = readFile(file());
  const std::string here = thisMachine(), token = randomHex(16);
  std::erase_if(r.asked, [&here](const auto& a) { return a.first == here; });
  r.asked.emplace_back(here, token);
  replaceStoreFile(file(), textOf(r));
  return token;
}

std::string RestartRecords::asked() const { return readFile(file()).askedHere(); }

void RestartRecords::record(const RestartOutcome& outcome) {
  ensureStoreFolder(root_);
  const FileLock lock(root_ / "restarts.lock");
  Read r = readFile(file());
  RestartOutcome mine = outcome;
  mine.machine = thisMachine();
  // Another machine's lines are its own hosts' to replace.
  std::vector<RestartOutcome> kept;
  for (const RestartOutcome& o : r.outcomes)
    if (o.machine != mine.machine || (o.host.pid != mine.host.pid && runsNow(o.host))) kept.push_back(o);
  kept.push_back(mine);
  r.outcomes = std::move(kept);
  replaceStoreFile(file(), textOf(r));
}

std::vector<RestartOutcome> RestartRecords::outcomes() const { return readFile(file()).outcomes; }

std::string oneLine(std::string why) {
  for (char& c : why)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  while (!why.empty() && why.back() == ' ') why.pop_back();
  return why;
}

namespace {

constexpr std::string_view kInFolder = "（文件夹 ", kOnServer = "（PostgreSQL服务器 ", kAsUser = "，用户 ", kEnd = "）";

}  // namespace

std::string recordedDatabase(const std::string& text) {
  try {
    const db::ConnectionText t = db::ConnectionText::parse(text);
    if (t.driver == "sqlite") return t.database + std::string(kInFolder) + t.server + std::string(kEnd);
    return t.database + std::string(kOnServer) + t.server + (t.uid.empty() ? "" : std::string(kAsUser) + t.uid) +
           std::string(kEnd);
  } catch (const std::exception&) {
    return "（无法读取的连接字符串）";
  }
}

std::optional<std::string> textOfRecordedDatabase(const std::string& recorded) {
  if (!recorded.ends_with(kEnd)) return std::nullopt;
  const std::string inner = recorded.substr(0, recorded.size() - kEnd.size());
  db::ConnectionText t;
  if (const std::size_t at = inner.find(kInFolder); at != std::string::npos) {
    t.driver = "sqlite";
    t.database = inner.substr(0, at);
    t.server = inner.substr(at + kInFolder.size());
  } else if (const std::size_t at = inner.find(kOnServer); at != std::string::npos) {
    t.driver = "postgresql";
    t.database = inner.substr(0, at);
    std::string rest = inner.substr(at + kOnServer.size());
    if (const std::size_t user = rest.rfind(kAsUser); user != std::string::npos) {
      t.uid = rest.substr(user + kAsUser.size());
      rest.resize(user);
    }
    t.server = rest;
  } else {
    return std::nullopt;
  }
  if (t.database.empty() || t.server.empty()) return std::nullopt;
  return t.str();
}

std::optional<RestartOutcome> outcomeOf(const std::vector<RestartOutcome>& outcomes, const HostProcess& host,
                                        const std::string& asked) {
  const std::string here = thisMachine();
  for (const RestartOutcome& o : outcomes)
    if (o.machine == here && o.host == host && o.asked == asked) return o;
  return std::nullopt;
}

}  // namespace lumora::sys
