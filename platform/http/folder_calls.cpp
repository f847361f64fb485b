// The calls of the file system under way, in a slot per thread.
#include "platform/http/folder_calls.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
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
#include "platform/http/later_removals.h"
#include "platform/sys/local_files.h"

namespace lumora::http {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kPathBytes = 4096;
constexpr auto kSayEvery = std::chrono::minutes(1);

// One thread's call under way: the folder it waits in and the link its road
// passed, written by that thread alone (a sequence lock, so that a reader
// sees a whole pair), and since when (0: none); with the mounts' list it was
// made under and the answers told before it began.
struct Slot {
  Slot* prev = nullptr;  // the list's, under gSlotsMutex
  Slot* next = nullptr;
  std::atomic<Clock::rep> since{0};
  std::atomic<std::uint32_t> seq{0};
  std::atomic<std::uint32_t> folderLength{0}, roadLength{0};
  std::atomic<std::uint64_t> mounts{0}, answers{0};
  std::atomic<std::uintptr_t> tag{0};
  std::array<std::atomic<char>, kPathBytes> folder{}, road{};
};

// The slots of the threads that live; a thread's goes with it. Walked only
// under the lock, which no answer's own steps take.
std::mutex gSlotsMutex;
Slot* gSlots = nullptr;

Slot* takeSlot() {
  Slot* s = new Slot();
  std::lock_guard lock(gSlotsMutex);
  s->next = gSlots;
  if (gSlots) gSlots->prev = s;
  gSlots = s;
  return s;
}

struct ThreadSlot {
  Slot* slot = takeSlot();
  ~ThreadSlot() {
    std::lock_guard lock(gSlotsMutex);
    if (slot->prev) slot->prev->next = slot->next;
    else gSlots = slot->next;
    if (slot->next) slot->next->prev = slot->prev;
    delete slot;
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

// What a call was made under: the mounts' list and the answers told.
struct Stamp {
  std::uint64_t mounts = 0, answers = 0;
};

// Writes the slot's folder and its road, each when given, and what the call
// is made under, as one change.
void write(Slot& s, const std::string_view* folder, const std::string_view* road, const Stamp* stamp = nullptr) {
  const std::uint32_t q = s.seq.load(std::memory_order_relaxed);
  s.seq.store(q + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  if (folder) put(s.folder, s.folderLength, *folder);
  if (road) put(s.road, s.roadLength, *road);
  if (stamp) {
    s.mounts.store(stamp->mounts, std::memory_order_relaxed);
    s.answers.store(stamp->answers, std::memory_order_relaxed);
  }
  s.seq.store(q + 2, std::memory_order_release);
}

// Another thread's slot, read whole; false when it kept changing.
bool read(const Slot& s, std::string& folder, std::string& road, Stamp* stamp = nullptr) {
  for (int tries = 0; tries < 64; ++tries) {
    const std::uint32_t a = s.seq.load(std::memory_order_acquire);
    if (a & 1) continue;
    folder = got(s.folder, s.folderLength);
    road = got(s.road, s.roadLength);
    if (stamp) *stamp = {s.mounts.load(std::memory_order_relaxed), s.answers.load(std::memory_order_relaxed)};
    std::atomic_thread_fence(std::memory_order_acquire);
    if (s.seq.load(std::memory_order_relaxed) == a) return true;
  }
  return false;
}

// ---- the clock and the tests' seams ----

std::atomic<long long> gClockMoved{0};
bool seamClock() { return gClockMoved.load(std::memory_order_relaxed) != 0 || detail::ShiftFile::process(); }

// The clock a waiting call is judged by: the tests move it on.
Clock::time_point seamNow() {
  Clock::time_point now = Clock::now() + std::chrono::milliseconds(gClockMoved.load(std::memory_order_relaxed));
  // The host's tests move every clock by the seconds a file names.
  if (detail::ShiftFile* shift = detail::ShiftFile::process())
    now += std::chrono::milliseconds(static_cast<long long>(shift->seconds() * 1000));
  return now;
}

struct Hold {
  std::string folder;
  std::function<void()> hold;
};
std::mutex gHoldMutex;
std::vector<Hold> gHolds;
std::atomic<bool> gHoldArmed{false};

// How long a hold waits for its pipe: the tests shorten it.
std::chrono::milliseconds holdWait() {
  static const std::chrono::milliseconds wait = [] {
    std::chrono::milliseconds most = detail::kHoldWaitsAtMost;
    if (const char* ms = std::getenv("LUMORA_TEST_HOLD_WAIT_MS"); ms && *ms)
      if (const long long n = std::atoll(ms); n > 0 && n < most.count()) most = std::chrono::milliseconds(n);
    return most;
  }();
  return wait;
}

// A hold of the host's tests: until the pipe, once a writer has come, is
// closed again; opened without waiting for a writer, and waited on at most
// holdWait(), so that the setting left in a deployed host's environment
// holds no call for long. Anything but a FIFO holds nothing.
void holdOn(const std::string& pipe) {
  const auto passedOver = [&pipe](const std::string& why) {
    detail::logError("LUMORA_TEST_HOLD_PIPE（只供测试使用）指定的 " + pipe + " " + why +
                     "：本服务器不再等它，LUMORA_TEST_HOLD_FOLDER 中被挡住的调用按没有这两个设置继续。");
  };
  const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    passedOver(fd < 0 ? std::string("无法打开（") + std::strerror(errno) + "）" : "不是命名管道（FIFO）");
    return;
  }
  const auto until = std::chrono::steady_clock::now() + holdWait();
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      const long long ms = holdWait().count();
      passedOver("在 " + (ms % 1000 == 0 ? std::to_string(ms / 1000) + " 秒" : std::to_string(ms) + " 毫秒") +
                 "内没有被写入并关闭");
      break;
    }
    // No end is told before a writer has opened it.
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
  }
  ::close(fd);
}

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
    detail::holdFirstCallIn((sys::realPath(at.parent_path()) / at.filename()).string(), [pipe] { holdOn(pipe); });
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

// ---- the folders closed until judged ----

std::atomic<int> gClosedCount{0};
std::mutex gClosedMutex;
std::vector<std::string> gClosed;
thread_local int tJudging = 0;

// ---- the mount points ----

struct PathHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
// A mount as listed: the device its files have, the kernel's id of it, and
// the key it keeps while it stays mounted there.
struct Mount {
  dev_t dev = 0;
  int id = 0;
  detail::MountKey key = 0;
  bool afar = false;  // a file server that may stop answering (network, FUSE)
  bool operator==(const Mount& o) const { return dev == o.dev && id == o.id; }
};

// Whether a file system of the type mountinfo names is served from
// elsewhere (another machine, a FUSE daemon), as folder_listing's judge
// of a folder by its magic number.
bool servedFromAfar(std::string_view type) {
  static constexpr std::string_view kAfar[] = {"nfs",  "nfs4",  "smb3", "smbfs", "cifs",  "ceph",    "afs",
                                               "9p",   "coda",  "ncpfs", "gfs2", "ocfs2", "lustre", "orangefs",
                                               "pvfs2", "virtiofs", "fuse", "fuseblk"};
  if (type.starts_with("fuse.")) return true;
  for (const std::string_view t : kAfar)
    if (type == t) return true;
  return false;
}
// The mount points, each with its mount.
using MountSet = std::unordered_map<std::string, Mount, PathHash, std::equal_to<>>;

// The mount points of /proc/self/mountinfo (a procfs read: no file server
// is asked); a space in a field is \040 there.
MountSet readMountInfo() {
  MountSet out;
  std::ifstream in("/proc/self/mountinfo");
  for (std::string line; std::getline(in, line);) {
    // id parent major:minor root mount-point ...
    unsigned major = 0, minor = 0;
    int id = 0;
    std::sscanf(line.c_str(), "%d", &id);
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
    // ... optional fields - type source options
    std::string_view type;
    if (const std::size_t dash = line.find(" - "); dash != std::string::npos) {
      type = std::string_view(line).substr(dash + 3);
      type = type.substr(0, type.find(' '));
    }
    out.insert_or_assign(std::move(point), Mount{makedev(major, minor), id, 0, servedFromAfar(type)});
  }
  return out;
}

std::mutex gMountsMutex;
std::shared_ptr<const MountSet> gMounts;
// Moves on at every change of the list; 0 before it was first read.
std::atomic<std::uint64_t> gMountsGeneration{0};
// The lists of the last changes, by generation: a call made under an
// earlier one is judged by the mounts it was made under.
std::deque<std::pair<std::uint64_t, std::shared_ptr<const MountSet>>> gMountsBefore;
constexpr std::size_t kMountListsKept = 16;
detail::MountKey gLastMountKey = 0;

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

// The list of generation `g`, when still kept.
std::shared_ptr<const MountSet> mountsOf(std::uint64_t g) {
  std::lock_guard lock(gMountsMutex);
  if (g == gMountsGeneration.load(std::memory_order_relaxed)) return gMounts;
  for (const auto& [generation, set] : gMountsBefore)
    if (generation == g) return set;
  return nullptr;
}

// The mount of `set` that holds `path`.
const Mount* holding(const MountSet& set, std::string_view path, std::string_view* point = nullptr) {
  for (std::string_view p = path;;) {
    if (const auto it = set.find(p); it != set.end()) {
      if (point) *point = it->first;
      return &it->second;
    }
    const std::size_t slash = p.rfind('/');
    if (slash == std::string_view::npos || p == "/") return nullptr;
    p = slash == 0 ? std::string_view("/") : p.substr(0, slash);
  }
}

// The list is read again where the kernel says it changed since the last
// look (its mountinfo polls so): a judgement by the mounts reads them as
// they are, not as the places' thread last took them.
void mountsAsTheyAre() {
  static std::mutex m;
  static int fd = -2;
  std::lock_guard lock(m);
  if (fd == -2) {
    // Told from its open on: what came before is read now.
    fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    detail::readMounts();
  }
  if (fd < 0) return;
  pollfd p{fd, POLLPRI, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR))) detail::readMounts();
}

// The key of the mount that held `folder` when the mounts' list was of
// generation `g`; 0 when that list is no longer kept.
detail::MountKey keyThen(const std::string& folder, std::uint64_t g) {
  const std::shared_ptr<const MountSet> then = mountsOf(g);
  if (!then) return 0;
  const Mount* m = holding(*then, folder);
  return m ? m->key : 0;
}

// ---- answers told: a call that had waited past the bound returned ----

// Moves on at each: a call begun before it waited in the stall that ended.
std::atomic<std::uint64_t> gAnswers{0};
struct Answered {
  std::uint64_t answer = 0;
  Clock::time_point at;
};
std::mutex gAnsweredMutex;
std::unordered_map<detail::MountKey, Answered> gAnswered;

// The thread's call in `s` has returned at `now`: when it had waited past
// the bound, its file system answers again.
void returned(const Slot& s, Clock::rep since, Clock::time_point now) {
  if (since == 0 || now - Clock::time_point(Clock::duration(since)) <= kNotAnsweringAfter) return;
  const detail::MountKey key = keyThen(got(s.folder, s.folderLength), s.mounts.load(std::memory_order_relaxed));
  if (key == 0) return;
  std::lock_guard lock(gAnsweredMutex);
  gAnswered[key] = {gAnswers.fetch_add(1, std::memory_order_acq_rel) + 1, now};
}

// A slot read whole, for a judgement.
struct Seen {
  std::string folder, road;
  Clock::rep since = 0;
  std::uint64_t mounts = 0, answers = 0;
  std::uintptr_t tag = 0;
};

// Whether a call past the bound by its start still counts: the file system
// it waits on is still mounted where it was, and none of its calls that
// waited so has returned since it began, or that was a bound ago.
bool stillLate(const Seen& c, const std::string& at, Clock::time_point now, detail::MountKey* waitsOn = nullptr) {
  const detail::MountKey then = keyThen(at, c.mounts);
  if (waitsOn) *waitsOn = then;
  if (then == 0) return true;  // made under a list no longer kept: by its path
  const Mount* held = holding(mounts(), at);
  if (!held || held->key != then) return false;
  std::lock_guard lock(gAnsweredMutex);
  const auto it = gAnswered.find(then);
  return it == gAnswered.end() || it->second.answer <= c.answers || now - it->second.at > kNotAnsweringAfter;
}

// The slots' calls past the bound by their start, read under the lock.
std::vector<Seen> pastTheBound(Clock::time_point now, const Slot* except) {
  std::vector<Seen> out;
  std::lock_guard lock(gSlotsMutex);
  for (const Slot* s = gSlots; s; s = s->next) {
    if (s == except) continue;
    const Clock::rep since = s->since.load(std::memory_order_acquire);
    if (since == 0 || now - Clock::time_point(Clock::duration(since)) <= kNotAnsweringAfter) continue;
    Seen c;
    Stamp stamp;
    if (!read(*s, c.folder, c.road, &stamp)) continue;
    c.since = since;
    c.mounts = stamp.mounts;
    c.answers = stamp.answers;
    c.tag = s->tag.load(std::memory_order_relaxed);
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

struct FolderCalls::Saved {
  Clock::rep since;
  std::string folder, road;
  Stamp stamp;
};

FolderCalls::FolderCalls() = default;

FolderCalls::~FolderCalls() {
  if (!counted_) return;
  Slot& s = *tSlot.slot;
  returned(s, s.since.load(std::memory_order_relaxed), seamNow());
  if (outer_) {
    const std::string_view folder = outer_->folder, road = outer_->road;
    write(s, &folder, &road, &outer_->stamp);
    s.since.store(outer_->since, std::memory_order_release);
  } else {
    s.since.store(0, std::memory_order_release);
  }
}

void FolderCalls::in(std::string_view folder, bool mayBeSlow) {
  Slot& s = *tSlot.slot;
  // By the clock it is judged by: the tests' clock moved on makes late only
  // the calls begun before.
  const Clock::time_point now = seamNow();
  // Judged later by the mounts it was made under: read once a process first.
  if (gMountsGeneration.load(std::memory_order_acquire) == 0) detail::readMounts();
  const Stamp stamp{gMountsGeneration.load(std::memory_order_acquire), gAnswers.load(std::memory_order_acquire)};
  if (!counted_) {
    counted_ = true;
    if (const Clock::rep was = s.since.load(std::memory_order_relaxed); was != 0)
      outer_ = std::make_unique<Saved>(Saved{was, got(s.folder, s.folderLength), got(s.road, s.roadLength),
                                             {s.mounts.load(std::memory_order_relaxed),
                                              s.answers.load(std::memory_order_relaxed)}});
    constexpr std::string_view none;
    write(s, &folder, &none, &stamp);
  } else {
    // The call before has returned.
    returned(s, s.since.load(std::memory_order_relaxed), now);
    write(s, &folder, nullptr, &stamp);
  }
  s.since.store(now.time_since_epoch().count(), std::memory_order_release);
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

bool notAnswering(std::string_view path) { return closedUntilJudged(path) || callWaitsPastTheBound(path); }

bool callWaitsPastTheBound(std::string_view path) {
  if (gWatchers.load(std::memory_order_relaxed) == 0 || seamClock()) detail::lookForLateCalls();
  if (gLate.load(std::memory_order_relaxed) == 0) return false;
  const Clock::time_point now = seamNow();
  // Another thread's call: this one's own is under way, not waiting.
  std::vector<Seen> late = pastTheBound(now, tSlot.slot);
  std::string found;
  bool fresh = false;
  for (const Seen& c : late) {
    // No link on its road: the road is empty, and holds nothing.
    const std::string* at = !c.folder.empty() && detail::isInside(path, c.folder) ? &c.folder
                            : !c.road.empty() && detail::isInside(path, c.road)   ? &c.road
                                                                                  : nullptr;
    if (!at) continue;
    if (!fresh) {
      mountsAsTheyAre();
      fresh = true;
    }
    if (!stillLate(c, *at, now)) continue;
    found = *at;
    break;
  }
  if (found.empty()) return false;
  bool say = false;
  {
    std::lock_guard lock(gSaidMutex);
    auto [said, first] = gSaid.try_emplace(found, now);
    if (first || now - said->second >= kSayEvery) {
      said->second = now;
      say = true;
    }
  }
  if (say)
    detail::logError("the folder " + found + " has not answered a call for " +
                     std::to_string(kNotAnsweringAfter.count()) + " s: what lies in it is answered 503 until it does");
  return true;
}

void closeUntilJudged(std::string folder) {
  std::lock_guard lock(gClosedMutex);
  if (std::find(gClosed.begin(), gClosed.end(), folder) != gClosed.end()) return;
  gClosed.push_back(std::move(folder));
  gClosedCount.store(static_cast<int>(gClosed.size()), std::memory_order_release);
}

void openJudged(std::string_view folder) {
  {
    std::lock_guard lock(gClosedMutex);
    std::erase(gClosed, folder);
    gClosedCount.store(static_cast<int>(gClosed.size()), std::memory_order_release);
  }
  // What waited in it is handed on now.
  detail::wakeLaterRemovals();
}

void refuseJudged(std::string_view folder) { detail::dropLaterRemovalsIn(folder); }

Judging::Judging() { ++tJudging; }
Judging::~Judging() { --tJudging; }

bool closedUntilJudged(std::string_view path) {
  if (gClosedCount.load(std::memory_order_acquire) == 0 || tJudging > 0) return false;
  std::lock_guard lock(gClosedMutex);
  for (const std::string& folder : gClosed)
    if (detail::isInside(path, folder)) return true;
  return false;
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
  for (const auto& [point, mount] : mounts()) out.push_back(point);
  return out;
}

dev_t deviceHolding(std::string_view path) {
  const Mount* m = holding(mounts(), path);
  return m ? m->dev : 0;
}

bool servedFromAfar(MountKey key) {
  for (const auto& [point, mount] : mounts())
    if (mount.key == key) return mount.afar;
  return true;  // not known: as one that may stop
}

MountKey mountHolding(std::string_view path, std::string* point) {
  std::string_view at;
  const Mount* m = holding(mounts(), path, &at);
  if (point) *point = m ? std::string(at) : std::string();
  return m ? m->key : 0;
}

bool readMounts() {
  MountSet read = readMountInfo();
  {
    std::lock_guard lock(gMountsMutex);
    // A mount keeps its key while it stays where it is.
    for (auto& [point, mount] : read) {
      const auto was = gMounts ? gMounts->find(point) : MountSet::const_iterator();
      mount.key = gMounts && was != gMounts->end() && was->second == mount ? was->second.key : ++gLastMountKey;
    }
    if (gMounts && *gMounts == read) return false;
    const bool first = !gMounts;
    if (gMounts) {
      gMountsBefore.emplace_back(gMountsGeneration.load(std::memory_order_relaxed), gMounts);
      if (gMountsBefore.size() > kMountListsKept) gMountsBefore.pop_front();
    }
    gMounts = std::make_shared<const MountSet>(std::move(read));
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
  std::lock_guard lock(gSlotsMutex);
  for (const Slot* s = gSlots; s; s = s->next) {
    const Clock::rep since = s->since.load(std::memory_order_acquire);
    if (since == 0) continue;
    if (!now) now = seamNow();
    if (*now - Clock::time_point(Clock::duration(since)) > kNotAnsweringAfter) ++late;
  }
  gLate.store(late, std::memory_order_relaxed);
}

std::vector<LateCall> lateCalls() {
  const Clock::time_point now = seamNow();
  std::vector<LateCall> out;
  bool fresh = false;
  for (const Seen& c : pastTheBound(now, nullptr)) {
    if (!fresh) {
      mountsAsTheyAre();
      fresh = true;
    }
    MountKey on = 0;
    if (!stillLate(c, c.folder, now, &on)) continue;
    out.push_back({c.folder, on ? on : mountHolding(c.folder), c.tag});
  }
  return out;
}

void tagCalls(std::uintptr_t tag) { tSlot.slot->tag.store(tag, std::memory_order_relaxed); }

void watcherRuns(bool on) { gWatchers.fetch_add(on ? 1 : -1); }

void moveClock(std::chrono::milliseconds by) { gClockMoved.fetch_add(by.count()); }

void holdFirstCallIn(std::string folder, std::function<void()> hold) {
  std::lock_guard lock(gHoldMutex);
  if (hold) gHolds.push_back({std::move(folder), std::move(hold)});
  gHoldArmed.store(!gHolds.empty());
}

ShiftFile::ShiftFile(std::string path) : path_(std::move(path)) {}

std::uint64_t ShiftFile::reads() const { return reads_.load(); }

ShiftFile* ShiftFile::process() {
  static ShiftFile* const shift = [] {
    const char* p = std::getenv("LUMORA_TEST_CLOCK_SHIFT_FILE");
    // Lives as long as the process: clocks are read to its end.
    return p && *p ? new ShiftFile(p) : nullptr;
  }();
  return shift;
}

double ShiftFile::seconds() {
  std::lock_guard lock(m_);
  struct stat st {};
  // Missing: no shift, until it is there.
  if (::lstat(path_.c_str(), &st) != 0) {
    known_ = false;
    seconds_ = 0;
    return 0;
  }
  const bool same = known_ && !recent_ && st.st_ino == ino_ && st.st_size == size_ &&
                    st.st_mtim.tv_sec == mtime_.tv_sec && st.st_mtim.tv_nsec == mtime_.tv_nsec;
  if (same) return seconds_;
  known_ = true;
  ino_ = st.st_ino;
  size_ = st.st_size;
  mtime_ = st.st_mtim;
  seconds_ = 0;
  // A change within the time stamp's grain of this reading would keep its
  // time: read again until the file is older than that.
  timespec wall {};
  ::clock_gettime(CLOCK_REALTIME, &wall);
  const long long age = (wall.tv_sec - st.st_mtim.tv_sec) * 1'000'000'000LL + (wall.tv_nsec - st.st_mtim.tv_nsec);
  recent_ = age < 100'000'000LL;
  ++reads_;
  // Judged on what was opened, without waiting on it: a FIFO, a folder or a
  // link holds no shift.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  struct stat opened {};
  const bool regular = fd >= 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  if (regular) {
    char buf[64] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n > 0) seconds_ = std::strtod(buf, nullptr);
  }
  if (fd >= 0) ::close(fd);
  if (!regular && !said_ && (fd >= 0 || errno != ENOENT)) {
    said_ = true;
    const std::string what = fd < 0                     ? std::string("无法打开（") + std::strerror(errno) + "）"
                             : S_ISFIFO(opened.st_mode) ? std::string("是命名管道（FIFO），不是普通文件")
                             : S_ISDIR(opened.st_mode)  ? std::string("是文件夹，不是普通文件")
                                                        : std::string("不是普通文件");
    logError("LUMORA_TEST_CLOCK_SHIFT_FILE（只供测试使用）指定的 " + path_ + " " + what +
             "：本服务器不读它，按没有这个设置计时。");
  }
  return seconds_;
}

std::vector<std::string> testSettingsSet() {
  // The host's own; each one that may hold a call or move a clock is
  // named before the first such call.
  static constexpr const char* kSettings[] = {
      "LUMORA_TEST_CLOCK_SHIFT_FILE", "LUMORA_TEST_HOLD_FOLDER", "LUMORA_TEST_HOLD_PIPE",
      "LUMORA_TEST_HOLD_WAIT_MS",     "LUMORA_TEST_STOP_AFTER",  "LUMORA_TEST_EVERY_UPLOAD_CALL",
      "LUMORA_TEST_STATIC_RESCUE_MS", "LUMORA_TEST_PRINTED_COMMANDS"};
  std::vector<std::string> out;
  for (const char* name : kSettings)
    if (const char* v = std::getenv(name); v && *v)
      out.push_back(std::string(name) + "（只供测试使用）已设置为 " + v + "：部署的服务器不应设置它。");
  return out;
}

}  // namespace detail

}  // namespace lumora::http
