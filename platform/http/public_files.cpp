// The static branch's judge of what is public: the file opened, judged
// where it really lies, and kept by its identity.
#include "platform/http/public_files.h"

#include "platform/http/archive_forms.h"
#include "platform/http/folder_listing.h"
#include "platform/http/http_util.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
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

// The tests' hook between the open and the judgement, run once.
std::atomic<bool> gHookArmed{false};
std::mutex gHookMutex;
std::function<void()> gHook;

// The tests' bound on the watches one judge holds (the kernel's limit); -1: none.
std::atomic<int> gWatchBound{-1};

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
void afterNextOpen(std::function<void()> hook) {
  std::lock_guard lock(gHookMutex);
  gHook = std::move(hook);
  gHookArmed.store(static_cast<bool>(gHook));
}
void boundWatches(int most) { gWatchBound.store(most); }
}  // namespace detail

namespace {

using detail::fileCall;
using sys::realPath;

void opened() {
  if (!gHookArmed.load(std::memory_order_relaxed)) return;
  std::function<void()> hook;
  {
    std::lock_guard lock(gHookMutex);
    hook = std::exchange(gHook, {});
    gHookArmed.store(false);
  }
  if (hook) hook();
}

bool isInside(std::string_view p, std::string_view folder) {
  if (!p.starts_with(folder)) return false;
  return p.size() == folder.size() || folder == "/" || p[folder.size()] == '/';
}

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
  off_t size;
  timespec mtime, ctime;
  bool archive;
  // The judgement's generation when every folder of its way is followed by
  // the kernel's word and it was judged public; 0 otherwise.
  std::uint64_t publicIn = 0;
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
};

}  // namespace

struct PublicFiles::Impl {
  std::vector<Root> roots;
  std::vector<std::string> fixedClosed;  // the upload folder and the private folders given
  std::function<PrivatePlaces()> places;
  std::string placesFolder;

  std::mutex m;
  std::vector<std::string> closed;  // the folders no file of is answered
  std::unordered_set<std::string> closedFiles;
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  int storeWatch = -1;
  bool placesStale = true;
  // Without a watch of the store: its records as last read.
  bool placesByTime = false;
  using RecordTimes = std::array<std::tuple<ino_t, time_t, long>, 2>;
  RecordTimes placesTimes{};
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
  // How many of them go untold: while none does, an answer looks no path up first.
  std::atomic<std::size_t> untold{0};
  struct Watched {
    std::string folder;
    bool registryOf = false;  // the "registry" folder it holds
  };
  std::unordered_map<int, std::vector<Watched>> watches;
  // Private folders by identity, and the watches that tell of their removal.
  std::map<FileKey, PrivateFolder> privateFolders;
  std::unordered_map<int, FileKey> privateWatches;
  std::unordered_map<FileKey, FileSeen, FileKeyHash> seen;
  alignas(inotify_event) std::array<char, 16 * 1024> events{};

  ~Impl() {
    if (fd >= 0) ::close(fd);
  }

  // ---- the store's records ----

  RecordTimes recordTimes() {
    RecordTimes out{};
    struct stat st {};
    if (statOf(joined(placesFolder, "registry"), st)) out[0] = {st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    if (statOf(joined(placesFolder, sys::ArchiveRecord::kFileName), st))
      out[1] = {st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    return out;
  }

  void readPlaces() {
    placesStale = false;
    if (!placesFolder.empty() && storeWatch < 0 && fd >= 0) {
      fileCall();
      storeWatch = ::inotify_add_watch(fd, placesFolder.c_str(), kStoreWatch);
    }
    placesByTime = !placesFolder.empty() && storeWatch < 0;
    if (placesByTime) placesTimes = recordTimes();
    std::vector<std::string> folders = fixedClosed;
    std::unordered_set<std::string> files;
    try {
      if (places) {
        const PrivatePlaces read = places();
        for (const fs::path& f : read.folders)
          if (!f.empty()) folders.push_back(realPath(f).string());
        for (const fs::path& f : read.files)
          if (!f.empty()) files.insert(realPath(f).string());
      }
      closed = std::move(folders);
      closedFiles = std::move(files);
    } catch (const std::exception& e) {
      // What was read before stays closed.
      detail::logError(std::string("the store's records of private places could not be read: ") + e.what());
      if (closed.empty()) closed = fixedClosed;
    }
    for (Root& r : roots) r.abovePrivate = aboveIsPrivate(r.path);
    forgetFolders();
  }

  // The places above a served folder, which only the start's layouts and
  // the store's records change: a folder that is a store or holds a place
  // record closes it; one that holds a store beside it closes nothing.
  bool aboveIsPrivate(const std::string& root) const {
    for (const std::string& c : closed)
      if (isInside(root, c)) return true;
    for (std::string a(parentOf(root));; a = std::string(parentOf(a))) {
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

  int watch(const std::string& target, const std::string& folder, bool registryOf, std::uint32_t extra = 0) {
    if (fd < 0) return -1;
    const int bound = gWatchBound.load(std::memory_order_relaxed);
    if (bound >= 0 && watchCount() >= bound) return -1;
    fileCall();
    const int w = ::inotify_add_watch(fd, target.c_str(), kFolderWatch | extra);
    if (w >= 0) watches[w].push_back({folder, registryOf});
    return w;
  }

  bool relevant(const Watched& w, std::uint32_t mask, std::string_view name) const {
    if (mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) return true;
    if (w.registryOf) return name == "registry" || sys::isStoreCompanion(name);
    return name == "registry" || sys::isStoreCompanion(name) || isPlaceRecord(name) || name == sys::kArchiveManifestMember ||
           walked.count(joined(w.folder, name));
  }

  // Takes in what the kernel told since the last answer.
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
          placesStale = true;
          continue;
        }
        const std::string_view name(e->name, e->len ? ::strnlen(e->name, e->len) : 0);
        if (e->wd == storeWatch) {
          if (e->mask & IN_IGNORED) storeWatch = -1;
          if ((e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) || name == "registry" ||
              name == sys::ArchiveRecord::kFileName)
            placesStale = true;
          continue;
        }
        // A private folder is free only once it is gone itself.
        if (const auto p = privateWatches.find(e->wd);
            p != privateWatches.end() && (e->mask & (IN_DELETE_SELF | IN_IGNORED))) {
          privateFolders.erase(p->second);
          privateWatches.erase(p);
        }
        const auto it = watches.find(e->wd);
        if (it == watches.end()) continue;
        for (const Watched& w : it->second) forget = forget || relevant(w, e->mask, name);
        if (e->mask & IN_IGNORED) watches.erase(it);
      }
      if (forget) forgetFolders();
    }
  }

  // Brings what is kept up to what the kernel told; the lock held.
  void update() {
    drain();
    if (placesByTime && recordTimes() != placesTimes) placesStale = true;
    if (placesStale) readPlaces();
  }

  // ---- the judgement of folders, through their own descriptors ----

  // Whether the folder lies in one of the installation's places.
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

  void keepPrivate(const struct statx& sx, int w) {
    PrivateFolder& p = privateFolders[FileKey{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino}];
    p.born = (sx.stx_mask & STATX_BTIME) != 0;
    p.birth = sx.stx_btime;
    if (w >= 0) {
      p.watch = w;
      privateWatches[w] = FileKey{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
    }
  }

  // Whether the folder open at `dir`, reached by `path`, closes what lies
  // in it: by its path, its identity, or what it holds (a store, a store
  // held as its "registry", a place record, an unpacked archive's
  // manifest). `told` is cleared when the kernel will not tell of its
  // changes. The lock held.
  bool folderIsPrivate(int dir, const std::string& path, bool& told) {
    struct statx sx {};
    fileCall();
    if (::statx(dir, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return true;
    const FileKey key{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
    if (const auto it = privateFolders.find(key); it != privateFolders.end()) {
      const bool reborn = it->second.born && (sx.stx_mask & STATX_BTIME) &&
                          (it->second.birth.tv_sec != sx.stx_btime.tv_sec ||
                           it->second.birth.tv_nsec != sx.stx_btime.tv_nsec);
      if (!reborn) return true;
      // Another folder of the number: judged afresh.
      if (it->second.watch >= 0) privateWatches.erase(it->second.watch);
      privateFolders.erase(it);
    }
    // The watch first, so that a change while it is judged is told.
    auto w = walked.find(path);
    if (w == walked.end()) {
      const int wd = watch("/proc/self/fd/" + std::to_string(dir), path, false);
      w = walked.emplace(path, WalkedFolder{wd >= 0 && detail::changesAreTold(path), wd}).first;
      if (!w->second.told) untold.fetch_add(1, std::memory_order_relaxed);
    }
    const int wd = w->second.watch;
    if (!w->second.told) told = false;
    const auto privateNow = [&] {
      keepPrivate(sx, wd);
      return true;
    };
    if (inTopFileFolder(path)) return true;
    if (inClosedPlace(path)) return privateNow();
    struct stat st {};
    st.st_dev = key.dev;
    st.st_ino = key.ino;
    st.st_mode = sx.stx_mode;
    st.st_mtim = {sx.stx_mtime.tv_sec, static_cast<long>(sx.stx_mtime.tv_nsec)};
    constexpr std::uint32_t kRegistry = 1, kRecord = 2, kManifest = 4;
    std::optional<std::uint32_t> held = detail::heldEntries(
        dir, st, path, {"registry", sys::kPlaceOwnerName, sys::kArchiveManifestMember});
    if (!held) {
      // A folder this process may not list: each name asked.
      const auto there = [dir](std::string_view name) {
        struct stat s {};
        fileCall();
        return ::fstatat(dir, std::string(name).c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0;
      };
      held = (there("registry") ? kRegistry : 0) | (there(sys::kPlaceOwnerName) ? kRecord : 0) |
             (there(sys::kArchiveManifestMember) ? kManifest : 0);
    }
    if (*held & (kRecord | kManifest)) return privateNow();
    if (*held & kRegistry) {
      struct stat r {};
      fileCall();
      if (::fstatat(dir, "registry", &r, AT_SYMLINK_NOFOLLOW) != 0) return false;
      if (S_ISLNK(r.st_mode)) {
        // A link's far end changes untold.
        told = false;
        fileCall();
        if (::fstatat(dir, "registry", &r, 0) != 0) return false;
        if (S_ISREG(r.st_mode)) return holdsStore(dir, true) && privateNow();
        fileCall();
        return S_ISDIR(r.st_mode) && ::fstatat(dir, "registry/registry", &r, 0) == 0 && S_ISREG(r.st_mode) &&
               holdsStore(dir, true, "registry") && privateNow();
      }
      if (S_ISREG(r.st_mode)) return holdsStore(dir) && privateNow();
      if (S_ISDIR(r.st_mode)) {
        // Told when its own file comes.
        if (w->second.told && watch(joined(path, "registry"), path, true, IN_DONT_FOLLOW) < 0) told = false;
        fileCall();
        if (::fstatat(dir, "registry/registry", &r, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(r.st_mode) &&
            holdsStore(dir, false, "registry"))
          return privateNow();
      }
    }
    return false;
  }

  // What a walk found.
  struct Walk {
    enum Kind { Public, Private, Missing, Link, Folder } kind = Missing;
    int fd = -1;  // the file, opened from its folder's descriptor (with the body)
    struct stat st {};
    bool told = true;  // every folder of its way told of by the kernel
    void close() {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  };

  // The folders from `top` (a real path: a served folder, or "/") down
  // along `parts`, each opened without following a link from the one above
  // and judged through its descriptor, then the file opened from the last
  // of them. The lock held.
  Walk walk(const std::string& top, const std::vector<std::string_view>& parts, bool withBody) {
    Walk out;
    if (parts.empty()) return out;
    int dir = openNoLinks(AT_FDCWD, top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
      if (errno == ELOOP) out.kind = Walk::Link;
      return out;
    }
    opened();
    struct Held {
      int& fd;
      ~Held() {
        if (fd >= 0) ::close(fd);
      }
    } held{dir};
    std::string path = top;
    if (folderIsPrivate(dir, path, out.told)) {
      out.kind = Walk::Private;
      return out;
    }
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      fileCall();
      const std::string part(parts[i]);
      const int next = sys::openFolderStep(dir, part.c_str());
      if (next < 0) {
        // A link is opened as itself, and is no folder.
        if (errno == ELOOP) out.kind = Walk::Link;
        return out;
      }
      ::close(dir);
      dir = next;
      path = joined(path, parts[i]);
      if (folderIsPrivate(dir, path, out.told)) {
        out.kind = Walk::Private;
        return out;
      }
    }
    const std::string name(parts.back());
    fileCall();
    if (withBody) {
      out.fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (out.fd < 0) {
        if (errno == ELOOP) out.kind = Walk::Link;
        return out;
      }
      fileCall();
      if (::fstat(out.fd, &out.st) != 0) {
        out.close();
        return out;
      }
    } else if (::fstatat(dir, name.c_str(), &out.st, AT_SYMLINK_NOFOLLOW) != 0) {
      return out;
    }
    if (S_ISLNK(out.st.st_mode)) {
      out.kind = Walk::Link;
    } else if (!S_ISREG(out.st.st_mode)) {
      if (S_ISDIR(out.st.st_mode)) out.kind = Walk::Folder;
      out.close();
    } else {
      const std::string file = joined(path, name);
      out.kind = isPlaceRecord(name) || closedFiles.count(file) ? Walk::Private : Walk::Public;
    }
    return out;
  }

  // ---- the judgement of a file ----

  enum class Outcome { Found, Refused, Missing, Folder, Again };
  struct Answer {
    Outcome outcome = Outcome::Missing;
    Found found;
  };

  static Answer refused() { return {Outcome::Refused, {}}; }
  static Answer answered(const std::string& path, int fd, const struct stat& st) {
    Answer a{Outcome::Found, {}};
    a.found.found_ = true;
    a.found.fd_ = fd;
    a.found.st_ = st;
    a.found.path_ = path;
    return a;
  }

  // What was judged of the file's content as it is now; the lock held.
  const FileSeen* seenAs(const struct stat& st) const {
    const auto it = seen.find(FileKey{st.st_dev, st.st_ino});
    return it == seen.end() || !sameContent(it->second, st) ? nullptr : &it->second;
  }

  // A file a walk judged public by its folders: answered unless its content
  // is the tool's archive (judged once for each content it has). The lock
  // held on entry; let go while the content is read.
  Answer settle(std::unique_lock<std::mutex>& lock, const std::string& path, Walk w, std::uint64_t since,
                const std::string& openAt) {
    const FileSeen* known = seenAs(w.st);
    bool archive = known && known->archive;
    if (!known) {
      lock.unlock();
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
        lock.lock();
        return refused();
      }
      lock.lock();
    }
    // A judgement made now: what the kernel told meanwhile counts before it goes.
    if (w.told) drain();
    const bool followed = w.told && generation == since;
    if (seen.size() > 65536) seen.clear();
    seen[FileKey{w.st.st_dev, w.st.st_ino}] =
        FileSeen{w.st.st_size, w.st.st_mtim, w.st.st_ctim, archive, followed && !archive ? generation : 0};
    if (archive) {
      w.close();
      return refused();
    }
    return answered(path, w.fd, w.st);
  }

  // The file at `path` below root `i`, asked by that spelling: opened
  // without following a link, then judged. Answered at once when its
  // content was judged public in the present generation; else the walk.
  Answer attempt(std::size_t i, const std::string& path, bool withBody) {
    const bool walkNow = untold.load(std::memory_order_relaxed) > 0 && [&] {
      std::lock_guard lock(m);
      const auto it = walked.find(parentOf(path));
      return it != walked.end() && !it->second.told;
    }();
    int fd = -1;
    struct stat st {};
    if (!walkNow) {
      if (withBody) {
        fd = openNoLinks(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
          const int err = errno;
          if (err == ELOOP) return throughLink(path, withBody);
          // A folder this process may not list still gives its default.htm.
          if (err == EACCES && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {Outcome::Folder, {}};
          return err == ENOENT || err == ENOTDIR ? Answer{} : refused();
        }
        fileCall();
        if (::fstat(fd, &st) != 0) st.st_mode = 0;
      } else {
        fileCall();
        if (::lstat(path.c_str(), &st) != 0) return {};
        if (S_ISLNK(st.st_mode)) return throughLink(path, withBody);
      }
      if (!S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        return {S_ISDIR(st.st_mode) ? Outcome::Folder : Outcome::Missing, {}};
      }
      opened();
    }
    std::unique_lock lock(m);
    const std::uint64_t before = generation;
    update();
    if (generation != before && !walkNow) {
      // Something on its way may have changed since it was opened.
      if (fd >= 0) ::close(fd);
      return {Outcome::Again, {}};
    }
    if (!walkNow) {
      if (isPlaceRecord(nameOf(path)) || closedFiles.count(path)) {
        if (fd >= 0) ::close(fd);
        return refused();
      }
      if (const FileSeen* s = seenAs(st)) {
        if (s->archive) {
          if (fd >= 0) ::close(fd);
          return refused();
        }
        if (s->publicIn == generation) {
          lock.unlock();
          return answered(path, fd, st);
        }
      }
      if (fd >= 0) ::close(fd);
    }
    if (roots[i].abovePrivate) return refused();
    const std::uint64_t since = generation;
    Walk w = walk(roots[i].path, partsBelow(path, roots[i].path), withBody);
    switch (w.kind) {
      case Walk::Public:
        return settle(lock, path, std::move(w), since, path);
      case Walk::Private:
        return refused();
      case Walk::Link:
        lock.unlock();
        return throughLink(path, withBody);
      case Walk::Folder:
        return {Outcome::Folder, {}};
      case Walk::Missing:
        break;
    }
    return {};
  }

  // A link on the way: what it leads to, judged where it really lies.
  Answer throughLink(const std::string& path, bool withBody) {
    fileCall();
    const int fd = ::open(path.c_str(), (withBody ? O_RDONLY | O_NONBLOCK | O_NOCTTY : O_PATH) | O_CLOEXEC);
    if (fd < 0) return {};
    struct Held {
      int fd;
      ~Held() { ::close(fd); }
    } held{fd};
    struct stat st {};
    fileCall();
    if (::fstat(fd, &st) != 0) return {};
    if (S_ISDIR(st.st_mode)) return {Outcome::Folder, {}};
    if (!S_ISREG(st.st_mode)) return {};
    opened();
    std::unique_lock lock(m);
    const std::uint64_t before = generation;
    update();
    if (generation != before) return {Outcome::Again, {}};
    if (const FileSeen* s = seenAs(st)) {
      if (s->archive) return refused();
      if (s->publicIn == generation) {
        if (!withBody) return answered(path, -1, st);
        held.fd = -1;
        return answered(path, fd, st);
      }
    }
    const std::string real = realOfOpen(fd);
    if (real.empty() || real.front() != '/' || isPlaceRecord(nameOf(real)) || closedFiles.count(real) ||
        closes(real))
      return refused();
    std::string top = "/";
    for (const Root& r : roots)
      if (real.size() > r.path.size() && isInside(real, r.path)) {
        if (r.abovePrivate) return refused();
        top = r.path;
        break;
      }
    const std::uint64_t since = generation;
    Walk w = walk(top, partsBelow(real, top == "/" ? std::string_view() : std::string_view(top)), withBody);
    if (w.kind == Walk::Private) return refused();
    if (w.kind == Walk::Folder) return {Outcome::Folder, {}};
    if (w.kind != Walk::Public) return {Outcome::Again, {}};
    if (w.st.st_dev != st.st_dev || w.st.st_ino != st.st_ino) {
      // It lies elsewhere now.
      w.close();
      return {Outcome::Again, {}};
    }
    return settle(lock, path, std::move(w), since, real);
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

PublicFiles::Found::Found(Found&& o) noexcept
    : found_(std::exchange(o.found_, false)), fd_(std::exchange(o.fd_, -1)), st_(o.st_), path_(std::move(o.path_)) {}

PublicFiles::Found& PublicFiles::Found::operator=(Found&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    found_ = std::exchange(o.found_, false);
    fd_ = std::exchange(o.fd_, -1);
    st_ = o.st_;
    path_ = std::move(o.path_);
  }
  return *this;
}

PublicFiles::Found::~Found() {
  if (fd_ >= 0) ::close(fd_);
}

int PublicFiles::Found::release() { return std::exchange(fd_, -1); }

PublicFiles::PublicFiles(std::vector<fs::path> roots, fs::path uploads, std::vector<fs::path> privateFolders,
                         std::function<PrivatePlaces()> places, fs::path placesFolder)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  for (const fs::path& root : roots)
    if (!root.empty()) m.roots.push_back({realPath(root).string()});
  if (!uploads.empty()) m.fixedClosed.push_back(realPath(uploads).string());
  for (const fs::path& folder : privateFolders)
    if (!folder.empty()) m.fixedClosed.push_back(realPath(folder).string());
  m.places = std::move(places);
  if (!placesFolder.empty()) m.placesFolder = realPath(placesFolder).string();
  std::lock_guard lock(m.m);
  m.readPlaces();
}

PublicFiles::~PublicFiles() = default;

PublicFiles::Found PublicFiles::find(std::string_view decodedPath, bool withBody) {
  Impl& m = *impl_;
  const auto parts = detail::servedParts(decodedPath);
  if (!parts) return {};
  // The folder's default page: spelled so, else in another letter case.
  const auto defaultPage = [&](std::size_t i, const std::string& folder) {
    Impl::Answer a = m.answer(i, joined(folder, "default.htm"), withBody);
    if (a.outcome == Impl::Outcome::Missing) {
      const std::string spelled = detail::matchCaseless(fs::path(folder), {"default.htm"});
      if (spelled != joined(folder, "default.htm")) a = m.answer(i, spelled, withBody);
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
    if (a.outcome == Impl::Outcome::Missing) {
      // Another letter case.
      const std::string found = detail::matchCaseless(root, *parts).string();
      if (found == exact) continue;
      a = m.answer(i, found, withBody);
      if (a.outcome == Impl::Outcome::Folder) a = defaultPage(i, found);
    } else if (a.outcome == Impl::Outcome::Folder) {
      a = defaultPage(i, exact);
    }
    if (a.outcome == Impl::Outcome::Found) return std::move(a.found);
    if (a.outcome == Impl::Outcome::Refused) return {};
  }
  return {};
}

}  // namespace lumora::http
