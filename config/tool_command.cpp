// The commands the installation's programs print for their reader to run.
#include "config/tool_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>

#include "config/store_mark.h"
#include "platform/sys/registry.h"
#include "platform/sys/settings.h"

namespace lumora::config {
namespace fs = std::filesystem;

// A test's setting names a pipe that the test holds open for reading; the
// program never makes, opens for writing or changes anything else there, so
// the setting left in a deployed run writes nothing.
void tellListeningTest(const char* setting, std::string_view what) {
  const char* pipe = std::getenv(setting);
  if (!pipe || !*pipe) return;
  struct stat st{};
  if (::stat(pipe, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
  // Non-blocking: a pipe nobody reads refuses the open instead of waiting.
  const int fd = ::open(pipe, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
    // Blocking again, so that a full pipe waits for its reader instead of
    // cutting the words short.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    (void)!::write(fd, what.data(), what.size());
  }
  ::close(fd);
}

namespace {

constexpr std::string_view kStepMark = "：";

std::mutex recordMutex;
std::function<void(const std::string&)>& recorder() {
  static std::function<void(const std::string&)> r;
  return r;
}
// The commands this process printed last: a box finds them at the end of
// their lines whatever form they take.
std::deque<std::string>& printed() {
  static std::deque<std::string> p;
  return p;
}
constexpr std::size_t kPrintedKept = 64;

void record(const std::string& command) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(recordMutex);
    if (std::find(printed().begin(), printed().end(), command) == printed().end()) {
      printed().push_back(command);
      if (printed().size() > kPrintedKept) printed().pop_front();
    }
    hook = recorder();
  }
  if (hook) hook(command);
  tellListeningTest("LUMORA_TEST_PRINTED_COMMANDS", command + '\0');
}

// The shell words of a printed command: ASCII outside their quotes (a
// quote of a word written '\''), the quotes closed, no blank at either end.
bool shellWords(std::string_view s) {
  if (s.empty() || s.front() == ' ' || s.back() == ' ') return false;
  bool quoted = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\'') {
      quoted = !quoted;
    } else if (!quoted && (c < 0x20 || c > 0x7E)) {
      return false;
    } else if (!quoted && c == '\\' && ++i == s.size()) {
      return false;
    }
  }
  return !quoted;
}

// How every program's commands begin: the store's reach, or a program by
// its full path, or one of the system's that the steps name.
bool commandStart(std::string_view s) {
  for (const std::string_view start : {"cd ", "LUMORA_REGISTRY_ROOT=", "/", "chown ", "systemctl ", "sed ", "sudo "})
    if (s.substr(0, start.size()) == start) return true;
  return false;
}

}  // namespace

std::string storeReach(const fs::path& registryRoot) {
  const fs::path store = storePathOf(registryRoot);
  if (!sys::settingValue("LUMORA_REGISTRY_ROOT") && store.filename() == "registry" &&
      store.parent_path().filename() == sys::kDefaultDataFolder)
    return "cd " + shellWord(store.parent_path().parent_path().string()) + " && env -u LUMORA_REGISTRY_ROOT ";
  return "LUMORA_REGISTRY_ROOT=" + shellWord(store.string()) + " ";
}

fs::path programPath(std::string_view name) {
  std::error_code ec;
  const fs::path running = fs::read_symlink("/proc/self/exe", ec);
  return (ec ? fs::path(name) : running.parent_path() / name);
}

std::string commandLine(std::string_view name, const fs::path& registryRoot, std::string_view arguments) {
  return storeReach(registryRoot) + shellWord(programPath(name).string()) +
         (arguments.empty() ? "" : " " + std::string(arguments));
}

std::string commandStep(std::string_view words, std::string_view command) {
  record(std::string(command));
  return std::string(words) + std::string(kStepMark) + std::string(command);
}

std::string commandStep(std::string_view words, std::string_view name, const fs::path& registryRoot,
                        std::string_view arguments) {
  return commandStep(words, commandLine(name, registryRoot, arguments));
}

std::optional<std::size_t> commandIn(std::string_view line) {
  for (std::size_t at = line.find(kStepMark); at != std::string_view::npos; at = line.find(kStepMark, at + 1)) {
    const std::size_t start = at + kStepMark.size();
    const std::string_view tail = line.substr(start);
    {
      std::lock_guard lock(recordMutex);
      if (std::find(printed().begin(), printed().end(), tail) != printed().end()) return start;
    }
    if (commandStart(tail) && shellWords(tail)) return start;
  }
  return std::nullopt;
}

void recordCommands(std::function<void(const std::string&)> r) {
  std::lock_guard lock(recordMutex);
  recorder() = std::move(r);
}

}  // namespace lumora::config
