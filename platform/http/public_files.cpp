// The static branch's judge of what is public: the file opened, judged
// where it really lies, and kept by its identity.
#include "platform/http/public_files.h"

#include "platform/http/archive_forms.h"
#include "platform/http/folder_listing.h"
#include "platform/http/http_util.h"
#include "platform/http/later_removals.h"
#include "platform/http/source_names.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/sysmacros.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/sys/archive_record.h"
#include "platform/sys/local_files.h"
#include "platform/sys/registry.h"
#include "platform/sys/restore_room.h"
#include "platform/value/value.h"

namespace lumora::http {
namespace fs = std::filesystem;

namespace {

std::atomic<bool> gCounting{false};
std::atomic<std::uint64_t> gCalls{0};

using detail::OnceHook;
// The tests' hooks between the open and the judgement, and as a find returns.
OnceHook gOpened, gFound;
std::mutex gHookMutex;

// The tests' bound on the watches one judge holds (the kernel's limit); -1: none.
std::atomic<int> gWatchBound{-1};

// The tests' change between a folder's judgement and the open from it.
std::atomic<bool> gBetweenArmed{false};
std::function<bool(const std::string&)> gBetween;
// The tests' file system that gives no birth time.
std::atomic<bool> gNoBirth{false};
// The tests' bound on the judgements kept; 0: the judge's own.
std::atomic<std::size_t> gKeptBound{0};

}  // namespace

namespace detail {
void fileCall() {
  if (gCounting.load(std::memory_order_relaxed)) gCalls.fetch_add(1, std::memory_order_relaxed);
}
void countFileCalls(bool on) {
  gCalls.store(0);
  gCounting.store(on);
}
std::uint64_t fileCallsCounted() { return gCalls.load(); }
void afterNextOpen(std::function<void()> hook) { gOpened.arm(std::move(hook)); }
void asNextFindReturns(std::function<void()> hook) { gFound.arm(std::move(hook)); }
void boundWatches(int most) { gWatchBound.store(most); }
void betweenJudgementAndOpen(std::function<bool(const std::string& folder)> hook) {
  std::lock_guard lock(gHookMutex);
  gBetween = std::move(hook);
  gBetweenArmed.store(static_cast<bool>(gBetween));
}
void judgeWithoutBirth(bool on) { gNoBirth.store(on); }
void boundKept(std::size_t most) { gKeptBound.store(most); }
}  // namespace detail

namespace {

using detail::fileCall;
using detail::isInside;
using sys::realPath;

void opened() { gOpened.run(); }

// A file's descriptor, closed when it goes. Declared before the judge's
// lock is taken: a file server's close is a call that may wait (FUSE's
// flush), made only with the lock let go.
struct HeldFile {
  int fd = -1;
  explicit HeldFile(int f) : fd(f) {}
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int release() { return std::exchange(fd, -1); }
};

std::string joined(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string_view parentOf(std::string_view p) {
  const std::size_t slash = p.rfind('/');
  return slash == 0 || slash == std::string_view::npos ? std::string_view("/") : p.substr(0, slash);
}

std::string_view nameOf(std::string_view p) { return p.substr(p.rfind('/') + 1); }

// The parts of `p` below `folder`, which holds it.
std::vector<std::string_view> partsBelow(std::string_view p, std::string_view folder) {
  std::string_view rest = p.substr(folder.size());
  std::vector<std::string_view> out;
  for (const auto part : detail::splitPath(rest, false))
    if (!part.empty()) out.push_back(part);
  return out;
}

bool isPlaceRecord(std::string_view name) {
  const std::string_view record = sys::kPlaceOwnerName;
  return name == record || (name.size() > record.size() && name.starts_with(record) && name[record.size()] == '.');
}

bool statOf(const std::string& p, struct stat& st) {
  fileCall();
  return ::stat(p.c_str(), &st) == 0;
}
bool isThere(const std::string& p) {
  struct stat st {};
  fileCall();
  return ::lstat(p.c_str(), &st) == 0;
}

// A folder that is a store (its "registry" file reads as one).
bool isStore(const std::string& folder) { return static_cast<bool>(sys::storeIn(folder)); }
bool holdsPlaceRecord(const std::string& folder) { return isThere(joined(folder, sys::kPlaceOwnerName)); }

// Opens without following a link at any step (the kernel's resolution where
// it has one; else the last step alone).
int openNoLinks(int at, const char* path, int flags) {
  static std::atomic<bool> resolves{true};
  fileCall();
  if (resolves.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW);
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, at, path, &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
    // No such call, or one a sandbox refuses (as some container profiles do).
    const bool none = errno == ENOSYS;
    const int plain = ::openat(at, path, flags | O_NOFOLLOW);
    if (none || plain >= 0) resolves.store(false);
    return plain;
  }
  return ::openat(at, path, flags | O_NOFOLLOW);
}

// Where the open file really lies.
std::string realOfOpen(int fd) {
  char buf[4096];
  fileCall();
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
  return n > 0 && static_cast<std::size_t>(n) < sizeof buf ? std::string(buf, static_cast<std::size_t>(n)) : "";
}

struct Root {
  std::string path;  // where it really lies
  bool abovePrivate = false;
};

// Kept folders are looked up by the path an answer has, without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// What the kernel is asked to tell of a folder on a judged file's way.
constexpr std::uint32_t kFolderWatch =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kStoreWatch = kFolderWatch | IN_CLOSE_WRITE;

// A file or folder by what it is.
struct FileKey {
  dev_t dev;
  ino_t ino;
  bool operator==(const FileKey&) const = default;
  auto operator<=>(const FileKey&) const = default;
};
struct FileKeyHash {
  std::size_t operator()(const FileKey& k) const { return std::hash<ino_t>()(k.ino) * 31 + std::hash<dev_t>()(k.dev); }
};
// What was judged of one content of a file (a write moves its change
// time, so does a rename or a new link).
struct FileSeen {
  FileKey key;
  off_t size;
  timespec mtime, ctime;
  bool archive;
  // The judgement's generation when every folder of its way is followed by
  // the kernel's word and it was judged public; 0 otherwise.
  std::uint64_t publicIn = 0;
  std::string real;  // where a file of several links (or a source file) lay when judged
  // Server-side source by the last part of where it really lies.
  bool source = false;
};
bool sameContent(const FileSeen& s, const struct stat& st) {
  return s.size == st.st_size && s.mtime.tv_sec == st.st_mtim.tv_sec && s.mtime.tv_nsec == st.st_mtim.tv_nsec &&
         s.ctime.tv_sec == st.st_ctim.tv_sec && s.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

// A private folder by its identity; its birth, where the file system
// gives one, tells a later folder of the same number from it.
struct PrivateFolder {
  bool born = false;
  statx_timestamp birth{};
  int watch = -1;
  // Without a birth: where it was judged and the first names it held.
  std::string path;
  std::vector<std::string> names;
};

// The most judgements kept: past it the least recently asked goes.
constexpr std::size_t kMostKept = std::size_t(1) << 17;
// The names a private folder without a birth time is known by.
constexpr std::size_t kNamesKept = 64;

// The tests' change between a folder's judgement and the open from it.
void judged(const std::string& folder) {
  if (!gBetweenArmed.load(std::memory_order_relaxed)) return;
  std::function<bool(const std::string&)> hook;
  {
    std::lock_guard lock(gHookMutex);
    hook = gBetween;
  }
  if (hook && hook(folder)) {
    std::lock_guard lock(gHookMutex);
    gBetween = {};
    gBetweenArmed.store(false);
  }
}

}  // namespace

struct PublicFiles::Impl {
  std::vector<Root> roots;
  std::vector<std::string> fixedClosed;  // the upload folder and the private folders given
  std::string uploadsPath;
  std::function<PrivatePlaces()> places;
  std::string placesFolder;

  // Guards what is kept; never held through a call of the file system.
  std::mutex m;
  std::vector<std::string> closed;  // the folders no file of is answered
  std::unordered_set<std::string> closedFiles;
  // The installation's own private files by identity, on every road.
  std::unordered_set<FileKey, FileKeyHash> ownFiles;
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ~Impl() {
    if (fd >= 0) ::close(fd);
  }
  // Moves on at every word that may have changed a judgement: a file
  // judged public in an earlier one is judged again.
  std::uint64_t generation = 1;
  // The folders judged on a file's way, by the path they were reached by:
  // their watch, and whether the kernel tells of their changes.
  struct WalkedFolder {
    bool told = false;
    int watch = -1;
  };
  std::unordered_map<std::string, WalkedFolder, TextHash, std::equal_to<>> walked;
  // Devices by whether they are FUSE file systems (namesByPath).
  std::unordered_map<dev_t, bool> fuseDevices;
  // The folders of the walks under way: a word of one of them counts,
  // though it is not recorded yet.
  std::unordered_multiset<std::string> walking;
  // How many of them go untold: while none does, an answer looks no path up first.
  std::atomic<std::size_t> untold{0};
  struct Watched {
    std::string folder;
    bool registryOf = false;  // the "registry" folder it holds
  };
  std::unordered_map<int, std::vector<Watched>> watches;
  // The watches of the walks under way, by descriptor, and how many are
  // being set: a word of one counts as it would once recorded.
  std::unordered_multimap<int, Watched> pendingWatches;
  int settingWatches = 0;
  // Private folders by identity, and the watches that tell of their removal.
  std::map<FileKey, PrivateFolder> privateFolders;
  std::unordered_map<int, FileKey> privateWatches;
  // What was judged of a file, by the road (path) it was judged on; the
  // least recently asked first to go.
  struct Kept {
    FileSeen seen;
    std::list<const std::string*>::iterator at;
  };
  std::unordered_map<std::string, Kept, TextHash, std::equal_to<>> seen;
  std::list<const std::string*> seenOrder;
  alignas(inotify_event) std::array<char, 16 * 1024> events{};

  // Where a file server may keep an answer waiting (slowPlacesNow).
  std::vector<std::string> slowPlaces;
  std::atomic<bool> anySlowPlaces{false};

  // One answer's calls, counted where each waits.
  using Calls = FolderCalls;
  static bool notAnswering(std::string_view path) { return http::notAnswering(path); }

  // ---- the store's records, read by the places' thread and its helpers ----

  // One place the store records (or the start gave), as it was last read.
  // What follows `state` is guarded by Readers::m (memory only).
  struct Place {
    std::string recorded;  // absolute, as recorded
    bool file = false;     // a file (an archive, the store's own files)
    bool listed = false;   // a folder whose top files are its identity
    bool identityOnly = false;  // the store's own files: closed by identity, not by path
    bool fixed = false;    // given by the start or the store's own: read at every reading of the records
    enum class State { Idle, Queued, Reading } state = State::Idle;
    bool read = false;      // read whole once
    bool again = false;     // to be read again once its reading returns
    bool dropped = false;   // no longer recorded
    bool unanswered = false;  // its file system did not answer when it was to be read
    std::uint64_t wantedIn = 0;
    std::string real;
    std::vector<FileKey> keys;
    // Never read whole: the path with the links before the part under way
    // resolved, the rest as recorded (empty: as recorded).
    std::string reached;
  };
  // A place never read whose reading does not return: a file on its file
  // system reads its identity first.
  struct Unread {
    std::string path;
    bool file = false;
    dev_t dev = 0;
  };
  std::vector<Unread> unread;  // under m
  std::atomic<bool> anyUnread{false};

  // What wakes the places' thread: a word of the store, a helper that
  // returns, a removal handed on, the tests' wait, the end.
  struct Waker {
    const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    Waker() = default;
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;
    ~Waker() {
      if (fd >= 0) ::close(fd);
    }
    void wake() const {
      const std::uint64_t one = 1;
      if (fd >= 0) (void)!::write(fd, &one, sizeof one);
    }
  };
  const std::shared_ptr<Waker> waker = std::make_shared<Waker>();

  // The helpers that read the places, a few for every place there is: each
  // reads the places of one file system at a time (its mount, by the
  // recorded path), and one served from elsewhere (a network file system,
  // a FUSE daemon) is read by one helper at a time, so that a file server
  // that does not answer holds one. One whose call waits past the bound
  // marks that file system, and no other place on it is given to a helper
  // until it returns; the rest go on.
  static constexpr std::size_t kPlaceHelpers = 4;
  struct Readers {
    std::mutex m;
    std::condition_variable work;
    bool stopping = false;
    std::uint64_t round = 0;  // moves on at every reading of the records
    // The places to read, by the file system their recorded path lies on.
    std::unordered_map<detail::MountKey, std::deque<std::shared_ptr<Place>>> queued;
    std::size_t queuedCount = 0;
    struct Helper {
      detail::MountKey on = 0;  // the file system whose places it reads
      std::shared_ptr<Place> reading;
    };
    std::array<Helper, kPlaceHelpers> helpers;
    std::unordered_map<detail::MountKey, std::size_t> taken;  // file system served from afar -> its helper
    std::unordered_map<detail::MountKey, bool> afar;  // whether it is, by its type
    // The file systems that do not answer: the helper whose call waits
    // there, the mount point, the folder of its call.
    struct Marked {
      std::size_t by;
      std::string point, folder;
    };
    std::unordered_map<detail::MountKey, Marked> marked;
    std::atomic<bool> anyMarked{false};
    bool changed = false;  // a reading returned since the last put in place
    std::uint64_t placesRead = 0, ownRead = 0;  // the recorded places read, and the installation's own
    std::vector<std::string> said;  // lines for the log, said by the places' thread

    void queue(const std::shared_ptr<Place>& p, detail::MountKey on) {
      if (p->state == Place::State::Reading) {
        p->again = true;
        return;
      }
      if (p->state == Place::State::Queued) return;
      p->state = Place::State::Queued;
      queued[on].push_back(p);
      ++queuedCount;
      if (const auto it = afar.find(on); it == afar.end()) afar.emplace(on, detail::servedFromAfar(on));
    }
    bool fromAfar(detail::MountKey k) const {
      const auto it = afar.find(k);
      return it == afar.end() || it->second;
    }
    bool answers(detail::MountKey k, std::size_t me) const {
      const auto it = marked.find(k);
      return it == marked.end() || it->second.by == me;
    }
    // The next place for helper `me`: of the file system it reads, else of
    // one nobody reads and that answers. Under m.
    std::shared_ptr<Place> next(std::size_t me) {
      Helper& h = helpers[me];
      for (;;) {
        if (h.on != 0 && !answers(h.on, me)) leave(me);
        if (h.on == 0) {
          for (const auto& [k, q] : queued)
            if (!q.empty() && !taken.count(k) && answers(k, me)) {
              h.on = k;
              if (fromAfar(k)) taken[k] = me;
              break;
            }
          if (h.on == 0) return nullptr;
        }
        const auto it = queued.find(h.on);
        if (it == queued.end() || it->second.empty()) {
          if (it != queued.end()) queued.erase(it);
          leave(me);
          continue;
        }
        std::shared_ptr<Place> p = std::move(it->second.front());
        it->second.pop_front();
        --queuedCount;
        if (p->dropped) {
          p->state = Place::State::Idle;
          continue;
        }
        return p;
      }
    }
    void leave(std::size_t me) {
      Helper& h = helpers[me];
      if (const auto it = taken.find(h.on); it != taken.end() && it->second == me) taken.erase(it);
      h.on = 0;
    }
    // Whether every place still to read lies on a file system that does not answer.
    bool onlyUnansweredLeft() const {
      for (const auto& [k, q] : queued)
        if (!q.empty() && !marked.count(k)) return false;
      for (std::size_t i = 0; i < kPlaceHelpers; ++i)
        if (helpers[i].reading) {
          bool stuck = false;
          for (const auto& [k, mk] : marked) stuck = stuck || mk.by == i;
          if (!stuck) return false;
        }
      return true;
    }
  };
  const std::shared_ptr<Readers> readers = std::make_shared<Readers>();

  std::thread placesThread;
  // The thread's state, and the tests' wait for it.
  std::mutex pm;
  std::condition_variable pcv;
  bool stopping = false;
  std::uint64_t rounds = 0, syncWanted = 0, syncDone = 0;
  // The places' thread's own: the places by kind and path, its watch of
  // the store, the records' times, the reading of the records under way.
  // By the path each is recorded by (its own text: a place keeps it) and its kind.
  struct PlaceKey {
    std::string_view path;
    bool file;
    bool operator==(const PlaceKey&) const = default;
  };
  struct PlaceKeyHash {
    std::size_t operator()(const PlaceKey& k) const { return std::hash<std::string_view>()(k.path) ^ k.file; }
  };
  std::unordered_map<PlaceKey, std::shared_ptr<Place>, PlaceKeyHash> placeStates;
  const int placesFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  int storeWatch = -1;
  using RecordTimes = std::array<std::tuple<ino_t, time_t, long>, 2>;
  RecordTimes placesTimes{};
  PrivatePlaces recorded;
  bool roundOpen = false;
  std::chrono::steady_clock::time_point roundBegan;
  std::uint64_t readAtRound = 0, ownAtRound = 0;
  // Removals handed on, by the folder they wait in; the folders whose helper runs.
  struct Removals {
    std::mutex m;
    std::map<std::string, std::vector<std::string>> waiting;
    std::set<std::string> running;
  };
  const std::shared_ptr<Removals> removals = std::make_shared<Removals>();
  int removalWaker = -1;

  bool isStopping() {
    std::lock_guard lock(pm);
    return stopping;
  }

  // What a helper's reading of a place found.
  struct Reading {
    bool done = false;  // read whole; else its file system does not answer
    detail::MountKey waitsOn = 0;  // not done: where
    std::string real;
    std::vector<FileKey> keys;
  };

  // A helper's reading: the folders of places it resolved in this reading
  // of the records, by their recorded path.
  struct Resolved {
    std::uint64_t round = 0;
    // Where each lies, and whether a folder is there.
    std::unordered_map<std::string, std::pair<std::string, bool>, TextHash, std::equal_to<>> folders;
  };

  // Where `todo` leads from the real folder `done`, one part at a time: each
  // call counted in the folder it waits in (a mount point's own), asked only
  // of a file system that answers. `st` is the status of what it ends at
  // (`there`: found); false when a call would be on a file system that does
  // not answer (`waitsOn`).
  static bool resolveFrom(std::string& done, std::deque<std::string> todo, FolderCalls& calls, Readers& r,
                          std::size_t me, Place& p, struct stat& st, bool& there, detail::MountKey& waitsOn) {
    int links = 0;
    there = true;
    bool moved = false;
    while (!todo.empty()) {
      std::string part = std::move(todo.front());
      todo.pop_front();
      if (part == "..") {
        done = std::string(parentOf(done));
        continue;
      }
      const std::string next = joined(done, part);
      const std::string folder = folderOfCallOn(next);
      if (r.anyMarked.load(std::memory_order_relaxed)) {
        const detail::MountKey k = detail::mountHolding(folder);
        std::lock_guard lock(r.m);
        if (!r.answers(k, me)) {
          waitsOn = k;
          return false;
        }
      }
      if (moved) {
        // A link led elsewhere: where a reading that does not return got.
        std::string reached = next;
        for (const std::string& rest : todo) reached = joined(reached, rest);
        std::lock_guard lock(r.m);
        p.reached = std::move(reached);
        moved = false;
      }
      calls.in(folder, true);
      fileCall();
      if (::lstat(next.c_str(), &st) != 0) {
        // Not there: the rest as it is.
        done = next;
        for (const std::string& rest : todo) done = joined(done, rest);
        there = false;
        return true;
      }
      if (S_ISLNK(st.st_mode) && ++links <= 40) {
        char buf[4096];
        fileCall();
        const ssize_t n = ::readlink(next.c_str(), buf, sizeof buf);
        if (n > 0 && static_cast<std::size_t>(n) < sizeof buf) {
          const std::string_view target(buf, static_cast<std::size_t>(n));
          if (target.front() == '/') done = "/";
          const auto parts = detail::splitPath(target, false);
          for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            if (!it->empty() && *it != ".") todo.emplace_front(*it);
          moved = true;
          continue;
        }
      }
      done = next;
    }
    return true;
  }

  // The identity of a place where it lies: a file's, or the files at the
  // top of a folder (its database files), each call counted where it waits.
  static std::vector<FileKey> identityOf(const std::string& real, bool file, bool listed, FolderCalls& calls) {
    std::vector<FileKey> out;
    const auto add = [&out](const std::string& p) {
      struct stat st {};
      if (statOf(p, st) && S_ISREG(st.st_mode)) out.push_back(FileKey{st.st_dev, st.st_ino});
    };
    if (file) {
      calls.in(folderOfCallOn(real), true);
      add(real);
      return out;
    }
    if (!listed) return out;
    calls.in(real, true);
    std::error_code ec;
    std::size_t n = 0;
    for (fs::directory_iterator it(real, ec), end; !ec && it != end && n < 256; it.increment(ec), ++n)
      add(it->path().string());
    return out;
  }

  // One place read where it really lies: its real path, then its identity
  // (a file's, or the files at the top of a folder), each call counted
  // where it waits. A place's folder resolved once is taken as resolved for
  // the other places in it in the same reading of the records.
  static Reading readPlace(const Place& p, Resolved& memo, Readers& r, std::size_t me, FolderCalls& calls) {
    Reading out;
    struct stat st {};
    bool there = true;
    const std::string_view folder = parentOf(p.recorded);
    std::string done;
    bool inFolder = true;
    if (const auto it = memo.folders.find(folder); it != memo.folders.end()) {
      done = it->second.first;
      inFolder = it->second.second;
    } else {
      std::deque<std::string> parts;
      for (const auto part : detail::splitPath(folder, false))
        if (!part.empty() && part != ".") parts.emplace_back(part);
      done = "/";
      const bool top = parts.empty();
      if (!resolveFrom(done, std::move(parts), calls, r, me, const_cast<Place&>(p), st, there, out.waitsOn))
        return out;
      inFolder = there && (top || S_ISDIR(st.st_mode));
      memo.folders.emplace(std::string(folder), std::make_pair(done, inFolder));
    }
    const std::string_view name = nameOf(p.recorded);
    if (p.recorded == "/") {
      st = {};
      st.st_mode = S_IFDIR;
    } else if (!inFolder) {
      done = joined(done, name);
      there = false;
    } else {
      // The last part alone, as most are: a link goes the whole way.
      std::string next = joined(done, name);
      const std::string at = folderOfCallOn(next);
      if (r.anyMarked.load(std::memory_order_relaxed)) {
        const detail::MountKey k = detail::mountHolding(at);
        std::lock_guard lock(r.m);
        if (!r.answers(k, me)) {
          out.waitsOn = k;
          return out;
        }
      }
      calls.in(at, true);
      fileCall();
      if (::lstat(next.c_str(), &st) != 0) {
        there = false;
        done = std::move(next);
      } else if (S_ISLNK(st.st_mode)) {
        if (!resolveFrom(done, {std::string(name)}, calls, r, me, const_cast<Place&>(p), st, there, out.waitsOn))
          return out;
      } else {
        done = std::move(next);
      }
    }
    out.real = std::move(done);
    if (!there) {
      out.done = true;
      return out;
    }
    if (p.file) {
      // What the resolution ended at, unless it passed the links' bound.
      if (S_ISLNK(st.st_mode) && !statOf(out.real, st)) st = {};
      if (S_ISREG(st.st_mode)) out.keys.push_back(FileKey{st.st_dev, st.st_ino});
    } else if (p.listed) {
      if (r.anyMarked.load(std::memory_order_relaxed)) {
        const detail::MountKey k = detail::mountHolding(out.real);
        std::lock_guard lock(r.m);
        if (!r.answers(k, me)) {
          out.waitsOn = k;
          return out;
        }
      }
      out.keys = identityOf(out.real, false, true, calls);
    }
    out.done = true;
    return out;
  }

  // A helper: reads the places given to it, one at a time, until the end.
  static void helperRuns(std::shared_ptr<Readers> r, std::shared_ptr<Waker> w, std::size_t me) {
    detail::tagCalls(reinterpret_cast<std::uintptr_t>(&r->helpers[me]));
    // A thread of its own: its calls hand nothing on.
    const std::function<void()> nothing;
    const MayWait quiet(nothing);
    Resolved memo;
    // A few places taken at a time, each read in turn.
    constexpr std::size_t kTaken = 64;
    std::vector<std::shared_ptr<Place>> taken;
    std::vector<Reading> got;
    std::unique_lock lock(r->m);
    for (;;) {
      taken.clear();
      for (std::shared_ptr<Place> p; taken.size() < kTaken && (p = r->next(me));) {
        p->state = Place::State::Reading;
        p->again = false;
        taken.push_back(std::move(p));
        // One file system at a time.
        if (!r->queued.count(r->helpers[me].on) || r->queued[r->helpers[me].on].empty()) break;
      }
      if (taken.empty()) {
        if (r->stopping) return;
        if (r->queuedCount == 0) w->wake();
        r->work.wait(lock);
        continue;
      }
      if (r->stopping) return;
      if (memo.round != r->round) memo = {r->round, {}};
      r->helpers[me].reading = taken.front();
      lock.unlock();
      got.clear();
      {
        FolderCalls calls;
        for (const auto& p : taken) got.push_back(readPlace(*p, memo, *r, me, calls));
      }
      lock.lock();
      r->helpers[me].reading.reset();
      for (std::size_t i = 0; i < taken.size(); ++i) {
        Place& p = *taken[i];
        ++(p.fixed ? r->ownRead : r->placesRead);
        p.state = Place::State::Idle;
        if (got[i].done) {
          p.read = true;
          p.unanswered = false;
          p.real = std::move(got[i].real);
          p.keys = std::move(got[i].keys);
          if (p.again && !p.dropped) r->queue(taken[i], detail::mountHolding(p.recorded));
        } else if (!p.dropped) {
          // Read again once its file system answers.
          p.unanswered = true;
          r->queue(taken[i], got[i].waitsOn);
        }
      }
      r->changed = true;
      // Its calls have returned: the file system it marked answers again,
      // and its places go to the helpers.
      bool freed = false;
      for (auto it = r->marked.begin(); it != r->marked.end();) {
        if (it->second.by != me) {
          ++it;
          continue;
        }
        r->said.push_back("the file system mounted at " + it->second.point +
                          " answers again: the recorded places on it are read again");
        it = r->marked.erase(it);
        freed = true;
      }
      if (freed) {
        r->anyMarked.store(!r->marked.empty(), std::memory_order_relaxed);
        r->work.notify_all();
      }
      if (r->queuedCount == 0) w->wake();
    }
  }

  // Whether a helper reads a place whose file system is not marked; under readers->m.
  bool readersBusy() const {
    for (std::size_t i = 0; i < kPlaceHelpers; ++i) {
      if (!readers->helpers[i].reading) continue;
      bool marker = false;
      for (const auto& [k, mk] : readers->marked) marker = marker || mk.by == i;
      if (!marker) return true;
    }
    return readers->queuedCount > 0 && !readers->onlyUnansweredLeft();
  }

  // The places' thread's look at its helpers, once a pass: one walk of the
  // calls under way finds those past the bound.
  void lookAtHelpers() {
    {
      std::lock_guard lock(readers->m);
      if (!readersBusy()) return;
    }
    const std::vector<detail::LateCall> late = detail::lateCalls();
    std::lock_guard lock(readers->m);
    for (const detail::LateCall& c : late) {
      // A call of one of its helpers (by the tag each gives its calls).
      std::size_t by = kPlaceHelpers;
      for (std::size_t i = 0; i < kPlaceHelpers; ++i)
        if (c.tag == reinterpret_cast<std::uintptr_t>(&readers->helpers[i])) by = i;
      if (by == kPlaceHelpers || c.mount == 0 || readers->marked.count(c.mount)) continue;
      if (!readers->helpers[by].reading) continue;
      std::string point;
      (void)detail::mountHolding(c.folder, &point);
      readers->marked[c.mount] = {by, point, c.folder};
      readers->anyMarked.store(true, std::memory_order_relaxed);
      // The file system whose places it read goes to another helper.
      if (readers->helpers[by].on != c.mount) readers->leave(by);
      std::size_t on = 0;
      for (const auto& [key, p] : placeStates)
        if (detail::mountHolding(p->recorded) == c.mount) ++on;
      readers->said.push_back("the file system mounted at " + point + " does not answer (a call in " + c.folder +
                              " has waited " + std::to_string(kNotAnsweringAfter.count()) + " s): the " +
                              std::to_string(on) + " recorded places on it are closed as they were last read, "
                              "else by their recorded paths, and read again once it answers");
      readers->work.notify_all();
    }
  }

  RecordTimes recordTimes() const {
    RecordTimes out{};
    FolderCalls calls;
    calls.in(placesFolder, true);
    struct stat st {};
    if (statOf(joined(placesFolder, "registry"), st)) out[0] = {st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    if (statOf(joined(placesFolder, sys::ArchiveRecord::kFileName), st))
      out[1] = {st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    return out;
  }

  static std::string absoluteOf(const fs::path& p) {
    // Most are recorded absolute and plain already.
    const std::string& s = p.native();
    if (s.size() > 1 && s.front() == '/' && s.back() != '/' && s.find("//") == std::string::npos &&
        s.find("/./") == std::string::npos && s.find("/../") == std::string::npos && !s.ends_with("/.") &&
        !s.ends_with("/.."))
      return s;
    std::error_code ec;
    const fs::path a = fs::absolute(p, ec);
    std::string out = (ec ? p : a).lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
  }

  // A reading of the store's records: what they name anew, and the places
  // the start gave and the store's own files, are read by the helpers; an
  // unchanged record keeps its reading (a file made later at a recorded
  // path is closed by that path, and an archive by what it holds). The
  // answers take it once read, or once the bound has passed (by the clock
  // the tests move on).
  void readRecords() {
    if (places) {
      try {
        recorded = places();
      } catch (const std::exception& e) {
        // What was read before stays closed.
        detail::logError(std::string("the store's records of private places could not be read: ") + e.what());
      }
    }
    struct Wanted {
      std::string path;
      bool file, identityOnly, fixed;
    };
    std::vector<Wanted> wanted;
    wanted.reserve(fixedClosed.size() + recorded.folders.size() + recorded.files.size() + 4);
    for (const std::string& f : fixedClosed) wanted.push_back({f, false, false, true});
    for (const fs::path& f : recorded.folders)
      if (!f.empty()) wanted.push_back({absoluteOf(f), false, false, false});
    if (!placesFolder.empty())
      for (const char* name : {"registry", "machine.key", "hosts", "served"})
        wanted.push_back({joined(placesFolder, name), true, true, true});
    for (const fs::path& f : recorded.files)
      if (!f.empty()) wanted.push_back({absoluteOf(f), true, false, false});
    std::lock_guard lock(readers->m);
    const std::uint64_t round = ++readers->round;
    std::string lastFolder;
    detail::MountKey lastMount = 0;
    placeStates.reserve(wanted.size());
    for (Wanted& w : wanted) {
      const auto found = placeStates.find(PlaceKey{w.path, w.file});
      if (found != placeStates.end() && found->second->wantedIn == round) continue;  // named twice
      const bool made = found == placeStates.end();
      std::shared_ptr<Place> fresh;
      if (made) {
        fresh = std::make_shared<Place>();
        fresh->recorded = std::move(w.path);
        fresh->file = w.file;
        fresh->listed = !w.file && fresh->recorded != uploadsPath;
        fresh->identityOnly = w.identityOnly;
        placeStates.emplace(PlaceKey{fresh->recorded, fresh->file}, fresh);
      }
      const std::shared_ptr<Place>& slot = made ? fresh : found->second;
      slot->fixed = slot->fixed || w.fixed;
      slot->wantedIn = round;
      if (made || slot->fixed) {
        // Most lie in a few folders: the mount of each asked once.
        if (const std::string_view in = parentOf(slot->recorded); in != lastFolder) {
          lastFolder = std::string(in);
          lastMount = detail::mountHolding(slot->recorded);
        }
        readers->queue(slot, detail::isMountPoint(slot->recorded) ? detail::mountHolding(slot->recorded) : lastMount);
      }
    }
    // Places no longer recorded go; one being read is let go when it returns.
    for (auto it = placeStates.begin(); it != placeStates.end();) {
      if (it->second->wantedIn == round) {
        ++it;
        continue;
      }
      it->second->dropped = true;
      it = placeStates.erase(it);
    }
    readAtRound = readers->placesRead;
    ownAtRound = readers->ownRead;
    roundOpen = true;
    roundBegan = callClockNow();
    readers->work.notify_all();
  }

  // The readings put in place for the answers: each place closed as it was
  // last read; one never read by its recorded path and as far as its links
  // were resolved; one not read again yet, or on a file system that does
  // not answer, by its recorded path too.
  void putInPlace() {
    std::vector<std::string> folders;
    std::unordered_set<std::string> files;
    std::unordered_set<FileKey, FileKeyHash> own;
    std::vector<Unread> unreadNow;
    files.reserve(placeStates.size());
    {
      std::lock_guard lock(readers->m);
      readers->changed = false;
      for (const auto& [key, p] : placeStates) {
        const auto close = [&](const std::string& path) {
          if (p->identityOnly) return;
          if (p->file) files.insert(path);
          else folders.push_back(path);
        };
        if (p->read) {
          close(p->real);
          own.insert(p->keys.begin(), p->keys.end());
          if (p->state != Place::State::Idle && p->real != p->recorded) close(p->recorded);
          continue;
        }
        close(p->recorded);
        const std::string reached = p->reached.empty() ? p->recorded : absoluteOf(p->reached);
        if (reached != p->recorded) close(reached);
        unreadNow.push_back({reached, p->file, detail::deviceHolding(reached)});
      }
    }
    std::vector<bool> above;
    for (const Root& r : roots) above.push_back(aboveIsPrivate(r.path, folders));
    std::vector<std::string> slow = slowPlacesNow();
    {
      std::lock_guard lock(m);
      anySlowPlaces.store(!slow.empty(), std::memory_order_relaxed);
      slowPlaces.swap(slow);
      closed.swap(folders);
      closedFiles.swap(files);
      ownFiles.swap(own);
      unread.swap(unreadNow);
      anyUnread.store(!unread.empty(), std::memory_order_relaxed);
      for (std::size_t i = 0; i < roots.size(); ++i) roots[i].abovePrivate = above[i];
      forgetFolders();
    }
    // What was in place before goes here, with the answers' lock let go.
  }

  // The places' thread's pass: helpers past the bound marked, the reading
  // under way put in place once every place that answers is read (or the
  // first time the bound has passed), later readings once they are in.
  void pass() {
    lookAtHelpers();
    bool due = false, ended = false;
    std::uint64_t readNow = 0, ownNow = 0;
    std::size_t recordedNow = 0, ownPlaces = 0;
    std::vector<std::string> said;
    {
      std::lock_guard lock(readers->m);
      said.swap(readers->said);
      const bool left = !readers->onlyUnansweredLeft();
      if (roundOpen) {
        ended = !left || callClockNow() - roundBegan > kNotAnsweringAfter;
        due = ended;
      } else {
        due = readers->changed && !left;
      }
      if (ended) {
        readNow = readers->placesRead - readAtRound;
        ownNow = readers->ownRead - ownAtRound;
        for (const auto& [key, p] : placeStates) ++(p->fixed ? ownPlaces : recordedNow);
      }
    }
    for (const std::string& line : said) detail::logError(line);
    if (!due) return;
    putInPlace();
    if (!ended) return;
    roundOpen = false;
    // How much a change of the records cost, where the tests and the
    // administrator see it (the start's own reading goes unsaid).
    if (rounds > 0)
      detail::logError("the store's records read: " + std::to_string(readNow) + " of the " +
                     std::to_string(recordedNow) + " places they name read, the others kept as read before; " +
                     std::to_string(ownNow) + " of the installation's own " + std::to_string(ownPlaces));
    std::lock_guard lock(pm);
    ++rounds;
    pcv.notify_all();
  }

  // Where a file server may keep an answer waiting before any walk has
  // told so: the mounts inside the served folders, and served folders
  // whose changes are not told.
  std::vector<std::string> slowPlacesNow() const {
    std::vector<std::string> out;
    for (const std::string& point : detail::mountPoints())
      for (const Root& r : roots)
        if (point.size() > r.path.size() && isInside(point, r.path)) out.push_back(point);
    for (const Root& r : roots) {
      FolderCalls calls;
      calls.in(r.path, true);
      if (!detail::changesAreTold(r.path)) out.push_back(r.path);
    }
    return out;
  }

  // The mounts changed: where one inside a served folder, or one it lies
  // in, came or went, every folder's judgement by path is made again (the
  // machine's other mounts come and go without a cost to the answers).
  std::vector<std::string> mountsJudged;  // the places' thread's own
  std::vector<std::string> mountsOfRoots() const {
    std::vector<std::string> out;
    for (const std::string& point : detail::mountPoints())
      for (const Root& r : roots)
        if (isInside(point, r.path) || isInside(r.path, point)) {
          out.push_back(point);
          break;
        }
    std::sort(out.begin(), out.end());
    return out;
  }
  void mountsChanged() {
    // The places below a mount that came or went are read again where they lie now.
    std::map<std::string, detail::MountKey> now;
    for (std::string& point : detail::mountPoints()) {
      const detail::MountKey k = detail::mountHolding(point);
      now.emplace(std::move(point), k);
    }
    std::vector<std::string> moved;
    for (const auto& [point, k] : now)
      if (const auto it = mountKeys.find(point); it == mountKeys.end() || it->second != k) moved.push_back(point);
    for (const auto& [point, k] : mountKeys)
      if (!now.count(point)) moved.push_back(point);
    mountKeys = std::move(now);
    if (!moved.empty()) {
      std::lock_guard lock(readers->m);
      for (const auto& [key, p] : placeStates)
        for (const std::string& point : moved)
          if (isInside(p->recorded, point) || (p->read && isInside(p->real, point))) {
            readers->queue(p, detail::mountHolding(p->recorded));
            break;
          }
      readers->work.notify_all();
    }
    std::vector<std::string> roots = mountsOfRoots();
    if (roots == mountsJudged) return;
    mountsJudged = std::move(roots);
    std::vector<std::string> slow = slowPlacesNow();
    std::lock_guard lock(m);
    anySlowPlaces.store(!slow.empty(), std::memory_order_relaxed);
    slowPlaces = std::move(slow);
    forgetFolders();
  }
  std::map<std::string, detail::MountKey> mountKeys;  // the places' thread's own

  // The removals handed on: each folder's by a helper of its own, which
  // waits there until the folder answers; one helper a folder.
  void takeRemovals() {
    std::vector<std::pair<std::string, std::vector<std::string>>> start;
    {
      std::lock_guard lock(removals->m);
      for (std::string& path : takeLaterRemovals()) {
        const std::string folder = folderOfCallOn(path);
        removals->waiting[folder].push_back(std::move(path));
      }
      for (auto it = removals->waiting.begin(); it != removals->waiting.end();) {
        if (removals->running.count(it->first)) {
          ++it;
          continue;
        }
        removals->running.insert(it->first);
        start.emplace_back(it->first, std::move(it->second));
        it = removals->waiting.erase(it);
      }
    }
    for (auto& [folder, paths] : start) {
      const auto run = [r = removals, w = waker, folder = folder, paths = paths] {
        {
          FolderCalls calls;
          calls.in(folder, true);
          for (const std::string& p : paths) {
            fileCall();
            if (const int e = removeWhole(p))
              detail::logError("the file " + p + " handed on for removal could not be removed: " + std::strerror(e));
          }
        }
        removedLater(paths);
        {
          std::lock_guard lock(r->m);
          r->running.erase(folder);
        }
        w->wake();
      };
      try {
        std::thread(run).detach();
      } catch (const std::system_error&) {
        // Handed back, for the next wake.
        {
          std::lock_guard lock(removals->m);
          removals->running.erase(folder);
        }
        for (std::string& p : paths) removeLater(std::move(p));
      }
    }
  }

  // Removals not begun when the judge goes are handed back.
  void handBackRemovals() {
    std::lock_guard lock(removals->m);
    for (auto& [folder, paths] : removals->waiting)
      for (std::string& p : paths) removeLater(std::move(p));
    removals->waiting.clear();
  }

  // Whether a word of the store's folder tells of a change of its records.
  bool storeChanged() {
    bool changed = false;
    alignas(inotify_event) std::array<char, 4096> buf{};
    for (;;) {
      const ssize_t n = ::read(placesFd, buf.data(), buf.size());
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf.data() + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        const std::string_view name(e->name, e->len ? ::strnlen(e->name, e->len) : 0);
        if (e->mask & IN_Q_OVERFLOW) changed = true;
        if (e->wd != storeWatch) continue;
        if (e->mask & IN_IGNORED) storeWatch = -1;
        if ((e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) || name == "registry" ||
            name == sys::ArchiveRecord::kFileName)
          changed = true;
      }
    }
    return changed;
  }

  // The places' thread: it reads the store's records and their places
  // whenever the records change or a place that did not answer returns,
  // the kernel's list of mounts whenever the kernel says it changed, and
  // takes the removals handed on. It answers nobody, so that no answer
  // waits for any of it.
  void placesLoop() {
    const int mounts = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    mountsJudged = mountsOfRoots();
    for (std::string& point : detail::mountPoints()) {
      const detail::MountKey k = detail::mountHolding(point);
      mountKeys.emplace(std::move(point), k);
    }
    bool due = true;
    for (;;) {
      std::uint64_t sync = 0;
      {
        std::lock_guard lock(pm);
        if (stopping) break;
        sync = syncWanted;
      }
      if (!placesFolder.empty() && storeWatch < 0 && placesFd >= 0) {
        FolderCalls calls;
        calls.in(placesFolder, true);
        fileCall();
        storeWatch = ::inotify_add_watch(placesFd, placesFolder.c_str(), kStoreWatch);
        due = due || storeWatch >= 0;
      }
      if (placesFd >= 0 && storeChanged()) due = true;
      // Without a watch of the store: its records by their times.
      if (!placesFolder.empty() && storeWatch < 0) {
        const RecordTimes times = recordTimes();
        if (times != placesTimes) due = true;
        placesTimes = times;
      }
      if (detail::readMounts()) mountsChanged();
      if (due) {
        due = false;
        readRecords();
      }
      pass();
      takeRemovals();
      bool looking = roundOpen;
      {
        std::lock_guard lock(readers->m);
        looking = looking || readers->changed || readersBusy();
      }
      if (!roundOpen) {
        std::lock_guard lock(pm);
        syncDone = std::max(syncDone, sync);
        pcv.notify_all();
      }
      pollfd fds[3] = {{waker->fd, POLLIN, 0}, {placesFd, POLLIN, 0}, {mounts, POLLPRI, 0}};
      bool pending = false;
      {
        std::lock_guard lock(removals->m);
        pending = !removals->waiting.empty();
      }
      // While places are read, a look at the helpers every so often.
      const int timeout = looking ? 50 : (!placesFolder.empty() && storeWatch < 0) || pending ? 1000 : -1;
      if (::poll(fds, 3, timeout) > 0 && (fds[0].revents & POLLIN)) {
        std::uint64_t n = 0;
        (void)!::read(waker->fd, &n, sizeof n);
      }
    }
    if (mounts >= 0) ::close(mounts);
    handBackRemovals();
  }

  void startPlaces() {
    removalWaker = detail::wakeOnRemovals([w = waker] { w->wake(); });
    for (std::size_t i = 0; i < kPlaceHelpers; ++i) {
      try {
        // Never joined: one may wait in a file server's call past the end.
        std::thread(helperRuns, readers, waker, i).detach();
      } catch (const std::system_error& e) {
        detail::logError(std::string("no thread could be started to read the recorded places: ") + e.what());
      }
    }
    placesThread = std::thread([this] { placesLoop(); });
    // The start serves once every place that answers is read.
    std::unique_lock lock(pm);
    pcv.wait(lock, [this] { return rounds > 0 || stopping; });
  }

  void stopPlaces() {
    detail::stopWakingOnRemovals(removalWaker);
    {
      std::lock_guard lock(pm);
      stopping = true;
    }
    {
      std::lock_guard lock(readers->m);
      readers->stopping = true;
    }
    readers->work.notify_all();
    waker->wake();
    if (placesThread.joinable()) placesThread.join();
    if (placesFd >= 0) ::close(placesFd);
  }

  // The tests' wait: until the thread has taken in every word given before.
  void awaitPlaces() {
    std::unique_lock lock(pm);
    const std::uint64_t want = ++syncWanted;
    waker->wake();
    pcv.wait(lock, [&] { return syncDone >= want || stopping; });
  }

  // A file judged public that lies on the file system of a place never
  // read: that place's identity read first, in its folder, and kept.
  bool isUnreadPlace(const struct stat& st, Calls& calls) {
    std::vector<Unread> toRead;
    {
      std::lock_guard lock(m);
      for (const Unread& u : unread)
        if (u.dev != 0 && u.dev == st.st_dev) toRead.push_back(u);
    }
    bool is = false;
    for (const Unread& u : toRead) {
      const std::vector<FileKey> keys = identityOf(u.path, u.file, true, calls);
      std::lock_guard lock(m);
      for (const FileKey& k : keys) {
        ownFiles.insert(k);
        is = is || k == FileKey{st.st_dev, st.st_ino};
      }
    }
    return is;
  }

  // The places above a served folder, which only the start's layouts and
  // the store's records change: a folder that is a store or holds a place
  // record closes it; one that holds a store beside it closes nothing.
  static bool aboveIsPrivate(const std::string& root, const std::vector<std::string>& closedNow) {
    for (const std::string& c : closedNow)
      if (isInside(root, c)) return true;
    for (std::string a(parentOf(root));; a = std::string(parentOf(a))) {
      FolderCalls calls;
      calls.in(a, true);
      if (isStore(a) || holdsPlaceRecord(a)) return true;
      if (a == "/") break;
    }
    return false;
  }

  // ---- what the kernel tells ----

  // Every folder judged is judged again; the watches of private folders
  // stay, to tell of their removal.
  void forgetFolders() {
    for (const auto& [w, of] : watches)
      if (!privateWatches.count(w)) ::inotify_rm_watch(fd, w);
    watches.clear();
    walked.clear();
    untold.store(0, std::memory_order_relaxed);
    ++generation;
  }

  int watchCount() const {
    std::size_t n = watches.size();
    for (const auto& [w, key] : privateWatches) n += watches.count(w) ? 0 : 1;
    return static_cast<int>(n);
  }

  bool relevant(const Watched& w, std::uint32_t mask, std::string_view name) const {
    if (mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) return true;
    if (w.registryOf) return name == "registry" || sys::isStoreCompanion(name);
    if (name == "registry" || sys::isStoreCompanion(name) || isPlaceRecord(name) || name == sys::kArchiveManifestMember)
      return true;
    const std::string at = joined(w.folder, name);
    return walked.count(at) || walking.count(at);
  }

  // Takes in what the kernel told since the last answer; the lock held.
  void drain() {
    if (fd < 0) return;
    for (;;) {
      fileCall();
      const ssize_t n = ::read(fd, events.data(), events.size());
      if (n <= 0) break;
      bool forget = false;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events.data() + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if (e->mask & IN_Q_OVERFLOW) {
          forget = true;
          continue;
        }
        const std::string_view name(e->name, e->len ? ::strnlen(e->name, e->len) : 0);
        // A private folder is free only once it is gone itself.
        if (const auto p = privateWatches.find(e->wd);
            p != privateWatches.end() && (e->mask & (IN_DELETE_SELF | IN_IGNORED))) {
          privateFolders.erase(p->second);
          privateWatches.erase(p);
        }
        const auto it = watches.find(e->wd);
        if (it == watches.end()) {
          // A watch a walk under way set and has not recorded yet: judged
          // as it will be; one whose folder is not known yet forgets all.
          if (walking.empty()) continue;
          if (settingWatches > 0 && !(e->mask & IN_IGNORED)) forget = true;
          for (auto [p, end] = pendingWatches.equal_range(e->wd); p != end; ++p)
            forget = forget || relevant(p->second, e->mask, name);
          continue;
        }
        for (const Watched& w : it->second) forget = forget || relevant(w, e->mask, name);
        if (e->mask & IN_IGNORED) watches.erase(it);
      }
      if (forget) forgetFolders();
    }
  }

  // ---- the judgement of folders, through their own descriptors ----

  // Whether the folder lies in one of the installation's places; the lock held.
  bool inClosedPlace(std::string_view folder) const {
    for (const std::string& c : closed)
      if (isInside(folder, c)) return true;
    return false;
  }
  // Whether the folder lies in the top "file" folder of a served folder (an
  // earlier site's uploads): closed where it lies, not by what it is.
  bool inTopFileFolder(std::string_view folder) const {
    for (const Root& r : roots)
      if (folder.size() > r.path.size() && isInside(folder, r.path)) {
        const auto parts = partsBelow(folder, r.path);
        if (!parts.empty() && iequals(parts.front(), "file")) return true;
      }
    return false;
  }
  bool closes(std::string_view folder) const { return inClosedPlace(folder) || inTopFileFolder(folder); }

  // One folder of a walk as it was judged, recorded once the walk is.
  struct Judged {
    std::string path;
    struct statx sx {};
    int dir = -1;  // kept where the way is asked again after the open
    bool isNew = false;  // first judged at this path: its watch and word recorded
    bool told = false;
    int watch = -1;
    bool isPrivate = false;
    std::vector<std::string> names;  // a private folder's without a birth time
  };
  struct NewWatch {
    int wd;
    std::string folder;
    bool registryOf;
  };

  // What a walk found.
  struct Walk {
    enum Kind { Public, Private, Missing, Link, Folder, Again } kind = Missing;
    int fd = -1;  // the file, opened from its folder's descriptor (with the body)
    struct stat st {};
    std::string file;  // where it lies
    bool told = true;  // every folder of its way told of by the kernel
    std::uint64_t since = 0;
    std::vector<Judged> way;
    std::vector<NewWatch> newWatches;
    std::vector<FileKey> freed;  // private folders judged afresh
    std::vector<std::string> marks;  // its folders in `walking`
    Walk() = default;
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
      close();
      for (Judged& j : way)
        if (j.dir >= 0) ::close(j.dir);
    }
    void close() {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  };

  // The walk's marks go, and watches it set that nobody recorded; the lock held.
  void unmark(Walk& w) {
    for (const std::string& p : w.marks)
      if (const auto it = walking.find(p); it != walking.end()) walking.erase(it);
    w.marks.clear();
    unpend(w);
    // One folder's watch is one descriptor: another walk's may be this one.
    for (const NewWatch& n : w.newWatches)
      if (!watches.count(n.wd) && !privateWatches.count(n.wd) && !pendingWatches.count(n.wd))
        ::inotify_rm_watch(fd, n.wd);
    w.newWatches.clear();
  }

  // The walk's watches are no longer under way; the lock held.
  void unpend(const Walk& w) {
    for (const NewWatch& n : w.newWatches)
      for (auto [p, end] = pendingWatches.equal_range(n.wd); p != end; ++p)
        if (p->second.folder == n.folder && p->second.registryOf == n.registryOf) {
          pendingWatches.erase(p);
          break;
        }
  }

  // Begins a walk along `top` and `parts`: its folders count for the
  // kernel's word from now; the lock held.
  void begin(Walk& w, const std::string& top, const std::vector<std::string_view>& parts) {
    w.since = generation;
    std::string p = top;
    w.marks.push_back(p);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      p = joined(p, parts[i]);
      w.marks.push_back(p);
    }
    for (const std::string& m : w.marks) walking.insert(m);
  }

  // Records what the walk judged, unless a word came meanwhile: then
  // nothing, and false. The lock held.
  bool record(Walk& w) {
    if (generation != w.since) {
      unmark(w);
      return false;
    }
    unpend(w);
    for (const NewWatch& n : w.newWatches) watches[n.wd].push_back({n.folder, n.registryOf});
    w.newWatches.clear();
    for (const FileKey& k : w.freed) {
      if (const auto it = privateFolders.find(k); it != privateFolders.end()) {
        if (it->second.watch >= 0) privateWatches.erase(it->second.watch);
        privateFolders.erase(it);
      }
    }
    for (Judged& j : w.way) {
      if (j.isNew) {
        const auto [it, made] = walked.emplace(j.path, WalkedFolder{j.told, j.watch});
        if (made && !j.told) untold.fetch_add(1, std::memory_order_relaxed);
      }
      if (j.isPrivate) keepPrivate(j);
    }
    unmark(w);
    return true;
  }

  void keepPrivate(Judged& j) {
    const FileKey key{makedev(j.sx.stx_dev_major, j.sx.stx_dev_minor), j.sx.stx_ino};
    PrivateFolder& p = privateFolders[key];
    p.born = (j.sx.stx_mask & STATX_BTIME) != 0 && !gNoBirth.load(std::memory_order_relaxed);
    p.birth = j.sx.stx_btime;
    p.path = j.path;
    p.names = std::move(j.names);
    if (j.watch >= 0) {
      p.watch = j.watch;
      privateWatches[j.watch] = key;
    }
  }

  // The first names a folder holds.
  static std::vector<std::string> namesOf(int dir) {
    std::vector<std::string> out;
    fileCall();
    const int fdir = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdir < 0) return out;
    DIR* d = ::fdopendir(fdir);
    if (!d) {
      ::close(fdir);
      return out;
    }
    while (out.size() < kNamesKept) {
      const dirent* e = ::readdir(d);
      if (!e) break;
      const std::string_view n = e->d_name;
      if (n != "." && n != "..") out.emplace_back(n);
    }
    ::closedir(d);
    return out;
  }

  // Whether a private folder kept without a birth time, met again at
  // `path` as the folder open at `dir`, is another: it holds none of the
  // names it held, and met elsewhere, its judged path is gone or holds
  // another number.
  static bool isAnother(int dir, const std::string& path, const PrivateFolder& p, const FileKey& key) {
    for (const std::string& n : p.names) {
      struct stat s {};
      fileCall();
      if (::fstatat(dir, n.c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return false;
    }
    if (path == p.path) return true;
    // Asked of the file server: the kernel keeps what one said of a path a while.
    struct statx s {};
    fileCall();
    if (::statx(AT_FDCWD, p.path.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, STATX_INO, &s) != 0)
      return errno == ENOENT || errno == ENOTDIR;
    return makedev(s.stx_dev_major, s.stx_dev_minor) != key.dev || s.stx_ino != key.ino;
  }

  // Whether the folder open at `dir`, reached by `path`, closes what lies
  // in it: by its path, its identity, or what it holds (a store, a store
  // held as its "registry", a place record, an unpacked archive's
  // manifest). Made with the lock let go; what it judged goes into the
  // walk, to be recorded with it.
  bool folderIsPrivate(int dir, const std::string& path, Walk& out) {
    Judged j;
    j.path = path;
    WalkedFolder known;
    bool isKnown = false;
    std::optional<PrivateFolder> kept;
    bool topFile = false, inClosed = false;
    {
      std::lock_guard lock(m);
      if (const auto w = walked.find(path); w != walked.end()) {
        known = w->second;
        isKnown = true;
      }
      topFile = inTopFileFolder(path);
      inClosed = inClosedPlace(path);
    }
    // Where changes are not told, the file server is asked, not the kernel's cache.
    const int sync = isKnown && known.told ? 0 : AT_STATX_FORCE_SYNC;
    fileCall();
    if (::statx(dir, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | sync, STATX_BASIC_STATS | STATX_BTIME, &j.sx) != 0)
      return true;
    if (gNoBirth.load(std::memory_order_relaxed)) j.sx.stx_mask &= ~STATX_BTIME;
    const FileKey key{makedev(j.sx.stx_dev_major, j.sx.stx_dev_minor), j.sx.stx_ino};
    {
      std::lock_guard lock(m);
      if (const auto it = privateFolders.find(key); it != privateFolders.end()) kept = it->second;
    }
    if (kept) {
      const bool reborn = kept->born ? (j.sx.stx_mask & STATX_BTIME) &&
                                           (kept->birth.tv_sec != j.sx.stx_btime.tv_sec ||
                                            kept->birth.tv_nsec != j.sx.stx_btime.tv_nsec)
                                     : !(j.sx.stx_mask & STATX_BTIME) && isAnother(dir, path, *kept, key);
      if (!reborn) return true;
      // Another folder of the number: judged afresh.
      out.freed.push_back(key);
    }
    // The watch first, so that a change while it is judged is told.
    if (isKnown) {
      j.told = known.told;
      j.watch = known.watch;
    } else {
      j.isNew = true;
      j.watch = watch("/proc/self/fd/" + std::to_string(dir), path, false, out);
      j.told = j.watch >= 0 && detail::changesAreTold(path);
    }
    if (!j.told) out.told = false;
    const auto privateNow = [&] {
      j.isPrivate = true;
      if (!(j.sx.stx_mask & STATX_BTIME)) j.names = namesOf(dir);
      // Where descriptors may follow the path, what it held may have been
      // another folder's, swapped there meanwhile: kept only when the
      // folder is still the one judged.
      if (!j.told && !stillAsJudged(dir, j.sx)) return true;
      out.way.push_back(std::move(j));
      return true;
    };
    const auto publicNow = [&] {
      // What it held was asked of the folder at the path: of this one only
      // while it is still the one judged.
      if (!j.told && !stillAsJudged(dir, j.sx)) return true;
      out.way.push_back(std::move(j));
      return false;
    };
    if (topFile) return true;
    if (inClosed) return privateNow();
    struct stat st {};
    st.st_dev = key.dev;
    st.st_ino = key.ino;
    st.st_mode = j.sx.stx_mode;
    st.st_mtim = {j.sx.stx_mtime.tv_sec, static_cast<long>(j.sx.stx_mtime.tv_nsec)};
    st.st_ctim = {j.sx.stx_ctime.tv_sec, static_cast<long>(j.sx.stx_ctime.tv_nsec)};
    constexpr std::uint32_t kRegistry = 1, kRecord = 2, kManifest = 4;
    // A told folder's descriptor is the folder judged, and its watch tells
    // what comes after: a listing of a busy folder (another time each
    // reading) is its names. Else a reading must be of the status judged.
    bool unsettled = false;
    std::optional<std::uint32_t> holds =
        detail::heldEntries(dir, st, path, {"registry", sys::kPlaceOwnerName, sys::kArchiveManifestMember},
                            j.told ? nullptr : &unsettled);
    // What it holds is not known of the folder judged: nothing answered, nothing kept.
    if (unsettled) return true;
    if (!holds) {
      // A folder this process may not list: each name asked.
      const auto there = [dir](std::string_view name) {
        struct stat s {};
        fileCall();
        return ::fstatat(dir, std::string(name).c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0;
      };
      holds = (there("registry") ? kRegistry : 0) | (there(sys::kPlaceOwnerName) ? kRecord : 0) |
              (there(sys::kArchiveManifestMember) ? kManifest : 0);
    }
    if (*holds & (kRecord | kManifest)) return privateNow();
    if (*holds & kRegistry) {
      struct stat r {};
      fileCall();
      if (::fstatat(dir, "registry", &r, AT_SYMLINK_NOFOLLOW) != 0) return publicNow();
      if (S_ISLNK(r.st_mode)) {
        // A link's far end changes untold.
        out.told = false;
        fileCall();
        if (::fstatat(dir, "registry", &r, 0) != 0) return publicNow();
        if (S_ISREG(r.st_mode)) return holdsStore(dir, true) ? privateNow() : publicNow();
        fileCall();
        if (S_ISDIR(r.st_mode) && ::fstatat(dir, "registry/registry", &r, 0) == 0 && S_ISREG(r.st_mode) &&
            holdsStore(dir, true, "registry"))
          return privateNow();
        return publicNow();
      }
      if (S_ISREG(r.st_mode)) return holdsStore(dir) ? privateNow() : publicNow();
      if (S_ISDIR(r.st_mode)) {
        // Told when its own file comes.
        if (j.told && watch(joined(path, "registry"), path, true, out, IN_DONT_FOLLOW) < 0) out.told = false;
        fileCall();
        if (::fstatat(dir, "registry/registry", &r, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(r.st_mode) &&
            holdsStore(dir, false, "registry"))
          return privateNow();
      }
    }
    return publicNow();
  }

  // A watch set for the walk, recorded with it.
  int watch(const std::string& target, const std::string& folder, bool registryOf, Walk& out,
            std::uint32_t extra = 0) {
    if (fd < 0) return -1;
    {
      std::lock_guard lock(m);
      if (const int bound = gWatchBound.load(std::memory_order_relaxed);
          bound >= 0 && watchCount() + static_cast<int>(out.newWatches.size()) >= bound)
        return -1;
      ++settingWatches;
    }
    fileCall();
    const int w = ::inotify_add_watch(fd, target.c_str(), kFolderWatch | extra);
    std::lock_guard lock(m);
    --settingWatches;
    if (w >= 0) {
      out.newWatches.push_back({w, folder, registryOf});
      pendingWatches.emplace(w, Watched{folder, registryOf});
    }
    return w;
  }

  // Whether the folder open at `dir`, the walk's last, lies on a FUSE file
  // system, which names its files by path: judged once a device.
  bool namesByPath(int dir, const Walk& w) {
    if (w.way.empty()) return false;
    const dev_t dev = makedev(w.way.back().sx.stx_dev_major, w.way.back().sx.stx_dev_minor);
    {
      std::lock_guard lock(m);
      if (const auto it = fuseDevices.find(dev); it != fuseDevices.end()) return it->second;
    }
    struct statfs fsInfo {};
    fileCall();
    const bool fuse = ::fstatfs(dir, &fsInfo) == 0 && static_cast<unsigned long>(fsInfo.f_type) == 0x65735546;
    std::lock_guard lock(m);
    fuseDevices.emplace(dev, fuse);
    return fuse;
  }

  // Whether every folder of the way is still the folder judged, asked of
  // the file server after the open.
  static bool wayHolds(const Walk& w) {
    for (const Judged& j : w.way)
      if (j.dir >= 0 && !stillAsJudged(j.dir, j.sx)) return false;
    return true;
  }

  // Whether the folder open at `dir` is still of the status judged, asked
  // of the file server.
  static bool stillAsJudged(int dir, const struct statx& judged) {
    struct statx now {};
    fileCall();
    if (::statx(dir, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &now) != 0)
      return false;
    // Its time and links too: a file server may give two folders at one
    // path one number, and a coarse clock one change time.
    return now.stx_dev_major == judged.stx_dev_major && now.stx_dev_minor == judged.stx_dev_minor &&
           now.stx_ino == judged.stx_ino && now.stx_ctime.tv_sec == judged.stx_ctime.tv_sec &&
           now.stx_ctime.tv_nsec == judged.stx_ctime.tv_nsec && now.stx_mtime.tv_sec == judged.stx_mtime.tv_sec &&
           now.stx_mtime.tv_nsec == judged.stx_mtime.tv_nsec && now.stx_nlink == judged.stx_nlink;
  }

  // The folders from `top` (a real path: a served folder, or "/") down
  // along `parts`, each opened without following a link from the one above
  // and judged through its descriptor, then the file opened from the last
  // of them. Made with the lock let go: `w` was begun under it.
  void walk(Walk& out, Calls& calls, const std::string& top, const std::vector<std::string_view>& parts,
            bool withBody) {
    if (parts.empty()) return;
    const bool slow = untold.load(std::memory_order_relaxed) > 0 || !isTold(top);
    calls.in(top, slow);
    int dir = openNoLinks(AT_FDCWD, top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
      if (errno == ELOOP) out.kind = Walk::Link;
      return;
    }
    opened();
    // Each folder's descriptor stays with its judgement (where changes are
    // not told, each is asked again after the open).
    const auto keep = [&](int d) {
      if (!out.way.empty() && out.way.back().dir < 0) out.way.back().dir = d;
      else ::close(d);
    };
    std::string path = top;
    const bool topPrivate = folderIsPrivate(dir, path, out);
    keep(dir);
    if (topPrivate) {
      out.kind = Walk::Private;
      return;
    }
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      judged(path);
      const std::string part(parts[i]);
      // A mount point's open waits on its own file server.
      calls.in(folderOfCallOn(joined(path, part)), !out.told || detail::isMountPoint(joined(path, part)));
      fileCall();
      const int next = sys::openFolderStep(dir, part.c_str());
      if (next < 0) {
        // A link is opened as itself, and is no folder.
        if (errno == ELOOP) out.kind = Walk::Link;
        return;
      }
      dir = next;
      path = joined(path, parts[i]);
      calls.in(path, !out.told || !isTold(path));
      const bool isPrivate = folderIsPrivate(dir, path, out);
      keep(dir);
      if (isPrivate) {
        out.kind = Walk::Private;
        return;
      }
    }
    judged(path);
    const std::string name(parts.back());
    if (const std::string at = joined(path, name); detail::isMountPoint(at)) calls.in(at, true);
    fileCall();
    if (withBody) {
      constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
      // Where changes go untold the kernel may keep one file's pages for a
      // name another file has now (a FUSE file server names its files by
      // path): read past them, from the file this open reached.
      const bool direct = !out.told && namesByPath(dir, out);
      out.fd = direct ? ::openat(dir, name.c_str(), kFlags | O_DIRECT) : -1;
      // Opened again without it only where the file system refuses it: a
      // name not there, or a link, is so either way.
      if (out.fd < 0 && (!direct || errno == EINVAL)) {
        fileCall();
        out.fd = ::openat(dir, name.c_str(), kFlags);
      }
      if (out.fd < 0) {
        if (errno == ELOOP) out.kind = Walk::Link;
        return;
      }
      fileCall();
      if (::fstat(out.fd, &out.st) != 0) {
        out.close();
        return;
      }
    } else if (::fstatat(dir, name.c_str(), &out.st, AT_SYMLINK_NOFOLLOW) != 0) {
      return;
    }
    if (!out.told && !wayHolds(out)) {
      out.close();
      out.kind = Walk::Again;
      return;
    }
    if (S_ISLNK(out.st.st_mode)) {
      out.kind = Walk::Link;
    } else if (!S_ISREG(out.st.st_mode)) {
      if (S_ISDIR(out.st.st_mode)) out.kind = Walk::Folder;
      out.close();
    } else {
      out.file = joined(path, name);
      out.kind = Walk::Public;
    }
  }

  bool mayLieOnAServer(std::string_view path) {
    if (!anySlowPlaces.load(std::memory_order_relaxed)) return false;
    std::lock_guard lock(m);
    for (const std::string& p : slowPlaces)
      if (isInside(path, p)) return true;
    return false;
  }

  bool isTold(const std::string& folder) {
    std::lock_guard lock(m);
    const auto it = walked.find(folder);
    return it != walked.end() && it->second.told;
  }

  // ---- the judgement of a file ----

  enum class Outcome { Found, Refused, Missing, Folder, Again, NotAnswering, Source };
  struct Answer {
    Outcome outcome = Outcome::Missing;
    Found found;
  };

  static Answer refused() { return {Outcome::Refused, {}}; }
  static Answer again() { return {Outcome::Again, {}}; }
  // `folder`: where the file really lies; `told`: every folder of its way
  // told of by the kernel.
  static Answer answered(const std::string& path, int fd, const struct stat& st, std::string folder, bool told) {
    Answer a{Outcome::Found, {}};
    a.found.found_ = true;
    a.found.fd_ = fd;
    a.found.st_ = st;
    a.found.path_ = path;
    a.found.folder_ = std::move(folder);
    a.found.told_ = told;
    return a;
  }
  // Server-side source by the name of the file opened, which lies at `real`.
  static Answer source(std::string real) {
    Answer a{Outcome::Source, {}};
    a.found.source_ = true;
    a.found.path_ = std::move(real);
    return a;
  }

  // What was judged of the file at the road as it is now; the lock held.
  const FileSeen* seenAt(std::string_view road, const struct stat& st) {
    const auto it = seen.find(road);
    if (it == seen.end()) return nullptr;
    const FileSeen& s = it->second.seen;
    if (s.key != FileKey{st.st_dev, st.st_ino} || !sameContent(s, st)) return nullptr;
    seenOrder.splice(seenOrder.begin(), seenOrder, it->second.at);
    return &s;
  }

  void keepSeen(const std::string& road, const FileSeen& s) {
    auto it = seen.find(road);
    if (it != seen.end()) {
      it->second.seen = s;
      seenOrder.splice(seenOrder.begin(), seenOrder, it->second.at);
      return;
    }
    const std::size_t bound = gKeptBound.load(std::memory_order_relaxed);
    while (seen.size() >= (bound ? bound : kMostKept) && !seenOrder.empty()) {
      seen.erase(seen.find(*seenOrder.back()));
      seenOrder.pop_back();
    }
    it = seen.emplace(road, Kept{s, {}}).first;
    seenOrder.push_front(&it->first);
    it->second.at = seenOrder.begin();
  }

  // A file a walk judged public by its folders: answered unless it is one
  // of the installation's own files or its content is the tool's archive
  // (judged once for each content it has), and what was judged recorded.
  // Made with the lock let go, but for the record; what is not answered is
  // closed with the walk, once the lock is let go (a file server's close
  // may wait).
  Answer settle(const std::string& road, Walk& w, const std::string& openAt, Calls& calls) {
    std::optional<bool> archive;
    {
      std::lock_guard lock(m);
      if (const FileSeen* s = seenAt(road, w.st)) archive = s->archive;
    }
    if (!archive) {
      calls.in(folderOfCallOn(w.file), !w.told);
      int fd = w.fd;
      bool same = true;
      if (fd < 0) {
        fileCall();
        fd = ::open(openAt.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat now {};
        same = fd >= 0 && ::fstat(fd, &now) == 0 && now.st_dev == w.st.st_dev && now.st_ino == w.st.st_ino;
      }
      // Unread, or another file there now: not answered.
      archive = !same || isToolArchive(fd);
      if (fd >= 0 && fd != w.fd) ::close(fd);
      if (!same) {
        std::lock_guard lock(m);
        unmark(w);
        return refused();
      }
    }
    if (anyUnread.load(std::memory_order_relaxed) && isUnreadPlace(w.st, calls)) {
      std::lock_guard lock(m);
      unmark(w);
      return refused();
    }
    std::lock_guard lock(m);
    // A judgement made now: what the kernel told meanwhile counts before it goes.
    if (w.told) drain();
    if (!record(w)) return again();
    const FileKey key{w.st.st_dev, w.st.st_ino};
    if (isPlaceRecord(nameOf(w.file)) || closedFiles.count(w.file) || ownFiles.count(key)) return refused();
    FileSeen seenNow{key, w.st.st_size, w.st.st_mtim, w.st.st_ctim, *archive, w.told && !*archive ? generation : 0};
    seenNow.source = isServerSideSource(nameOf(w.file));
    if (seenNow.source) seenNow.real = w.file;
    keepSeen(road, seenNow);
    if (*archive) return refused();
    if (seenNow.source) return source(w.file);
    const int fd = std::exchange(w.fd, -1);
    return answered(road, fd, w.st, std::string(parentOf(w.file)), w.told);
  }

  // What a walk that ended otherwise than public answers; its record made.
  Answer ended(Walk& w, Outcome otherwise) {
    std::lock_guard lock(m);
    if (!record(w)) return again();
    return {otherwise, {}};
  }

  // The file at `path` below root `i`, asked by that spelling: opened
  // without following a link, then judged. Answered at once when it was
  // judged public on this road in the present generation; else the walk.
  Answer attempt(std::size_t i, const std::string& path, bool withBody) {
    if (notAnswering(path)) return {Outcome::NotAnswering, {}};
    Calls calls;
    // Below a mount, or in a served folder whose changes go untold, no kept
    // judgement answers: walked at once, its file opened once.
    const bool walkNow = mayLieOnAServer(path) || (untold.load(std::memory_order_relaxed) > 0 && [&] {
      std::lock_guard lock(m);
      const auto it = walked.find(parentOf(path));
      return it != walked.end() && !it->second.told;
    }());
    int fd = -1;
    struct stat st {};
    if (!walkNow) {
      // Where some folder goes untold this one may lie on a file server's file system.
      if (untold.load(std::memory_order_relaxed) > 0) calls.in(folderOfCallOn(path), true);
      if (withBody) {
        fd = openNoLinks(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
          const int err = errno;
          if (err == ELOOP) return throughLink(i, path, withBody, calls);
          // A folder this process may not list still gives its default.htm.
          if (err == EACCES && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {Outcome::Folder, {}};
          return err == ENOENT || err == ENOTDIR ? Answer{} : refused();
        }
        fileCall();
        if (::fstat(fd, &st) != 0) st.st_mode = 0;
      } else {
        fileCall();
        if (::lstat(path.c_str(), &st) != 0) return {};
        if (S_ISLNK(st.st_mode)) return throughLink(i, path, withBody, calls, path);
      }
      if (!S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        return {S_ISDIR(st.st_mode) ? Outcome::Folder : Outcome::Missing, {}};
      }
      opened();
    }
    HeldFile held(fd);
    Walk w;
    {
      std::unique_lock lock(m);
      const std::uint64_t before = generation;
      drain();
      // Something on its way may have changed since it was opened.
      if (generation != before && !walkNow) return again();
      if (!walkNow) {
        if (isPlaceRecord(nameOf(path)) || closedFiles.count(path)) return refused();
        if (const FileSeen* s = seenAt(path, st)) {
          if (s->archive) return refused();
          if (s->source) return source(s->real);
          if (s->publicIn == generation) {
            lock.unlock();
            return answered(path, held.release(), st, std::string(parentOf(path)), true);
          }
        }
      }
      if (roots[i].abovePrivate) return refused();
      begin(w, roots[i].path, partsBelow(path, roots[i].path));
    }
    held.close();
    walk(w, calls, roots[i].path, partsBelow(path, roots[i].path), withBody);
    switch (w.kind) {
      case Walk::Public:
        return settle(path, w, path, calls);
      case Walk::Private:
        return ended(w, Outcome::Refused);
      case Walk::Link: {
        {
          // The folders before the link were judged as any walk's are: kept
          // (their watches and words), so that the next answer by this road
          // judges no folder anew.
          std::lock_guard lock(m);
          (void)record(w);
        }
        return throughLink(i, path, withBody, calls);
      }
      case Walk::Folder:
        return ended(w, Outcome::Folder);
      case Walk::Again: {
        std::lock_guard lock(m);
        unmark(w);
        return again();
      }
      case Walk::Missing:
        break;
    }
    return ended(w, Outcome::Missing);
  }

  // The link on the road to `path` below root `i`: the first part, from the
  // served folder down, that is a link (each asked without following one).
  std::string linkOn(std::size_t i, const std::string& path, Calls& calls) {
    const std::string& top = roots[i].path;
    std::string p = top;
    for (const std::string_view part : partsBelow(path, top)) {
      p = joined(p, part);
      calls.in(folderOfCallOn(p), untold.load(std::memory_order_relaxed) > 0 || mayLieOnAServer(p));
      struct stat st {};
      fileCall();
      if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return p;
    }
    return path;
  }

  // A link on the way: what it leads to, judged where it really lies. Its
  // open is counted in the link itself (`link` when known), the target's
  // folders each in turn.
  Answer throughLink(std::size_t i, const std::string& path, bool withBody, Calls& calls, std::string link = {}) {
    if (link.empty()) link = linkOn(i, path, calls);
    // Where it leads is not known before it is opened.
    calls.in(link, true);
    calls.through(link);
    fileCall();
    const int fd = ::open(path.c_str(), (withBody ? O_RDONLY | O_NONBLOCK | O_NOCTTY : O_PATH) | O_CLOEXEC);
    if (fd < 0) return {};
    HeldFile held{fd};
    struct stat st {};
    fileCall();
    if (::fstat(fd, &st) != 0) return {};
    if (S_ISDIR(st.st_mode)) return {Outcome::Folder, {}};
    if (!S_ISREG(st.st_mode)) return {};
    opened();
    // A file of several links is judged at each road it is reached by.
    const std::string real = st.st_nlink > 1 ? realOfOpen(fd) : std::string();
    {
      std::unique_lock lock(m);
      const std::uint64_t before = generation;
      drain();
      if (generation != before) return again();
      if (const auto it = seen.find(path); it != seen.end() && st.st_nlink > 1 && it->second.seen.real != real) {
        // Reached at another road than judged.
      } else if (const FileSeen* s = seenAt(path, st)) {
        if (s->archive) return refused();
        if (s->source) return source(s->real);
        if (s->publicIn == generation) {
          const std::string folder(parentOf(s->real.empty() ? path : s->real));
          if (!withBody) return answered(path, -1, st, folder, true);
          held.fd = -1;
          return answered(path, fd, st, folder, true);
        }
      }
    }
    const std::string realNow = real.empty() ? realOfOpen(fd) : real;
    Walk w;
    std::string top = "/";
    {
      std::lock_guard lock(m);
      if (realNow.empty() || realNow.front() != '/' || isPlaceRecord(nameOf(realNow)) || closedFiles.count(realNow) ||
          closes(realNow))
        return refused();
      for (const Root& r : roots)
        if (realNow.size() > r.path.size() && isInside(realNow, r.path)) {
          if (r.abovePrivate) return refused();
          top = r.path;
          break;
        }
      begin(w, top, partsBelow(realNow, top == "/" ? std::string_view() : std::string_view(top)));
    }
    walk(w, calls, top, partsBelow(realNow, top == "/" ? std::string_view() : std::string_view(top)), withBody);
    if (w.kind == Walk::Private) return ended(w, Outcome::Refused);
    if (w.kind == Walk::Folder) return ended(w, Outcome::Folder);
    if (w.kind != Walk::Public || w.st.st_dev != st.st_dev || w.st.st_ino != st.st_ino) {
      // Not there, or it lies elsewhere now.
      std::lock_guard lock(m);
      unmark(w);
      return again();
    }
    Answer a = settle(path, w, realNow, calls);
    if (a.outcome == Outcome::Found && st.st_nlink > 1) {
      std::lock_guard lock(m);
      if (const auto it = seen.find(path); it != seen.end()) it->second.seen.real = realNow;
    }
    return a;
  }

  // Up to a few tries when changes keep coming between the open and the
  // judgement; then nothing.
  Answer answer(std::size_t i, const std::string& path, bool withBody) {
    for (int tries = 0; tries < 4; ++tries) {
      Answer a = attempt(i, path, withBody);
      if (a.outcome != Outcome::Again) return a;
    }
    return refused();
  }
};

PublicFiles::Found::Found(Found&& o) noexcept { *this = std::move(o); }

PublicFiles::Found& PublicFiles::Found::operator=(Found&& o) noexcept {
  if (this != &o) {
    closeFile();
    found_ = std::exchange(o.found_, false);
    notAnswering_ = std::exchange(o.notAnswering_, false);
    source_ = std::exchange(o.source_, false);
    wantsSlash_ = std::exchange(o.wantsSlash_, false);
    told_ = std::exchange(o.told_, true);
    fd_ = std::exchange(o.fd_, -1);
    st_ = o.st_;
    path_ = std::move(o.path_);
    folder_ = std::move(o.folder_);
  }
  return *this;
}

PublicFiles::Found::~Found() { closeFile(); }

void PublicFiles::Found::closeFile() {
  if (fd_ < 0) return;
  // A file server's close is a call that may wait (FUSE's flush): counted
  // where the file lies when its changes are not told, under the caller's
  // word (find's, for one it does not answer).
  FolderCalls calls;
  if (!told_) calls.in(folder_, true);
  ::close(std::exchange(fd_, -1));
}

int PublicFiles::Found::release() { return std::exchange(fd_, -1); }

PublicFiles::PublicFiles(std::vector<fs::path> roots, fs::path uploads, std::vector<fs::path> privateFolders,
                         std::function<PrivatePlaces()> places, fs::path placesFolder)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  for (const fs::path& root : roots)
    if (!root.empty()) m.roots.push_back({realPath(root).string()});
  if (!uploads.empty()) {
    // As given: where it really lies is read as a place's is, since its file
    // server may not answer at the start.
    m.uploadsPath = Impl::absoluteOf(uploads);
    m.fixedClosed.push_back(m.uploadsPath);
  }
  for (const fs::path& folder : privateFolders)
    if (!folder.empty()) m.fixedClosed.push_back(realPath(folder).string());
  m.places = std::move(places);
  if (!placesFolder.empty()) m.placesFolder = realPath(placesFolder).string();
  m.startPlaces();
}

PublicFiles::~PublicFiles() { impl_->stopPlaces(); }

void PublicFiles::awaitPlaces() { impl_->awaitPlaces(); }

PublicFiles::Found PublicFiles::find(std::string_view decodedPath, bool withBody,
                                     const std::function<void()>& mayWait) {
  // The tests' moment between the judgement and what the caller does with it.
  struct Returns {
    ~Returns() { gFound.run(); }
  } returns;
  Impl& m = *impl_;
  const MayWait told(mayWait);
  const auto parts = detail::servedParts(decodedPath);
  if (!parts) return {};
  // "/main.css/" names no file; "/images" is the folder's, asked without its "/".
  const bool slashed = !decodedPath.empty() && decodedPath.back() == '/';
  // A letter-case lookup is a call like any other, counted where it lists.
  const auto caseless = [&](const std::string& root, const std::vector<std::string_view>& p) {
    const bool slow = m.untold.load(std::memory_order_relaxed) > 0 || m.mayLieOnAServer(root);
    return detail::matchCaseless(fs::path(root), p, slow).string();
  };
  const auto busy = [] {
    Impl::Answer a{Impl::Outcome::NotAnswering, {}};
    return a;
  };
  // The folder's default page: spelled so, else in another letter case.
  const auto defaultPage = [&](std::size_t i, const std::string& folder) {
    Impl::Answer a = m.answer(i, joined(folder, "default.htm"), withBody);
    if (a.outcome == Impl::Outcome::Missing) {
      const std::string spelled = caseless(folder, {"default.htm"});
      if (spelled != joined(folder, "default.htm")) a = m.answer(i, spelled, withBody);
      else if (Impl::notAnswering(spelled)) a = busy();
    }
    return a;
  };
  for (std::size_t i = 0; i < m.roots.size(); ++i) {
    const std::string& root = m.roots[i].path;
    std::string exact;
    exact.reserve(root.size() + decodedPath.size());
    exact = root;
    for (const auto part : *parts) {
      if (exact.back() != '/') exact += '/';
      exact += part;
    }
    Impl::Answer a = m.answer(i, exact, withBody);
    bool folder = false;
    if (a.outcome == Impl::Outcome::Missing) {
      // Another letter case.
      const std::string found = caseless(root, *parts);
      if (found == exact && !Impl::notAnswering(exact)) continue;
      a = found == exact ? busy() : m.answer(i, found, withBody);
      if (a.outcome == Impl::Outcome::Folder) {
        folder = true;
        a = defaultPage(i, found);
      }
    } else if (a.outcome == Impl::Outcome::Folder) {
      folder = true;
      a = defaultPage(i, exact);
    }
    if (a.outcome == Impl::Outcome::Source) return std::move(a.found);
    if (a.outcome == Impl::Outcome::Found) {
      // A file is answered at its own address only.
      if (slashed && !folder) return {};
      a.found.wantsSlash_ = folder && !slashed;
      return std::move(a.found);
    }
    if (a.outcome == Impl::Outcome::Refused) return {};
    if (a.outcome == Impl::Outcome::NotAnswering) {
      Found busy;
      busy.notAnswering_ = true;
      return busy;
    }
  }
  return {};
}

}  // namespace lumora::http
