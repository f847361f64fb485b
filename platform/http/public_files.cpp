// The static branch's judge of what is public, kept per folder.
#include "platform/http/public_files.h"

#include "platform/http/folder_listing.h"
#include "platform/http/http_util.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/sys/archive_record.h"
#include "platform/sys/local_files.h"
#include "platform/sys/restore_room.h"
#include "platform/value/value.h"

namespace lumora::http {
namespace fs = std::filesystem;

namespace {

std::atomic<bool> gCounting{false};
std::atomic<std::uint64_t> gCalls{0};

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
}  // namespace detail

namespace {

using detail::fileCall;
using sys::realPath;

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

// The first part of `p` below `folder`, which holds it.
std::string_view firstPartBelow(std::string_view p, std::string_view folder) {
  std::string_view rest = p.substr(folder.size());
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return rest.substr(0, rest.find('/'));
}

bool isPlaceRecord(std::string_view name) {
  const std::string_view record = sys::kPlaceOwnerName;
  return name == record || (name.size() > record.size() && name.starts_with(record) && name[record.size()] == '.');
}

bool statOf(const std::string& p, struct stat& st) {
  fileCall();
  return ::stat(p.c_str(), &st) == 0;
}
bool lstatOf(const std::string& p, struct stat& st) {
  fileCall();
  return ::lstat(p.c_str(), &st) == 0;
}
bool isRegular(const std::string& p) {
  struct stat st {};
  return statOf(p, st) && S_ISREG(st.st_mode);
}
bool isThere(const std::string& p) {
  struct stat st {};
  return lstatOf(p, st);
}

// A folder that is a store (its "registry" file).
bool isStore(const std::string& folder) { return isRegular(joined(folder, "registry")); }
// A folder that holds a store as its "registry" folder.
bool holdsStore(const std::string& folder) { return isRegular(joined(joined(folder, "registry"), "registry")); }
bool holdsPlaceRecord(const std::string& folder) { return isThere(joined(folder, sys::kPlaceOwnerName)); }

// What is found at a path: opened (with the body) or looked at, a link not followed.
enum class Seen { None, File, Folder, Link, Unreadable };
struct Probe {
  Seen seen = Seen::None;
  int fd = -1;
  struct stat st {};
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};
Probe probe(const std::string& path, bool withBody) {
  Probe p;
  if (!withBody) {
    if (!lstatOf(path, p.st)) return p;
    p.seen = S_ISREG(p.st.st_mode) ? Seen::File : S_ISDIR(p.st.st_mode) ? Seen::Folder
             : S_ISLNK(p.st.st_mode)  ? Seen::Link
                                      : Seen::None;
    return p;
  }
  fileCall();
  // Not blocking: a FIFO opens at once, and is then no file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP) p.seen = Seen::Link;
    // A folder this process may not list still gives its default.htm.
    else if (err == EACCES && lstatOf(path, p.st) && S_ISDIR(p.st.st_mode)) p.seen = Seen::Folder;
    else if (err != ENOENT && err != ENOTDIR) p.seen = Seen::Unreadable;
    return p;
  }
  fileCall();
  if (::fstat(fd, &p.st) == 0 && (S_ISREG(p.st.st_mode) || S_ISDIR(p.st.st_mode))) {
    p.seen = S_ISREG(p.st.st_mode) ? Seen::File : Seen::Folder;
    p.fd = fd;
    return p;
  }
  ::close(fd);
  return p;
}

// Where the open file really lies.
std::string realOfOpen(int fd) {
  char buf[4096];
  fileCall();
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
  return n > 0 && static_cast<std::size_t>(n) < sizeof buf ? std::string(buf, static_cast<std::size_t>(n)) : "";
}

// What a folder's judgement is.
enum class Verdict {
  Public,   // nothing of the rule closes it: its files are answered
  Private,  // closed: none of its files is
  Linked,   // reached through a link: its files are judged where they really lie
  Unkept,   // its changes are not told: judged at every answer
};

// Kept folders are looked up by the path an answer has, without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct Root {
  std::string path;  // where it really lies
  Verdict above = Verdict::Public;
};

// What the kernel is asked to tell of a kept folder.
constexpr std::uint32_t kFolderWatch = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                       IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kStoreWatch = kFolderWatch | IN_CLOSE_WRITE;

// A file by what it is and the content it has (a write moves its change time).
struct FileKey {
  dev_t dev;
  ino_t ino;
  bool operator==(const FileKey&) const = default;
};
struct FileKeyHash {
  std::size_t operator()(const FileKey& k) const { return std::hash<ino_t>()(k.ino) * 31 + std::hash<dev_t>()(k.dev); }
};
struct FileSeen {
  off_t size;
  timespec mtime, ctime;
  bool archive;
};
bool sameContent(const FileSeen& s, const struct stat& st) {
  return s.size == st.st_size && s.mtime.tv_sec == st.st_mtim.tv_sec && s.mtime.tv_nsec == st.st_mtim.tv_nsec &&
         s.ctime.tv_sec == st.st_ctim.tv_sec && s.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

// libarchive reads the file through this, from its start and within a bound,
// leaving the descriptor's offset where it was.
struct HeadSource {
  static constexpr off_t kMost = off_t(1) << 20;
  int fd;
  off_t at = 0;
  std::array<char, 64 * 1024> buf{};
  static la_ssize_t read(::archive*, void* self, const void** out) {
    auto& s = *static_cast<HeadSource*>(self);
    if (s.at >= kMost) return 0;
    fileCall();
    const ssize_t n = ::pread(s.fd, s.buf.data(), std::min<off_t>(s.buf.size(), kMost - s.at), s.at);
    if (n < 0) return -1;
    s.at += n;
    *out = s.buf.data();
    return n;
  }
};

}  // namespace

bool isToolArchive(int fd) {
  unsigned char magic[4];
  fileCall();
  if (::pread(fd, magic, sizeof magic, 0) != static_cast<ssize_t>(sizeof magic)) return false;
  if (magic[0] != 0x28 || magic[1] != 0xB5 || magic[2] != 0x2F || magic[3] != 0xFD) return false;  // zstd
  ::archive* a = archive_read_new();
  archive_read_support_filter_zstd(a);
  archive_read_support_format_tar(a);
  HeadSource source{fd};
  bool tool = true;  // unless its first member says otherwise
  archive_entry* e = nullptr;
  if (archive_read_open(a, &source, nullptr, &HeadSource::read, nullptr) == ARCHIVE_OK &&
      archive_read_next_header(a, &e) >= ARCHIVE_WARN) {
    const char* raw = archive_entry_pathname_utf8(e);
    if (!raw) raw = archive_entry_pathname(e);
    if (raw) {
      const std::string_view name = raw;
      const std::size_t slash = name.find('/');
      tool = slash != std::string_view::npos && name.substr(slash + 1) == sys::kArchiveManifestMember;
    }
  }
  archive_read_free(a);
  return tool;
}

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
  // Each root's kept folders, by path.
  std::vector<std::unordered_map<std::string, Verdict, TextHash, std::equal_to<>>> kept;
  // The kept folders' watches: a folder, or the "registry" folder it holds.
  struct Watched {
    std::string folder;
    bool registryOf = false;
  };
  std::unordered_map<int, std::vector<Watched>> watches;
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
    for (Root& r : roots) r.above = aboveOf(r.path);
    forgetFolders();
  }

  // The places above a served folder, which only the start's layouts and
  // the store's records change: a folder that is a store or holds a place
  // record closes it; one that holds a store beside it closes nothing.
  Verdict aboveOf(const std::string& root) const {
    for (const std::string& c : closed)
      if (isInside(root, c)) return Verdict::Private;
    for (std::string a(parentOf(root));; a = std::string(parentOf(a))) {
      if (isStore(a) || holdsPlaceRecord(a)) return Verdict::Private;
      if (a == "/") break;
    }
    return Verdict::Public;
  }

  // ---- the kept folders ----

  void forgetFolders() {
    for (const auto& [w, of] : watches) ::inotify_rm_watch(fd, w);
    watches.clear();
    for (auto& k : kept) k.clear();
  }

  int watch(const std::string& folder, bool registryOf) {
    if (fd < 0) return -1;
    fileCall();
    const int w = ::inotify_add_watch(fd, folder.c_str(), kFolderWatch | IN_DONT_FOLLOW);
    if (w >= 0) watches[w].push_back({folder, registryOf});
    return w;
  }

  Verdict verdictOf(std::size_t root, std::string_view folder) {
    auto& mine = kept[root];
    if (const auto it = mine.find(folder); it != mine.end()) return it->second;
    const Root& r = roots[root];
    Verdict v = folder.size() > r.path.size() ? verdictOf(root, parentOf(folder)) : r.above;
    std::string path(folder);
    if (v == Verdict::Public) v = ownVerdict(path);
    mine.emplace(std::move(path), v);
    return v;
  }

  // The folder by what it holds: the watch first, so that a change while
  // it is judged is told.
  Verdict ownVerdict(const std::string& folder) {
    if (closes(folder)) return Verdict::Private;  // by its path alone
    if (watch(folder, false) < 0) {
      struct stat st {};
      return lstatOf(folder, st) && S_ISLNK(st.st_mode) ? Verdict::Linked : Verdict::Unkept;
    }
    if (!detail::changesAreTold(folder)) return Verdict::Unkept;
    const std::string registry = joined(folder, "registry");
    struct stat st {};
    if (lstatOf(registry, st)) {
      // A link's far end changes untold.
      if (S_ISLNK(st.st_mode)) return Verdict::Unkept;
      if (S_ISREG(st.st_mode)) return Verdict::Private;
      if (S_ISDIR(st.st_mode)) {
        if (watch(registry, true) < 0) return Verdict::Unkept;
        if (isRegular(joined(registry, "registry"))) return Verdict::Private;
      }
    }
    return holdsPlaceRecord(folder) ? Verdict::Private : Verdict::Public;
  }

  // Whether the folder lies in a closed one, or is the top "file" folder of
  // a served folder (an earlier site's uploads).
  bool closes(std::string_view folder) const {
    for (const std::string& c : closed)
      if (isInside(folder, c)) return true;
    for (const Root& r : roots)
      if (folder.size() > r.path.size() && isInside(folder, r.path) && iequals(firstPartBelow(folder, r.path), "file"))
        return true;
    return false;
  }

  bool keptAnywhere(const std::string& folder) const {
    for (const auto& k : kept)
      if (k.find(folder) != k.end()) return true;
    return false;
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
        const auto it = watches.find(e->wd);
        if (it == watches.end()) continue;
        for (const Watched& w : it->second) {
          if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) forget = true;
          else if (w.registryOf) forget = forget || name == "registry";
          else forget = forget || name == "registry" || isPlaceRecord(name) || keptAnywhere(joined(w.folder, name));
        }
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

  // ---- the judgement ----

  // By where the file really lies, as at every answer before it was kept:
  // every folder above it, those above a served folder that holds it as
  // judged at the start.
  bool publicWhereItLies(std::string_view real) const {
    if (real.empty() || real.front() != '/') return false;
    if (isPlaceRecord(nameOf(real)) || closedFiles.count(std::string(real)) || closes(real)) return false;
    const Root* within = nullptr;
    for (const Root& r : roots)
      if (isInside(real, r.path) && real.size() > r.path.size()) {
        within = &r;
        break;
      }
    for (std::string a(parentOf(real));; a = std::string(parentOf(a))) {
      if (within && a.size() < within->path.size()) return within->above == Verdict::Public;
      if (isStore(a) || holdsStore(a) || holdsPlaceRecord(a)) return false;
      if (a == "/") break;
    }
    return true;
  }

  // What was judged of the file's content as it is now; the lock held.
  std::optional<bool> seenArchive(const struct stat& st) const {
    const auto it = seen.find(FileKey{st.st_dev, st.st_ino});
    if (it == seen.end() || !sameContent(it->second, st)) return std::nullopt;
    return it->second.archive;
  }
  // Whether the file's content is one of the tool's archives; judged once
  // for each content it has.
  bool isArchive(const Probe& p, const std::string& path) {
    const FileKey key{p.st.st_dev, p.st.st_ino};
    {
      std::lock_guard lock(m);
      if (const auto archive = seenArchive(p.st)) return *archive;
    }
    int fd = p.fd;
    if (fd < 0) {
      fileCall();
      fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return true;  // unread: not answered
    }
    const bool archive = isToolArchive(fd);
    if (fd != p.fd) ::close(fd);
    std::lock_guard lock(m);
    if (seen.size() > 65536) seen.clear();
    seen[key] = FileSeen{p.st.st_size, p.st.st_mtim, p.st.st_ctim, archive};
    return archive;
  }

  // A file found below the root: answered when the rule lets it. The
  // probe's descriptor goes into the answer, or is closed.
  Found decide(std::size_t root, const std::string& path, Probe p) {
    bool open = false;
    if (p.seen == Seen::File) {
      std::unique_lock lock(m);
      update();
      const Verdict v = isPlaceRecord(nameOf(path)) || closedFiles.count(path) ? Verdict::Private
                                                                              : verdictOf(root, parentOf(path));
      // The usual answer: a kept folder, a file whose content was judged.
      const std::optional<bool> archive = v == Verdict::Public ? seenArchive(p.st) : std::nullopt;
      lock.unlock();
      if (archive) return *archive ? refuse(p) : found(path, p);
      if (v == Verdict::Public) open = true;
      else if (v == Verdict::Private) return refuse(p);
    }
    if (!open) {
      // Through a link, or where no word tells of changes.
      if (p.seen == Seen::Link && p.fd < 0 && !reopen(path, p)) return refuse(p);
      const std::string real = p.fd >= 0 ? realOfOpen(p.fd) : realPath(path).string();
      std::unique_lock lock(m);
      update();
      // Where it really lies in a served folder, that folder's kept
      // judgement holds (the static set's links into the web folder).
      Verdict v = Verdict::Unkept;
      if (isPlaceRecord(nameOf(real)) || closedFiles.count(real)) v = Verdict::Private;
      for (std::size_t i = 0; i < roots.size() && v == Verdict::Unkept; ++i)
        if (real.size() > roots[i].path.size() && isInside(real, roots[i].path)) v = verdictOf(i, parentOf(real));
      if (v == Verdict::Private || (v != Verdict::Public && !publicWhereItLies(real))) return refuse(p);
    }
    if (isArchive(p, path)) return refuse(p);
    return found(path, p);
  }

  static Found found(const std::string& path, const Probe& p) {
    Found out;
    out.found_ = true;
    out.fd_ = p.fd;
    out.st_ = p.st;
    out.path_ = path;
    return out;
  }

  // A link found: what it leads to, followed.
  static bool reopen(const std::string& path, Probe& p) {
    fileCall();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    fileCall();
    if (::fstat(fd, &p.st) != 0 || !S_ISREG(p.st.st_mode)) {
      ::close(fd);
      return false;
    }
    p.fd = fd;
    p.seen = Seen::File;
    return true;
  }

  static Found refuse(Probe& p) {
    p.close();
    return {};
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
  m.kept.resize(m.roots.size());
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
  for (std::size_t i = 0; i < m.roots.size(); ++i) {
    const std::string& root = m.roots[i].path;
    std::string exact;
    exact.reserve(root.size() + decodedPath.size());
    exact = root;
    for (const auto part : *parts) {
      if (exact.back() != '/') exact += '/';
      exact += part;
    }
    Probe p = probe(exact, withBody);
    if (p.seen == Seen::Unreadable) return {};
    if (p.seen == Seen::File || p.seen == Seen::Link) {
      if (p.seen == Seen::Link) {
        // What the link leads to: a file, or a folder's default.htm.
        struct stat st {};
        if (statOf(exact, st) && S_ISDIR(st.st_mode))
          exact = detail::matchCaseless(exact, {"default.htm"}).string();
        else if (!S_ISREG(st.st_mode))
          continue;
        p = probe(exact, withBody);
        if (p.seen == Seen::None || p.seen == Seen::Folder) {
          p.close();
          continue;
        }
      }
      return m.decide(i, exact, std::move(p));
    }
    std::string found;
    if (p.seen == Seen::Folder) {
      p.close();
      found = joined(exact, "default.htm");
    } else {
      found = detail::matchCaseless(root, *parts).string();
      if (found == exact) continue;  // not there in any letter case
      struct stat st {};
      if (statOf(found, st) && S_ISDIR(st.st_mode)) found = joined(found, "default.htm");
    }
    p = probe(found, withBody);
    if (p.seen == Seen::None) {
      const std::string spelled = detail::matchCaseless(fs::path(std::string(parentOf(found))), {nameOf(found)});
      if (spelled != found) p = probe(found = spelled, withBody);
    }
    if (p.seen == Seen::File || p.seen == Seen::Link) {
      if (p.seen == Seen::Link && !Impl::reopen(found, p)) continue;
      return m.decide(i, found, std::move(p));
    }
    p.close();
  }
  return {};
}

}  // namespace lumora::http
