// The slot the working process notes its folder calls in.
#include "backup/bounded_calls.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "backup/cli.h"
#include "backup/core.h"

namespace lumora::backup::bounded {
namespace fs = std::filesystem;

inline constexpr std::size_t kFolders = 64;
inline constexpr std::size_t kNameBytes = 4096;

// Written by the working process, read by the watcher: atomics and names
// published before their count, no lock.
struct Slot {
  std::atomic<std::uint32_t> folder{0};
  std::atomic<std::uint64_t> calls{0};
  std::atomic<std::uint32_t> held{0};
  std::atomic<std::uint32_t> named{0};
  std::atomic<std::uint32_t> installed{0};
  char names[kFolders][kNameBytes];
  char systemFolder[kNameBytes];
  char registryRoot[kNameBytes];
};

namespace {

Slot* gSlot = nullptr;
std::mutex gNaming;  // the working process's threads name folders one at a time
std::uint32_t gHoldId = 0;
bool gHeldOnce = false;

std::string normalised(const fs::path& path) {
  std::string s = path.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

void copyName(char* to, const std::string& from) {
  const std::size_t n = std::min(from.size(), kNameBytes - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// The test holds this call, once, until it closes its end of the FIFO;
// until the FIFO is there, calls pass.
void hold() {
  const char* fifo = std::getenv("LUMORA_TEST_HOLD_FIFO");
  if (gHeldOnce || !fifo || !*fifo || ::access(fifo, F_OK) != 0) return;
  gHeldOnce = true;
  gSlot->held.store(1, std::memory_order_release);
  const int fd = ::open(fifo, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buf[64];
    while (::read(fd, buf, sizeof buf) > 0 || errno == EINTR) errno = 0;
    ::close(fd);
  }
  gSlot->held.store(0, std::memory_order_release);
}

}  // namespace

namespace {
pid_t gService = 0;
}  // namespace

pid_t servicePid() { return gService > 0 ? gService : ::getpid(); }
void dueRunOf(pid_t service) { gService = service; }

Slot* makeSlot() {
  void* m = ::mmap(nullptr, sizeof(Slot), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  gSlot = new (m) Slot();
  return gSlot;
}

Folder folder(const fs::path& path) {
  if (!gSlot || path.empty()) return {};
  const std::string name = normalised(path);
  const std::lock_guard lock(gNaming);
  const std::uint32_t n = gSlot->named.load(std::memory_order_relaxed);
  for (std::uint32_t i = 0; i < n; ++i)
    if (name == gSlot->names[i]) return Folder(static_cast<int>(i + 1));
  // Past the table the call goes unnamed: the watcher names it by the path
  // the call is on.
  if (n >= kFolders) return {};
  copyName(gSlot->names[n], name);
  gSlot->named.store(n + 1, std::memory_order_release);
  if (const char* held = std::getenv(kHoldFolderSetting.data()); held && *held && normalised(held) == name) {
    gHoldId = n + 1;
  }
  return Folder(static_cast<int>(n + 1));
}

Call::Call(Folder on) {
  if (!gSlot) return;
  before_ = gSlot->folder.load(std::memory_order_relaxed);
  gSlot->folder.store(static_cast<std::uint32_t>(on.id()), std::memory_order_relaxed);
  gSlot->calls.fetch_add(1, std::memory_order_relaxed);
  if (gHoldId != 0 && static_cast<std::uint32_t>(on.id()) == gHoldId) hold();
}

Call::~Call() {
  if (!gSlot) return;
  gSlot->folder.store(before_, std::memory_order_relaxed);
  gSlot->calls.fetch_add(1, std::memory_order_relaxed);
}

void moved() {
  if (gSlot) gSlot->calls.fetch_add(1, std::memory_order_relaxed);
}

void runOf(const Installation& where, const fs::path& archive) {
  if (!gSlot || gSlot->installed.load(std::memory_order_relaxed)) return;
  copyName(gSlot->systemFolder, normalised(where.systemFolder));
  copyName(gSlot->registryRoot, normalised(where.registryRoot));
  gSlot->installed.store(1, std::memory_order_release);
  // Its own files' folder is where its calls are, unless a call names another.
  gSlot->folder.store(static_cast<std::uint32_t>(folder(where.systemFolder).id()), std::memory_order_relaxed);
  folder(where.databaseFolder());
  folder(where.uploadFolder);
  folder(where.registryRoot);
  folder(chosenArchive(where).parent_path());
  if (!archive.empty()) folder(archive.parent_path());
}

void runOfStore(const fs::path& registryRoot, const fs::path& archive) {
  if (!gSlot || gSlot->installed.load(std::memory_order_relaxed)) return;
  try {
    runOf(locateInstallation(registryRoot), archive);
  } catch (const std::exception&) {
    // no data folder named: its run says so in its own words
  }
}

Noted noted(const Slot& slot) {
  return {slot.folder.load(std::memory_order_relaxed), slot.calls.load(std::memory_order_relaxed),
          slot.held.load(std::memory_order_acquire) != 0};
}

std::string folderName(const Slot& slot, std::uint32_t id) {
  if (id == 0 || id > slot.named.load(std::memory_order_acquire)) return {};
  return slot.names[id - 1];
}

std::uint32_t folderHolding(const Slot& slot, const fs::path& path) {
  const std::string p = normalised(path);
  std::uint32_t best = 0;
  std::size_t bestLength = 0;
  const std::uint32_t n = slot.named.load(std::memory_order_acquire);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::string_view name = slot.names[i];
    const bool holds = p == name || (p.size() > name.size() && p.compare(0, name.size(), name) == 0 &&
                                     (name == "/" || p[name.size()] == '/'));
    if (holds && name.size() >= bestLength) {
      best = i + 1;
      bestLength = name.size();
    }
  }
  return best;
}

fs::path systemFolderOf(const Slot& slot) {
  return slot.installed.load(std::memory_order_acquire) ? fs::path(slot.systemFolder) : fs::path();
}

fs::path registryRootOf(const Slot& slot) {
  return slot.installed.load(std::memory_order_acquire) ? fs::path(slot.registryRoot) : fs::path();
}

}  // namespace lumora::backup::bounded
