// The listings of folders by their names' lower-cased form: a table that
// holds each name once, kept up to date by the kernel's word of each change
// (inotify), and read from the folder again only when the folder's time
// moved without a word.
#include "platform/http/folder_listing.h"

#include "platform/http/folder_calls.h"
#include "platform/http/http_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <functional>
#include <utility>
#include <vector>

namespace lumora::http {
namespace {

namespace fs = std::filesystem;

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

std::uint64_t foldedHash(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : s) {
    h ^= static_cast<unsigned char>(fold(c));
    h *= 1099511628211ull;
  }
  return h;
}

bool foldedEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// The buffers of the listings, each of up to some megabytes and made anew
// at every reading, come from the system and go back to it when freed:
// from the allocator, the threads that happened to ask (each with an arena
// of its own) would keep what a buffer left, and a folder that churns for a
// long time would leave the process many times the listing's size.
template <class T>
struct SystemPages {
  using value_type = T;
  static constexpr std::size_t kFromSystem = 64 * 1024;
  SystemPages() = default;
  template <class U>
  SystemPages(const SystemPages<U>&) {}
  static std::size_t rounded(std::size_t bytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
  }
  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kFromSystem) return static_cast<T*>(::operator new(bytes));
    void* p = ::mmap(nullptr, rounded(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kFromSystem) return ::operator delete(p);
    ::munmap(p, rounded(bytes));
  }
  template <class U>
  bool operator==(const SystemPages<U>&) const { return true; }
};
using NameText = std::vector<char, SystemPages<char>>;
using NameSlots = std::vector<std::uint32_t, SystemPages<std::uint32_t>>;

// A folder's names, each once in one buffer (its length in a byte, then
// the name), found by the lower-cased form through an open table of
// positions in that buffer. Every spelling of one lower-cased form stays,
// so that removing one leaves the other.
class FoldedNames {
 public:
  static constexpr std::size_t kLongest = 255;  // a name's most bytes (NAME_MAX)

  // While a folder is read: a name the folder gives once.
  void append(std::string_view name) {
    if (!fits(name)) return;
    put(text_, name);
    ++count_;
  }
  // After the reading: the table made once, the buffer no larger than its names.
  void finish() {
    text_.shrink_to_fit();
    rebuild(slotsFor(count_ * 2));
  }

  void add(std::string_view name) {
    if (!fits(name)) return;
    if ((count_ + 1) * 10 > slots_.size() * 7) rebuild(slotsFor((count_ + 1) * 2));
    std::size_t i = home(name);
    for (; slots_[i] != 0; i = next(i))
      if (at(slots_[i]) == name) return;
    // Grown by an eighth at a time: a name a change adds costs no doubling.
    if (text_.capacity() - text_.size() < 1 + name.size())
      text_.reserve(text_.size() + text_.size() / 8 + 1 + name.size() + 4096);
    slots_[i] = put(text_, name);
    ++count_;
  }

  void remove(std::string_view name) {
    if (slots_.empty()) return;
    std::size_t hole = home(name);
    for (; slots_[hole] != 0; hole = next(hole))
      if (at(slots_[hole]) == name) break;
    if (slots_[hole] == 0) return;
    dead_ += 1 + name.size();
    --count_;
    // Those after the hole move up into it unless their own place lies
    // between it and them, so that every name stays on the way from its own.
    for (std::size_t j = next(hole); slots_[j] != 0; j = next(j)) {
      const std::size_t own = home(at(slots_[j]));
      const bool stays = hole <= j ? (hole < own && own <= j) : (hole < own || own <= j);
      if (stays) continue;
      slots_[hole] = slots_[j];
      hole = j;
    }
    slots_[hole] = 0;
    if (dead_ > 65536 && dead_ * 2 > text_.size()) rebuild(slotsFor(count_ * 2));
  }

  // The spelling of `name` itself when held, else the smallest that equals
  // it in another letter case.
  std::optional<std::string> find(std::string_view name) const {
    std::optional<std::string> best;
    if (slots_.empty()) return best;
    for (std::size_t i = home(name); slots_[i] != 0; i = next(i)) {
      const std::string_view e = at(slots_[i]);
      if (e == name) return std::string(e);
      if (foldedEqual(e, name) && (!best || e < *best)) best = std::string(e);
    }
    return best;
  }

  std::size_t size() const { return count_; }
  std::size_t bytes() const { return text_.capacity() + slots_.capacity() * sizeof(std::uint32_t); }

 private:
  bool fits(std::string_view name) const {
    return !name.empty() && name.size() <= kLongest &&
           text_.size() + 1 + name.size() < std::numeric_limits<std::uint32_t>::max();
  }
  static std::size_t slotsFor(std::size_t wanted) {
    std::size_t n = 16;
    while (n < wanted) n *= 2;
    return n;
  }
  // Appends the name, its length first; its place in `text` (a slot).
  static std::uint32_t put(NameText& text, std::string_view name) {
    const auto slot = static_cast<std::uint32_t>(text.size() + 1);
    text.push_back(static_cast<char>(name.size()));
    text.insert(text.end(), name.begin(), name.end());
    return slot;
  }
  std::string_view at(std::uint32_t slot) const {
    const std::size_t p = slot - 1;
    return {text_.data() + p + 1, static_cast<unsigned char>(text_[p])};
  }
  std::size_t home(std::string_view name) const { return foldedHash(name) & (slots_.size() - 1); }
  std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }

  // A table of `n` places for the names held, the buffer packed when names
  // were removed.
  void rebuild(std::size_t n) {
    NameText text;
    const bool pack = dead_ > 0;
    if (pack) text.reserve(text_.size() - dead_);
    NameSlots positions;
    positions.reserve(count_);
    if (slots_.empty() && !pack) {
      for (std::size_t p = 0; p < text_.size(); p += 1 + static_cast<unsigned char>(text_[p]))
        positions.push_back(static_cast<std::uint32_t>(p + 1));
    } else {
      for (const std::uint32_t slot : slots_) {
        if (slot == 0) continue;
        if (!pack) {
          positions.push_back(slot);
          continue;
        }
        positions.push_back(put(text, at(slot)));
      }
    }
    if (pack) {
      text_ = std::move(text);
      dead_ = 0;
    }
    NameSlots(n, 0).swap(slots_);
    for (const std::uint32_t slot : positions) {
      std::size_t i = home(at(slot));
      while (slots_[i] != 0) i = next(i);
      slots_[i] = slot;
    }
  }

  NameText text_;
  NameSlots slots_;  // a position in text_ + 1; 0 for a free place
  std::size_t count_ = 0, dead_ = 0;  // names held; bytes of removed ones still in text_
};

// The tests' change between a lookup's status and its open.
detail::OnceHook gBetween;
// The tests' change just before a reading's open through a descriptor.
detail::OnceHook gReadingOpens;

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether the file system is one other machines (or a program in user
// space) may write without this kernel's word: network and FUSE file
// systems, by their magic numbers.
bool othersWrite(const struct statfs& fs) {
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFE534D42:  // SMB2
    case 0xFF534D42:  // CIFS
    case 0x65735546:  // FUSE (sshfs, GlusterFS, virtiofs, ...)
    case 0x00C36400:  // Ceph
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x01021997:  // 9p
    case 0x73757245:  // Coda
    case 0x0000564C:  // NCP
    case 0x01161970:  // GFS2
    case 0x7461636F:  // OCFS2
    case 0x0BD00BD0:  // Lustre
    case 0x20030528:  // OrangeFS
      return true;
    default:
      return false;
  }
}

// What the kernel is asked to tell of a folder: its entries made, removed
// and renamed (the folder going is told as well).
constexpr std::uint32_t kWatched =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// A folder by what it is (device and inode), whatever path reached it.
using FolderKey = std::pair<dev_t, ino_t>;

struct Folder {
  FolderKey key;
  std::string path;  // the path it was last asked by
  int watch = -1;    // the kernel's watch of it; -1 for none
  FoldedNames names;
  bool listed = false;   // names hold what the folder held when read, with what was told since
  bool reading = false;  // a thread reads it now; others wait
  bool stale = false;    // changed in a way nothing told: to be read again
  bool told = false;     // a change was told since its time was last seen
  // On a file system others write: every moved time is a change nothing told.
  bool shared = false, judged = false;
  timespec seen{};       // the folder's time that the names answer for
  // Its change time then: on a file system others write, two folders met at
  // one path (one number) are told apart by it, whose clock a rename moves.
  timespec seenChange{};
  // What was told while it was being read, in order: a name made (true) or gone.
  std::vector<std::pair<bool, std::string>> during;
  std::uint64_t reads = 0, used = 0;
  // Moves on at every change nothing told in order (the folder gone, words
  // lost): a reading begun before records nothing.
  std::uint64_t changes = 0;
};

class Listings {
 public:
  static Listings& process() {
    // Never destroyed: page threads may still ask while the process ends.
    static Listings* const listings = new Listings();
    return *listings;
  }

  // No call of the file system is made with the lock held: a folder whose
  // file server does not answer holds up only the lookups in it, each
  // counted there (folder_calls.h), and one that waits for another's
  // reading gives up once that folder is not answering.
  std::optional<std::string> find(const fs::path& dir, std::string_view name) {
    FolderCalls calls;
    calls.in(dir.native(), false);
    struct stat st {};
    detail::fileCall();
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    std::unique_lock lock(m_);
    // The folder's time, then what was told: a change told after the time
    // was read is in the names, and the next time read explains it.
    drain();
    if (const std::shared_ptr<Folder> f = folderOf(st, dir); fresh(*f, st)) return f->names.find(name);
    // Read through a descriptor of the folder at the path now, judged by
    // that descriptor's status: a folder swapped at the path meanwhile is
    // read as the folder it is.
    lock.unlock();
    gBetween.run();
    detail::fileCall();
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat own {};
    if (dirFd >= 0 && ::fstat(dirFd, &own) == 0 && S_ISDIR(own.st_mode)) {
      lock.lock();
      std::optional<std::string> out;
      if (const FoldedNames* names = readThrough(folderOf(own, dir), lock, calls, dirFd, own, dir.native()))
        out = names->find(name);
      lock.unlock();
      ::close(dirFd);
      return out;
    }
    if (dirFd >= 0) ::close(dirFd);
    return std::nullopt;
  }

  // The folder open at `dir` (its status `st` just read through it): which
  // of `names` it holds, spelled exactly; read through the descriptor.
  std::optional<std::uint32_t> held(int dir, const struct stat& st, std::string_view path,
                                    std::initializer_list<std::string_view> names, bool* unsettled) {
    const auto bits = [&](const FoldedNames& held) {
      std::uint32_t out = 0, bit = 1;
      for (const std::string_view n : names) {
        if (const auto spelled = held.find(n); spelled && *spelled == n) out |= bit;
        bit <<= 1;
      }
      return out;
    };
    FolderCalls calls;
    calls.in(path, false);
    std::unique_lock lock(m_);
    drain();
    const std::shared_ptr<Folder> f = folderOf(st, fs::path(path));
    if (fresh(*f, st)) return bits(f->names);
    if (const FoldedNames* got = readThrough(f, lock, calls, dir, st, path, unsettled)) return bits(*got);
    return std::nullopt;  // could not be read
  }

  FolderListing state(const fs::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return {};
    std::lock_guard lock(m_);
    const auto it = folders_.find({st.st_dev, st.st_ino});
    if (it == folders_.end()) return {};
    const Folder& f = *it->second;
    return {f.listed, f.names.size(), f.names.bytes(), f.reads};
  }

  void drop(const fs::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return;
    {
      std::lock_guard lock(m_);
      const auto it = folders_.find({st.st_dev, st.st_ino});
      if (it == folders_.end() || it->second->reading) return;
      forget(it);
    }
#if defined(__GLIBC__)
    ::malloc_trim(0);  // the names' pages back to the system
#endif
  }

  void watch(bool on) {
    std::lock_guard lock(m_);
    watching_ = on;
  }
  bool changesTold(const fs::path& dir) {
    {
      std::lock_guard lock(m_);
      if (!watching_ || allShared_ || fd_ < 0) return false;
    }
    struct statfs fsInfo {};
    detail::fileCall();
    return ::statfs(dir.c_str(), &fsInfo) == 0 && !othersWrite(fsInfo);
  }
  void judgeShared(bool on) {
    std::lock_guard lock(m_);
    allShared_ = on;
  }
  void untold(std::string prefix) {
    std::lock_guard lock(m_);
    untold_ = std::move(prefix);
  }

 private:
  static constexpr std::size_t kMostFolders = 4096;

  Listings() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

  std::shared_ptr<Folder> folderOf(const struct stat& st, const fs::path& dir) {
    std::shared_ptr<Folder>& slot = folders_[{st.st_dev, st.st_ino}];
    if (!slot) {
      slot = std::make_shared<Folder>();
      slot->key = {st.st_dev, st.st_ino};
      slot->path = dir.string();
    }
    std::shared_ptr<Folder> f = slot;
    if (f->path != dir.native()) f->path = dir.string();  // read by the path that reaches it now
    f->used = ++uses_;
    if (folders_.size() > kMostFolders) forgetLeastUsed();
    return f;
  }

  // Whether the names held answer for the folder of status `st` (its
  // time explained by what was told); the lock held.
  bool fresh(Folder& f, const struct stat& st) {
    if (!f.listed || f.reading) return false;
    checkTime(f, st);
    return !f.stale;
  }

  // The names of the folder open at `dirFd`, whose status `st` was read
  // through it: another's reading only when it answers for that status;
  // else read through the descriptor, again while found stale, at most
  // three times, then as the descriptor's own reading gave them. Null when
  // it cannot be read, or another's reading of it waits past the bound;
  // with `unsettled`, also when no reading was of the status `st` (a file
  // server's descriptor that follows the path, a folder swapped there),
  // then told so. The lock held, and held on return.
  const FoldedNames* readThrough(const std::shared_ptr<Folder>& f, std::unique_lock<std::mutex>& lock,
                                 FolderCalls& calls, int dirFd, const struct stat& st, std::string_view path,
                                 bool* unsettled = nullptr) {
    for (int tries = 0;; ++tries) {
      if (f->reading && !waitForReading(*f, lock, path)) return nullptr;
      if (fresh(*f, st)) return &f->names;
      bool read = false;
      struct stat seen {};
      const FoldedNames& got = readFolder(f, lock, calls, dirFd, &read, &seen);
      if (!read) return nullptr;
      // The reading is of the folder judged when its status, once read, is still the one judged.
      const bool same = seen.st_ino == st.st_ino && sameTime(seen.st_mtim, st.st_mtim) &&
                        sameTime(seen.st_ctim, st.st_ctim);
      if (same && !f->stale) return &got;
      if (tries < 2) continue;
      if (same || !unsettled) return &got;
      *unsettled = true;
      return nullptr;
    }
  }

  // The folder's time moved: by the changes told (the names follow them)
  // or by one nothing told, after which the folder is read again.
  void checkTime(Folder& f, const struct stat& st) {
    if (f.stale) return;
    if (!sameTime(st.st_mtim, f.seen)) {
      if (f.told && !f.shared) f.seen = st.st_mtim;
      else f.stale = true;
    } else if (f.shared && !sameTime(st.st_ctim, f.seenChange)) {
      f.stale = true;
    }
    f.told = false;
  }

  // Waits for another thread's reading of the folder; false when it gives
  // up, the folder not answering (its file server holds that reading).
  bool waitForReading(Folder& f, std::unique_lock<std::mutex>& lock, std::string_view path) {
    while (f.reading) {
      if (read_.wait_for(lock, std::chrono::milliseconds(50)) != std::cv_status::timeout || !f.reading) continue;
      lock.unlock();
      const bool late = notAnswering(path);
      lock.lock();
      if (late && f.reading) return false;
    }
    return true;
  }

  // Reads the folder with the lock let go: its open, status, file system's
  // type, watch and names, each counted in it. The watch is set before the
  // names are read, so that whatever changes while it is read is told and
  // follows; what was read stands for the folder only if nothing untold
  // changed it meanwhile (else it is read again at the next lookup).
  // Through `via` (a descriptor of the folder) when given, else by its
  // path. `read`: whether it could be read.
  const FoldedNames& readFolder(const std::shared_ptr<Folder>& fp, std::unique_lock<std::mutex>& lock,
                                FolderCalls& calls, int via = -1, bool* read = nullptr, struct stat* seen = nullptr) {
    Folder& f = *fp;
    f.reading = true;
    f.stale = false;
    f.during.clear();
    // Nobody reads the names while the folder is read: they go now, so that
    // the old and the new are never held at once.
    f.names = FoldedNames();
    const std::uint64_t changesBefore = f.changes;
    const std::string path = f.path;
    const FolderKey key = f.key;
    const bool judged = f.judged, allShared = allShared_;
    const bool wantWatch = watching_ && f.watch < 0 && fd_ >= 0;
    ++readings_;
    lock.unlock();
    calls.in(path, false);
    if (via >= 0) gReadingOpens.run();
    detail::fileCall();
    const int dirFd = via >= 0 ? ::openat(via, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                               : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    // Gone, closed to this process, or another folder at its path now: not read.
    const bool ok = dirFd >= 0 && ::fstat(dirFd, &st) == 0 && FolderKey{st.st_dev, st.st_ino} == key;
    bool shared = false;
    if (ok && !judged) {
      struct statfs fsInfo {};
      shared = allShared || (::fstatfs(dirFd, &fsInfo) == 0 && othersWrite(fsInfo));
    }
    int w = -1;
    if (ok && wantWatch) {
      // By the open folder itself, so that the watch is of the folder read.
      const std::string self = "/proc/self/fd/" + std::to_string(dirFd);
      w = ::inotify_add_watch(fd_, self.c_str(), kWatched);
      if (w < 0) w = ::inotify_add_watch(fd_, path.c_str(), kWatched);
    }
    FoldedNames fresh;
    // The folder's status once read, asked of its file server: one whose
    // descriptors follow the path (FUSE) may have read another folder than
    // the status before said, and a rename of either moves its change time.
    struct statx after {};
    bool afterRead = false;
    if (!ok) {
      if (dirFd >= 0) ::close(dirFd);
    } else if (DIR* d = ::fdopendir(dirFd)) {
      while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") fresh.append(name);
      }
      if (seen)
        afterRead = ::statx(::dirfd(d), "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC,
                            STATX_BASIC_STATS, &after) == 0;
      ::closedir(d);
    } else {
      ::close(dirFd);
    }
    fresh.finish();
    lock.lock();
    --readings_;
    if (ok && !judged && !f.judged) {
      f.shared = shared;
      f.judged = true;
      if (f.shared && !saidShared_) {
        saidShared_ = true;
        detail::logError("the folder " + path +
            " lies on a file system other machines write: every change of its time reads it again");
      }
    }
    if (w >= 0) {
      if (f.watch < 0) {
        f.watch = w;
        watched_[w] = fp;
      } else if (f.watch != w) {
        ::inotify_rm_watch(fd_, w);
      }
    } else if (ok && wantWatch && !saidUnwatched_) {
      saidUnwatched_ = true;
      detail::logError("the folder " + path +
          " gets no watch of the kernel (fs.inotify.max_user_watches, fs.inotify.max_user_instances):"
          " every change of its time reads it again");
    }
    drain();
    // What the kernel told of the new watch before it was recorded.
    for (auto it = early_.begin(); it != early_.end();) {
      if (it->wd != f.watch || f.watch < 0) {
        ++it;
        continue;
      }
      const Early e = std::move(*it);
      it = early_.erase(it);
      toldOf(fp, e.mask, e.name);
    }
    if (readings_ == 0) early_.clear();
    for (const auto& [made, name] : f.during) made ? fresh.add(name) : fresh.remove(name);
    f.told = !f.during.empty();
    std::vector<std::pair<bool, std::string>>().swap(f.during);
    f.names = std::move(fresh);
    f.reading = false;
    if (read) *read = ok;
    if (seen) {
      *seen = st;
      if (afterRead && (after.stx_ino != st.st_ino || makedev(after.stx_dev_major, after.stx_dev_minor) != st.st_dev))
        seen->st_ino = 0;  // another folder at the path by now
      if (afterRead) {
        seen->st_mtim = {after.stx_mtime.tv_sec, static_cast<long>(after.stx_mtime.tv_nsec)};
        seen->st_ctim = {after.stx_ctime.tv_sec, static_cast<long>(after.stx_ctime.tv_nsec)};
      }
    }
    if (ok) {
      f.listed = true;
      f.seen = st.st_mtim;
      f.seenChange = st.st_ctim;
      ++f.reads;
      if (f.changes != changesBefore) f.stale = true;
      // Its status once read is another: the names may be another folder's.
      if (afterRead && (!sameTime(st.st_mtim, {after.stx_mtime.tv_sec, static_cast<long>(after.stx_mtime.tv_nsec)}) ||
                        !sameTime(st.st_ctim, {after.stx_ctime.tv_sec, static_cast<long>(after.stx_ctime.tv_nsec)})))
        f.stale = true;
    } else {
      f.stale = true;
    }
    read_.notify_all();
    return f.names;
  }

  // Takes in what the kernel has told since the last look.
  void drain() {
    if (fd_ < 0) return;
    for (;;) {
      detail::fileCall();
      const ssize_t n = ::read(fd_, buf_.data(), buf_.size());
      if (n <= 0) return;  // nothing more (EAGAIN)
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf_.data() + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        told(*e);
      }
    }
  }

  void told(const inotify_event& e) {
    if (e.mask & IN_Q_OVERFLOW) {  // words were lost: every folder is read again
      for (auto& [key, f] : folders_) {
        f->stale = true;
        ++f->changes;
      }
      return;
    }
    const auto it = watched_.find(e.wd);
    if (it == watched_.end()) {
      // A watch a reading set and has not recorded yet: kept for it.
      if (readings_ > 0) early_.push_back({e.wd, e.mask, std::string(e.name, e.len ? ::strnlen(e.name, e.len) : 0)});
      return;
    }
    toldOf(it->second, e.mask, std::string_view(e.name, e.len ? ::strnlen(e.name, e.len) : 0));
  }

  void toldOf(const std::shared_ptr<Folder>& f, std::uint32_t mask, std::string_view name) {
    if (mask & IN_IGNORED) {  // the folder went, or its file system
      const auto it = watched_.find(f->watch);
      if (it != watched_.end()) watched_.erase(it);
      f->watch = -1;
      f->stale = true;
      ++f->changes;
      const auto at = folders_.find(f->key);
      if (at != folders_.end() && at->second == f && !f->reading) folders_.erase(at);
      return;
    }
    if (name.empty()) return;  // the folder itself; its going is told as above
    const bool made = (mask & (IN_CREATE | IN_MOVED_TO)) != 0;
    if (!made && (mask & (IN_DELETE | IN_MOVED_FROM)) == 0) return;
    if (!untold_.empty() && name.starts_with(untold_)) return;
    if (f->reading) f->during.emplace_back(made, std::string(name));
    else if (made) f->names.add(name);
    else f->names.remove(name);
    f->told = true;
  }

  void forget(std::map<FolderKey, std::shared_ptr<Folder>>::iterator it) {
    const std::shared_ptr<Folder> f = it->second;
    if (f->watch >= 0) {
      ::inotify_rm_watch(fd_, f->watch);
      watched_.erase(f->watch);
      f->watch = -1;
    }
    folders_.erase(it);
  }

  void forgetLeastUsed() {
    auto least = folders_.end();
    for (auto it = folders_.begin(); it != folders_.end(); ++it)
      if (!it->second->reading && (least == folders_.end() || it->second->used < least->second->used)) least = it;
    if (least != folders_.end()) forget(least);
  }

  std::mutex m_;
  std::condition_variable read_;
  const int fd_;  // the kernel's word of changes; -1 when it cannot be had
  bool watching_ = true;
  bool allShared_ = false;      // the tests' folders judged as shared
  std::string untold_;          // the tests' names whose changes are never told
  bool saidShared_ = false, saidUnwatched_ = false;
  std::map<FolderKey, std::shared_ptr<Folder>> folders_;
  std::unordered_map<int, std::shared_ptr<Folder>> watched_;
  // Readings under way, and what the kernel told of watches they set and
  // have not recorded yet.
  int readings_ = 0;
  struct Early {
    int wd;
    std::uint32_t mask;
    std::string name;
  };
  std::vector<Early> early_;
  std::uint64_t uses_ = 0;
  alignas(inotify_event) std::array<char, 64 * 1024> buf_{};
};

}  // namespace

std::optional<std::string> caselessEntry(const fs::path& folder, std::string_view name) {
  return Listings::process().find(folder, name);
}

FolderListing folderListing(const fs::path& folder) { return Listings::process().state(folder); }

ListingForATask::ListingForATask(fs::path folder)
    : folder_(std::move(folder)), heldBefore_(folderListing(folder_).held) {}

ListingForATask::~ListingForATask() {
  if (!heldBefore_) forgetListing(folder_);
}

void forgetListing(const fs::path& folder) { Listings::process().drop(folder); }

namespace detail {
void betweenStatusAndOpen(std::function<void()> hook) { gBetween.arm(std::move(hook)); }
void beforeAReadingsOpen(std::function<void()> hook) { gReadingOpens.arm(std::move(hook)); }
void watchFolders(bool on) { Listings::process().watch(on); }
void judgeFoldersShared(bool on) { Listings::process().judgeShared(on); }
void untoldNames(std::string prefix) { Listings::process().untold(std::move(prefix)); }
bool changesAreTold(const fs::path& folder) { return Listings::process().changesTold(folder); }
std::optional<std::uint32_t> heldEntries(int dirFd, const struct stat& st, std::string_view path,
                                         std::initializer_list<std::string_view> names, bool* unsettled) {
  return Listings::process().held(dirFd, st, path, names, unsettled);
}
}  // namespace detail

}  // namespace lumora::http
