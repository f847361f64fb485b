// The calls of the file system under way, in a slot per thread.
#include "platform/http/folder_calls.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/http/folder_listing.h"
#include "platform/http/host.h"
#include "platform/http/http_util.h"
#include "platform/sys/local_files.h"

namespace lumora::http {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kPathBytes = 4096;
constexpr auto kSayEvery = std::chrono::minutes(1);

// One thread's call under way: the folder it waits in and the link its road
// passed, written by that thread alone (a sequence lock, so that a reader
// sees a whole pair), and since when (0: none).
struct Slot {
  Slot* next = nullptr;  // set before the slot is published
  std::atomic<bool> taken{true};
  std::atomic<Clock::rep> since{0};
  std::atomic<std::uint32_t> seq{0};
  std::atomic<std::uint32_t> folderLength{0}, roadLength{0};
  std::array<std::atomic<char>, kPathBytes> folder{}, road{};
};

std::atomic<Slot*> gSlots{nullptr};

// A free slot of an ended thread, else a new one; slots are never freed.
Slot* takeSlot() {
  for (Slot* s = gSlots.load(std::memory_order_acquire); s; s = s->next) {
    bool free = false;
    if (s->taken.compare_exchange_strong(free, true, std::memory_order_acquire)) return s;
  }
  Slot* s = new Slot();
  s->next = gSlots.load(std::memory_order_relaxed);
  while (!gSlots.compare_exchange_weak(s->next, s, std::memory_order_release, std::memory_order_relaxed)) {
  }
  return s;
}

struct ThreadSlot {
  Slot* slot = takeSlot();
  ~ThreadSlot() {
    slot->since.store(0, std::memory_order_relaxed);
    slot->taken.store(false, std::memory_order_release);
  }
};
thread_local ThreadSlot tSlot;

void put(std::array<std::atomic<char>, kPathBytes>& to, std::atomic<std::uint32_t>& length, std::string_view text) {
  const std::size_t n = std::min(text.size(), kPathBytes);
  for (std::size_t i = 0; i < n; ++i) to[i].store(text[i], std::memory_order_relaxed);
  length.store(static_cast<std::uint32_t>(n), std::memory_order_relaxed);
}

std::string got(const std::array<std::atomic<char>, kPathBytes>& from, const std::atomic<std::uint32_t>& length) {
  const std::size_t n = std::min<std::size_t>(length.load(std::memory_order_relaxed), kPathBytes);
  std::string out(n, '\0');
  for (std::size_t i = 0; i < n; ++i) out[i] = from[i].load(std::memory_order_relaxed);
  return out;
}

// Writes the slot's folder and its road, each when given, as one change.
void write(Slot& s, const std::string_view* folder, const std::string_view* road) {
  const std::uint32_t q = s.seq.load(std::memory_order_relaxed);
  s.seq.store(q + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  if (folder) put(s.folder, s.folderLength, *folder);
  if (road) put(s.road, s.roadLength, *road);
  s.seq.store(q + 2, std::memory_order_release);
}

// Another thread's slot, read whole; false when it kept changing.
bool read(const Slot& s, std::string& folder, std::string& road) {
  for (int tries = 0; tries < 64; ++tries) {
    const std::uint32_t a = s.seq.load(std::memory_order_acquire);
    if (a & 1) continue;
    folder = got(s.folder, s.folderLength);
    road = got(s.road, s.roadLength);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (s.seq.load(std::memory_order_relaxed) == a) return true;
  }
  return false;
}

// ---- the clock and the tests' seams ----

std::atomic<long long> gClockMoved{0};
const char* shiftFile() {
  static const char* const shift = std::getenv("LUMORA_TEST_CLOCK_SHIFT_FILE");
  return shift && *shift ? shift : nullptr;
}
bool seamClock() { return gClockMoved.load(std::memory_order_relaxed) != 0 || shiftFile(); }

// The clock a waiting call is judged by: the tests move it on.
Clock::time_point seamNow() {
  Clock::time_point now = Clock::now() + std::chrono::milliseconds(gClockMoved.load(std::memory_order_relaxed));
  // The host's tests move every clock by the seconds a file names.
  if (const char* shift = shiftFile()) {
    std::ifstream in(shift);
    double s = 0;
    if (in >> s) now += std::chrono::milliseconds(static_cast<long long>(s * 1000));
  }
  return now;
}

struct Hold {
  std::string folder;
  std::function<void()> hold;
};
std::mutex gHoldMutex;
std::vector<Hold> gHolds;
std::atomic<bool> gHoldArmed{false};

// The host's tests' file servers that stop: folders (":" between them), each
// holding its first call until the test closes the pipe of the same place.
void armFromEnvironment() {
  const char* folders = std::getenv("LUMORA_TEST_HOLD_FOLDER");
  const char* pipes = std::getenv("LUMORA_TEST_HOLD_PIPE");
  if (!folders || !*folders || !pipes || !*pipes) return;
  std::string_view fs(folders), ps(pipes);
  while (!fs.empty() && !ps.empty()) {
    const std::size_t a = fs.find(':'), b = ps.find(':');
    std::string folder(fs.substr(0, a)), pipe(ps.substr(0, b));
    fs = a == std::string_view::npos ? std::string_view() : fs.substr(a + 1);
    ps = b == std::string_view::npos ? std::string_view() : ps.substr(b + 1);
    // Where its parent really lies: a link is held as itself.
    const std::filesystem::path at(folder);
    detail::holdFirstCallIn((sys::realPath(at.parent_path()) / at.filename()).string(), [pipe] {
      const int fd = ::open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return;
      char buf[64];
      while (::read(fd, buf, sizeof buf) > 0) {
      }
      ::close(fd);
    });
  }
}

// The thread's word (MayWait), and whether it was said.
thread_local const std::function<void()>* tWord = nullptr;
thread_local bool tMarked = false;

std::atomic<int> gWatchers{0};
// How many calls had waited past the bound at the watcher's last look.
std::atomic<int> gLate{0};

std::mutex gSaidMutex;
std::unordered_map<std::string, Clock::time_point> gSaid;

// ---- the mount points ----

struct PathHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
// The mount points, each with the device its files have.
using MountSet = std::unordered_map<std::string, dev_t, PathHash, std::equal_to<>>;

// The mount points of /proc/self/mountinfo (a procfs read: no file server
// is asked); a space in a field is \040 there.
MountSet readMountInfo() {
  MountSet out;
  std::ifstream in("/proc/self/mountinfo");
  for (std::string line; std::getline(in, line);) {
    // id parent major:minor root mount-point ...
    unsigned major = 0, minor = 0;
    if (const std::size_t f = line.find(' '), g = line.find(' ', f + 1); f != std::string::npos && g != std::string::npos)
      std::sscanf(line.c_str() + g + 1, "%u:%u", &major, &minor);
    std::size_t at = 0;
    for (int field = 0; field < 4 && at != std::string::npos; ++field) at = line.find(' ', at + 1);
    if (at == std::string::npos) continue;
    const std::size_t end = line.find(' ', at + 1);
    const std::string escaped = line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    std::string point;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
      const auto octal = [&](std::size_t k) { return escaped[k] >= '0' && escaped[k] <= '7'; };
      if (escaped[i] == '\\' && i + 3 < escaped.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
        point += static_cast<char>((escaped[i + 1] - '0') * 64 + (escaped[i + 2] - '0') * 8 + (escaped[i + 3] - '0'));
        i += 3;
      } else {
        point += escaped[i];
      }
    }
    out.insert_or_assign(std::move(point), makedev(major, minor));
  }
  return out;
}

std::mutex gMountsMutex;
std::shared_ptr<const MountSet> gMounts;
// Moves on at every change of the list; 0 before it was first read.
std::atomic<std::uint64_t> gMountsGeneration{0};

// The told judgements kept by path, made again at a change of the mounts.
std::mutex gToldMutex;
std::unordered_map<std::string, bool> gTold;

// The list as this thread last took it: a lock only when it changed.
const MountSet& mounts() {
  thread_local std::uint64_t seen = 0;
  thread_local std::shared_ptr<const MountSet> mine;
  std::uint64_t now = gMountsGeneration.load(std::memory_order_acquire);
  if (now == 0) {
    detail::readMounts();
    now = gMountsGeneration.load(std::memory_order_acquire);
  }
  if (now != seen || !mine) {
    std::lock_guard lock(gMountsMutex);
    mine = gMounts;
    seen = gMountsGeneration.load(std::memory_order_relaxed);
  }
  return *mine;
}

}  // namespace

struct FolderCalls::Saved {
  Clock::rep since;
  std::string folder, road;
};

FolderCalls::FolderCalls() = default;

FolderCalls::~FolderCalls() {
  if (!counted_) return;
  Slot& s = *tSlot.slot;
  if (outer_) {
    const std::string_view folder = outer_->folder, road = outer_->road;
    write(s, &folder, &road);
    s.since.store(outer_->since, std::memory_order_release);
  } else {
    s.since.store(0, std::memory_order_release);
  }
}

void FolderCalls::in(std::string_view folder, bool mayBeSlow) {
  Slot& s = *tSlot.slot;
  if (!counted_) {
    counted_ = true;
    if (const Clock::rep was = s.since.load(std::memory_order_relaxed); was != 0)
      outer_ = std::make_unique<Saved>(Saved{was, got(s.folder, s.folderLength), got(s.road, s.roadLength)});
    constexpr std::string_view none;
    write(s, &folder, &none);
  } else {
    write(s, &folder, nullptr);
  }
  // By the clock it is judged by: the tests' clock moved on makes late only
  // the calls begun before.
  s.since.store(seamNow().time_since_epoch().count(), std::memory_order_release);
  const auto say = [&] {
    if (tWord) {
      if (!tMarked && *tWord) {
        tMarked = true;
        (*tWord)();
      }
    } else if (!slow_) {
      slow_ = std::make_unique<SlowWork>();
    }
  };
  if (mayBeSlow) say();
  static const bool armed = (armFromEnvironment(), true);
  (void)armed;
  if (!gHoldArmed.load(std::memory_order_relaxed)) return;
  std::function<void()> hold;
  {
    std::lock_guard lock(gHoldMutex);
    for (auto it = gHolds.begin(); it != gHolds.end(); ++it)
      if (it->folder == folder) {
        hold = std::move(it->hold);
        gHolds.erase(it);
        break;
      }
    gHoldArmed.store(!gHolds.empty());
  }
  if (!hold) return;
  say();
  hold();
}

void FolderCalls::through(std::string_view road) { write(*tSlot.slot, nullptr, &road); }

bool notAnswering(std::string_view path) {
  if (gWatchers.load(std::memory_order_relaxed) == 0 || seamClock()) detail::lookForLateCalls();
  if (gLate.load(std::memory_order_relaxed) == 0) return false;
  const Clock::time_point now = seamNow();
  std::string say;
  {
    std::lock_guard lock(gSaidMutex);
    std::string folder, road, found;
    // Another thread's call: this one's own is under way, not waiting.
    const Slot* const own = tSlot.slot;
    for (const Slot* s = gSlots.load(std::memory_order_acquire); s && found.empty(); s = s->next) {
      if (s == own) continue;
      const Clock::rep since = s->since.load(std::memory_order_acquire);
      if (since == 0 || now - Clock::time_point(Clock::duration(since)) <= kNotAnsweringAfter) continue;
      if (!read(*s, folder, road)) continue;
      // No link on its road: the road is empty, and holds nothing.
      if (!folder.empty() && detail::isInside(path, folder)) found = folder;
      else if (!road.empty() && detail::isInside(path, road)) found = road;
    }
    if (found.empty()) return false;
    auto [said, first] = gSaid.try_emplace(found, now);
    if (first || now - said->second >= kSayEvery) {
      said->second = now;
      say = found;
    }
  }
  if (!say.empty())
    detail::logError("the folder " + say + " has not answered a call for " +
                     std::to_string(kNotAnsweringAfter.count()) + " s: what lies in it is answered 503 until it does");
  return true;
}

MayWait::MayWait(const std::function<void()>& word) : before_(tWord), marked_(tMarked) {
  tWord = &word;
  tMarked = false;
}

MayWait::~MayWait() {
  tWord = before_;
  tMarked = marked_;
}

std::optional<bool> foldersChangesToldKnown(const std::string& folder) {
  if (gMountsGeneration.load(std::memory_order_acquire) == 0) detail::readMounts();
  std::lock_guard lock(gToldMutex);
  if (const auto it = gTold.find(folder); it != gTold.end()) return it->second;
  return std::nullopt;
}

bool foldersChangesTold(const std::string& folder) {
  // Asked at each upload's answer and write: each thread keeps what it
  // was told, so that only its first ask of a folder takes the lock; what
  // it keeps goes when the mounts change.
  thread_local std::unordered_map<std::string, bool> mine;
  thread_local std::uint64_t mineOf = 0;
  std::uint64_t generation = gMountsGeneration.load(std::memory_order_acquire);
  if (generation == 0) {
    detail::readMounts();
    generation = gMountsGeneration.load(std::memory_order_acquire);
  }
  if (generation != mineOf) {
    mine.clear();
    mineOf = generation;
  }
  if (const auto it = mine.find(folder); it != mine.end()) return it->second;
  std::optional<bool> told;
  {
    std::lock_guard lock(gToldMutex);
    if (const auto it = gTold.find(folder); it != gTold.end()) told = it->second;
  }
  if (!told) {
    {
      FolderCalls calls;
      calls.in(folder, true);
      told = detail::changesAreTold(folder);
    }
    std::lock_guard lock(gToldMutex);
    // Judged before the mounts changed: not kept for the new ones.
    if (gMountsGeneration.load(std::memory_order_relaxed) == generation) told = gTold.emplace(folder, *told).first->second;
  }
  mine.emplace(folder, *told);
  return *told;
}

Clock::time_point callClockNow() { return seamNow(); }

std::string folderOfCallOn(std::string_view path) {
  if (detail::isMountPoint(path)) return std::string(path);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string(path);
  return std::string(slash == 0 ? std::string_view("/") : path.substr(0, slash));
}

namespace detail {

bool isMountPoint(std::string_view path) {
  const MountSet& m = mounts();
  return m.find(path) != m.end();
}

std::vector<std::string> mountPoints() {
  std::vector<std::string> out;
  for (const auto& [point, dev] : mounts()) out.push_back(point);
  return out;
}

dev_t deviceHolding(std::string_view path) {
  const MountSet& m = mounts();
  for (std::string_view p = path;;) {
    if (const auto it = m.find(p); it != m.end()) return it->second;
    const std::size_t slash = p.rfind('/');
    if (slash == std::string_view::npos || p == "/") return 0;
    p = slash == 0 ? std::string_view("/") : p.substr(0, slash);
  }
}

bool readMounts() {
  auto fresh = std::make_shared<const MountSet>(readMountInfo());
  {
    std::lock_guard lock(gMountsMutex);
    if (gMounts && *gMounts == *fresh) return false;
    const bool first = !gMounts;
    gMounts = std::move(fresh);
    {
      std::lock_guard told(gToldMutex);
      gTold.clear();
    }
    gMountsGeneration.fetch_add(1, std::memory_order_acq_rel);
    if (first) return false;
  }
  return true;
}

void lookForLateCalls() {
  int late = 0;
  std::optional<Clock::time_point> now;
  for (const Slot* s = gSlots.load(std::memory_order_acquire); s; s = s->next) {
    const Clock::rep since = s->since.load(std::memory_order_acquire);
    if (since == 0) continue;
    if (!now) now = seamNow();
    if (*now - Clock::time_point(Clock::duration(since)) > kNotAnsweringAfter) ++late;
  }
  gLate.store(late, std::memory_order_relaxed);
}

void watcherRuns(bool on) { gWatchers.fetch_add(on ? 1 : -1); }

void moveClock(std::chrono::milliseconds by) { gClockMoved.fetch_add(by.count()); }

void holdFirstCallIn(std::string folder, std::function<void()> hold) {
  std::lock_guard lock(gHoldMutex);
  if (hold) gHolds.push_back({std::move(folder), std::move(hold)});
  gHoldArmed.store(!gHolds.empty());
}

}  // namespace detail

}  // namespace lumora::http
