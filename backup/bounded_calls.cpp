// The slot the working process notes its folder calls in.
#include "backup/bounded_calls.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>

#include "backup/cli.h"
#include "backup/core.h"
#include "backup/hand_backup.h"
#include "platform/db/sqlite_copy.h"

namespace lumora::backup::bounded {
namespace fs = std::filesystem;

// The sizes are fixed because the slot lives in one mapping used by two processes: a std::string
// or vector in it would point into the heap of just one of them.
inline constexpr std::size_t kFolders = 64;
// Counts the terminating zero, so a name keeps at most 4095 bytes.
inline constexpr std::size_t kNameBytes = 4096;
inline constexpr std::size_t kPartials = 8;

// Written by the working process, read by the watcher: atomics and names
// published before their count or state, no lock.
struct Slot {
  // An id as folder() gives it, the index in names plus one; 0 stands for no named folder.
  std::atomic<std::uint32_t> folder{0};
  std::atomic<std::uint32_t> depth{0};
  std::atomic<std::uint64_t> calls{0};
  std::atomic<std::uint32_t> held{0};
  std::atomic<std::uint32_t> work{0};
  std::atomic<std::uint32_t> said{0};
  std::atomic<std::uint32_t> whole{0};
  std::atomic<std::uint32_t> named{0};
  std::atomic<std::uint32_t> installed{0};
  std::atomic<std::uint32_t> partial[kPartials]{};  // 1 while its name stands
  char partials[kPartials][kNameBytes];
  char heldOn[kNameBytes];  // what the tests' seam holds calls on
  char names[kFolders][kNameBytes];
  char systemFolder[kNameBytes];
  char registryRoot[kNameBytes];
};

namespace {

// Null until makeSlot succeeds. The noting functions then return without effect, so the same code
// runs with or without a watcher.
Slot* gSlot = nullptr;
std::mutex gNaming;  // the working process's threads name folders one at a time

// Works on the text alone and asks no file system, so it cannot wait on a folder that does not
// answer. "/data/x/" and "/data/./x" both become "/data/x"; the size check keeps "/" itself.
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

// The byte after the folder's name must be a slash: "/data" holds "/data/a" but not "/database".
// The root is a case of its own, because its name already ends in the slash.
bool holds(std::string_view folder, std::string_view path) {
  return path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
          (folder == "/" || path[folder.size()] == '/'));
}

// ---- the tests' seam

struct Seam {
  std::string path;  // what it holds the calls on; empty: none
  std::string fifo;
  int fd = -1;
  // Once set, hold returns at once for the rest of this process.
  bool over = false;
};

// The settings are read once, at the first use, and count only when both are set and not empty;
// otherwise path stays empty and no call is held.
Seam& seam() {
  static Seam s = [] {
    Seam made;
    const char* held = std::getenv(kHoldFolderSetting.data());
    const char* fifo = std::getenv(kHoldFifoSetting.data());
    if (held && *held && fifo && *fifo) {
      made.path = normalised(held);
      made.fifo = fifo;
    }
    return made;
  }();
  return s;
}

// A monotonic clock, so that setting the system time neither shortens nor stretches a wait. 5 s
// and 250000000 ns give 5250.
long long steadyMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void seamOver(Seam& s) {
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.over = true;
}

// The call waits until the test lets it go: a byte of the FIFO read, the
// FIFO's writer gone, the run cut or the wait's bound passed.
void hold(const std::string& at) {
  Seam& s = seam();
  if (s.path.empty() || s.over || !holds(s.path, normalised(at))) return;
  // The descriptor is kept from one held call to the next. When the FIFO is not there yet, the
  // call goes on without ending the seam, so a later call looks for it again.
  if (s.fd < 0) {
    struct stat st {};
    if (::stat(s.fifo.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    // Opened without waiting for a writer: poll tells of none until one came.
    s.fd = ::open(s.fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (s.fd < 0) return;
  }
  // The name is written before the flag is released, so a reader that sees held as 1 also sees the
  // whole name.
  copyName(gSlot->heldOn, s.path);
  gSlot->held.store(1, std::memory_order_release);
  const long long until = steadyMs() + kHoldWaitSeconds * 1000LL;
  for (;;) {
    if (backupCutBy() != 0) {
      seamOver(s);
      break;
    }
    const long long left = until - steadyMs();
    if (left <= 0) {
      std::cerr << std::string(kHoldFolderSetting) << "（只供测试使用）指定的 " << s.path << " 上的一次文件操作等 "
                << std::string(kHoldFifoSetting) << "（只供测试使用）指定的 " << s.fifo << " 等了 " << kHoldWaitSeconds
                << " 秒，本程序不再等它，按没有设置这两项继续。" << std::endl;
      seamOver(s);
      break;
    }
    pollfd p{s.fd, POLLIN, 0};
    // Waits a second at most, so a cut is noticed soon even when no signal interrupts this poll.
    // With 60000 ms left it waits 1000, with 250 left 250. A timeout or an interrupted poll goes
    // round to the checks above.
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready <= 0) continue;
    char byte = 0;
    const ssize_t n = ::read(s.fd, &byte, 1);
    // One byte lets one call go; the FIFO stays open and the next held call needs a byte of its
    // own. A read of 0 means the writer has closed it, which ends the seam.
    if (n == 1) break;
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      seamOver(s);
      break;
    }
  }
  gSlot->held.store(0, std::memory_order_release);
}

// The database copy's calls, noted as any other: each in the folder of
// the file it is on.
class CopyCallsNoted final : public db::FileCalls {
 public:
  std::uintptr_t before(const char* path) override {
    // The copy's calls come a page at a time on one thread: its folder is
    // named once, while the path stays in it.
    thread_local std::string lastFolder;
    thread_local Folder last;
    const std::string_view p(path);
    const auto slash = p.rfind('/');
    // "a.db" gives ".", "/a.db" gives "/" and "/d/a.db" gives "/d". The result is never empty, so
    // the first call on a thread always differs from the empty lastFolder and names its folder.
    const std::string_view in = slash == std::string_view::npos ? std::string_view(".")
                                : slash == 0                     ? std::string_view("/")
                                                                 : p.substr(0, slash);
    if (in != lastFolder) {
      lastFolder = in;
      last = folder(fs::path(lastFolder));
    }
    return enter(last, p);
  }
  void after(std::uintptr_t token) override { leave(static_cast<std::uint32_t>(token)); }
};

}  // namespace

namespace {
pid_t gService = 0;
}  // namespace

pid_t servicePid() { return gService > 0 ? gService : ::getpid(); }
void dueRunOf(pid_t service) { gService = service; }

Slot* makeSlot() {
  // Shared and anonymous: the pages stay common to both processes across a fork, which is why the
  // slot has to exist before it.
  void* m = ::mmap(nullptr, sizeof(Slot), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  gSlot = new (m) Slot();
  // Static, because the pointer handed over on the next line must outlive this function.
  static CopyCallsNoted copies;
  db::tellCopyCalls(&copies);
  return gSlot;
}

// Entries are only added, never moved or removed, so an id stays valid and readers need no lock.
// The third new name lands at index 2 and gets id 3; a name already there gets its old id.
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
  return Folder(static_cast<int>(n + 1));
}

// The folder and depth are stored before the count is released, so a reader that sees the new
// count sees them too. The seam comes last, so a held call already shows as under way.
std::uint32_t enter(Folder on, std::string_view at) {
  if (!gSlot) return 0;
  const std::uint32_t before = gSlot->folder.load(std::memory_order_relaxed);
  gSlot->folder.store(static_cast<std::uint32_t>(on.id()), std::memory_order_relaxed);
  gSlot->depth.fetch_add(1, std::memory_order_relaxed);
  gSlot->calls.fetch_add(1, std::memory_order_release);
  if (!seam().path.empty()) {
    const std::string named = at.empty() ? folderName(*gSlot, on.id()) : std::string(at);
    if (!named.empty()) hold(named);
  }
  return before;
}

// Must undo calls in reverse order. With an outer call on folder 2 and an inner one on 5, the
// inner enter returned 2 and leave(2) puts it back. The count rises here as well, so a finished
// call also shows as progress.
void leave(std::uint32_t before) {
  if (!gSlot) return;
  gSlot->folder.store(before, std::memory_order_relaxed);
  gSlot->depth.fetch_sub(1, std::memory_order_relaxed);
  gSlot->calls.fetch_add(1, std::memory_order_release);
}

Call::Call(Folder on, const fs::path& at, std::string_view below) {
  if (!gSlot) return;
  // The two paths are joined only when the seam is on, which spares ordinary calls that work.
  if (seam().path.empty() || below.empty()) {
    before_ = enter(on, at.native());
    return;
  }
  before_ = enter(on, (at / fs::path(below)).native());
}

Call::~Call() { leave(before_); }

void moved() {
  if (gSlot) gSlot->calls.fetch_add(1, std::memory_order_release);
}

// Takes the first free entry. With all eight in use index_ stays -1, the file goes unlisted and
// done() does nothing.
Partial::Partial(const fs::path& file) {
  if (!gSlot) return;
  const std::lock_guard lock(gNaming);
  for (std::size_t i = 0; i < kPartials; ++i)
    if (gSlot->partial[i].load(std::memory_order_relaxed) == 0) {
      // Made absolute because another process reads it, where a relative name would depend on that
      // process's working directory.
      copyName(gSlot->partials[i], fs::absolute(file).lexically_normal().string());
      gSlot->partial[i].store(1, std::memory_order_release);
      index_ = static_cast<int>(i);
      return;
    }
}

void Partial::done() {
  if (!gSlot || index_ < 0) return;
  gSlot->partial[index_].store(0, std::memory_order_release);
  // Makes a second done() harmless, as when the destructor runs after an explicit one.
  index_ = -1;
}

RunOfTheWindow::RunOfTheWindow(Work work) {
  if (gSlot) gSlot->work.store(static_cast<std::uint32_t>(work), std::memory_order_release);
}

// Stores Own rather than the earlier value, so these objects are not meant to be nested.
RunOfTheWindow::~RunOfTheWindow() {
  if (gSlot) gSlot->work.store(0, std::memory_order_release);
}

void saidItsCut() {
  if (gSlot) gSlot->said.store(1, std::memory_order_release);
}

namespace {
// This process's own copy, so archiveWasWhole also answers when there is no slot.
bool gWhole = false;
}  // namespace

void archiveIsWhole() {
  gWhole = true;
  if (gSlot) gSlot->whole.store(1, std::memory_order_release);
}

bool archiveWasWhole() { return gWhole; }

void runOf(const Installation& where, const fs::path& archive) {
  // The first installation noted stands; later calls change nothing.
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
  Noted n;
  // Read first: the acquire pairs with the release in enter and leave, so folder and depth are at
  // least as new as this count. The fields are still separate loads, not one snapshot.
  n.calls = slot.calls.load(std::memory_order_acquire);
  n.folder = slot.folder.load(std::memory_order_relaxed);
  n.depth = slot.depth.load(std::memory_order_relaxed);
  n.held = slot.held.load(std::memory_order_acquire) != 0;
  n.work = static_cast<Work>(slot.work.load(std::memory_order_acquire));
  n.said = slot.said.load(std::memory_order_acquire) != 0;
  n.whole = slot.whole.load(std::memory_order_acquire) != 0;
  return n;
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
    // With "/srv" and "/srv/data" noted, "/srv/data/a.db" yields the id of the second, whichever
    // was named first.
    if (holds(name, p) && name.size() >= bestLength) {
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

std::string heldOn(const Slot& slot) {
  if (slot.held.load(std::memory_order_acquire) == 0) return {};
  const std::uint32_t holder = folderHolding(slot, fs::path(slot.heldOn));
  // A path held below a noted folder is reported as that folder, so it compares with the names the
  // watcher uses; with no such folder the path itself is given.
  return holder != 0 ? folderName(slot, holder) : std::string(slot.heldOn);
}

std::vector<fs::path> partialsOf(const Slot& slot) {
  std::vector<fs::path> out;
  for (std::size_t i = 0; i < kPartials; ++i)
    if (slot.partial[i].load(std::memory_order_acquire) != 0) out.emplace_back(slot.partials[i]);
  return out;
}

bool removedWithin(const fs::path& file, int millis) {
  // Built before the fork, so the child need not allocate memory: another thread may have held the
  // allocator's lock at that moment.
  const std::string name = file.string();
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Holds nothing of its caller's: a wait on the file server keeps no
    // one's output open.
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
    ::close_range(3, ~0U, 0);
    ::_exit(::unlink(name.c_str()) == 0 || errno == ENOENT ? 0 : 1);
  }
  const long long until = steadyMs() + millis;
  for (;;) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    // An exit status of 0 covers a file that was already gone; a child ended by a signal counts as
    // not removed.
    if (got == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (got < 0 && errno != EINTR) return false;
    // Checked after waitpid, so even a bound of 0 asks once. False here means only that the
    // removal was not confirmed: the child is not killed and may still finish it.
    if (steadyMs() >= until) return false;
    const timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace lumora::backup::bounded
