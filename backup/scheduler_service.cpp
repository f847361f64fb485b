// The automatic backup's service as a process: its pid file, what serves
// judged from its account, ending and starting it (detached or the
// systemd unit), and the check of what serves afterwards.
#include <elf.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "backup/archive.h"
#include "backup/judged_file.h"
#include "backup/process.h"
#include "backup/run_log.h"
#include "backup/scheduler.h"
#include "backup/schedule_editor.h"
#include "backup/upload_walk.h"
#include "config/quellin.h"
#include "config/tool_command.h"
#include "platform/sys/account_files.h"
#include "platform/sys/random.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_hosts.h"
#include "platform/value/vb.h"

extern char** environ;

namespace lumora::backup {
namespace fs = std::filesystem;

namespace detail {
std::string locksListing = "/proc/locks";
}  // namespace detail

namespace {

std::string proc(pid_t pid, const char* what) { return "/proc/" + std::to_string(pid) + "/" + what; }

// A time the account may lack, as the words give it.
std::string shown(const std::optional<Date>& d) { return d ? vb::formatGeneral(*d) : std::string("?"); }

std::string minutes(long long seconds) { return std::to_string(seconds / 60) + " 分钟"; }

// A QuellinBackUp started as the service: a window or a backup of that
// name that took a stale pid file's number is none.
bool isOurService(pid_t pid) {
  std::ifstream comm(proc(pid, "comm"));
  std::string name;
  if (!std::getline(comm, name) || name != "QuellinBackUp") return false;
  std::ifstream cmdline(proc(pid, "cmdline"), std::ios::binary);
  std::getline(cmdline, name, '\0');  // the program
  for (std::string arg; std::getline(cmdline, arg, '\0');)
    if (arg == "--service") return true;
  return false;
}

bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::weakly_canonical(a, ec).lexically_normal() == fs::weakly_canonical(b, ec).lexically_normal();
}

// The process's state letter (R, S, D, T, Z, ...); 0 when it is gone.
char stateOf(pid_t pid) {
  std::ifstream stat(proc(pid, "stat"));
  std::string text;
  if (!std::getline(stat, text)) return 0;
  const auto close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return 0;
  return text[close + 2];
}

// Gone, or ended and not yet reaped (a zombie keeps its name and pid).
bool hasEnded(pid_t pid) {
  const char state = stateOf(pid);
  return state == 0 || state == 'Z' || state == 'X';
}

std::string programOf(pid_t pid) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink(proc(pid, "exe"), ec);
  return ec ? std::string("?") : exe.string();
}

// The GNU build id note of an ELF file, as hex; empty when it has none.
std::string elfBuildId(const fs::path& program) {
  std::ifstream in(program, std::ios::binary);
  Elf64_Ehdr eh{};
  if (!in.read(reinterpret_cast<char*>(&eh), sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum > 256)
    return "";
  for (int i = 0; i < eh.e_phnum; ++i) {
    Elf64_Phdr ph{};
    in.seekg(static_cast<std::streamoff>(eh.e_phoff + i * sizeof ph));
    if (!in.read(reinterpret_cast<char*>(&ph), sizeof ph)) return "";
    if (ph.p_type != PT_NOTE || ph.p_filesz > (1 << 16)) continue;
    std::string notes(ph.p_filesz, '\0');
    in.seekg(static_cast<std::streamoff>(ph.p_offset));
    if (!in.read(notes.data(), static_cast<std::streamsize>(notes.size()))) return "";
    const auto pad = [](std::size_t n) { return (n + 3) & ~std::size_t(3); };
    for (std::size_t at = 0; at + sizeof(Elf64_Nhdr) <= notes.size();) {
      Elf64_Nhdr nh{};
      std::memcpy(&nh, notes.data() + at, sizeof nh);
      const std::size_t name = at + sizeof nh, desc = name + pad(nh.n_namesz);
      if (desc + nh.n_descsz > notes.size()) break;
      if (nh.n_type == NT_GNU_BUILD_ID && nh.n_namesz == 4 && notes.compare(name, 4, std::string("GNU\0", 4)) == 0) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string hex;
        for (std::size_t k = 0; k < nh.n_descsz; ++k) {
          const auto c = static_cast<unsigned char>(notes[desc + k]);
          hex += {kDigits[c >> 4], kDigits[c & 15]};
        }
        return hex;
      }
      at = desc + pad(nh.n_descsz);
    }
  }
  return "";
}

}  // namespace

std::string buildIdOf(const fs::path& program) {
  if (std::string id = elfBuildId(program); !id.empty()) return "gnu:" + id;
  try {
    return "sha256:" + sha256OfFile(program);
  } catch (const std::exception&) {
    return "";
  }
}

const std::string& thisBuild() {
  static const std::string id = buildIdOf("/proc/self/exe");
  return id;
}

fs::path pidFileOf(const Installation& where) { return where.systemFolder / "QuellinBackUp.pid"; }

namespace {

// The process holding a write lock on the open file, 0 when none does.
pid_t lockHolder(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return 0;
  return lock.l_pid;
}

// The process's descriptors open on the file (followed), by number.
std::vector<std::string> descriptorsOn(pid_t pid, const struct stat& file) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(proc(pid, "fd"), ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    if (::stat(it->path().c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino)
      out.push_back(it->path().filename().string());
  }
  return out;
}

bool holdsOpen(pid_t pid, const struct stat& file) { return !descriptorsOn(pid, file).empty(); }

// The process /proc/locks names holding a flock on the file or folder; one
// whose entry names the device otherwise (a btrfs subvolume, say) is taken
// when it has the file open. 0 when none does.
pid_t listedFlockHolder(const struct stat& st) {
  std::ifstream locks(detail::locksListing);
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  const std::string inode = ":" + std::to_string(static_cast<unsigned long>(st.st_ino));
  for (std::string line; std::getline(locks, line);) {
    std::istringstream words(line);
    std::string id, kind, advisory, mode, where;
    long long pid = 0;
    if (!(words >> id >> kind) || kind != "FLOCK") continue;
    if (!(words >> advisory >> mode >> pid >> where) || pid <= 0) continue;
    if (where == device) return static_cast<pid_t>(pid);
    if (where.size() > inode.size() && where.compare(where.size() - inode.size(), inode.size(), inode) == 0 &&
        holdsOpen(static_cast<pid_t>(pid), st))
      return static_cast<pid_t>(pid);
  }
  return 0;
}

// Whether the process holds a flock on the file through one of its own
// descriptors: a descriptor's fdinfo lists the locks it holds, read at once.
bool holdsFlock(pid_t pid, const struct stat& file) {
  for (const std::string& fd : descriptorsOn(pid, file)) {
    std::ifstream info(proc(pid, "fdinfo") + "/" + fd);
    for (std::string line; std::getline(info, line);) {
      std::istringstream words(line);
      std::string label, id, kind;
      if (words >> label >> id >> kind && label == "lock:" && kind == "FLOCK") return true;
    }
  }
  return false;
}

// A service makes each due run in a child it watches: a lock that child
// holds is the named service's.
pid_t asNamed(pid_t holder, const std::vector<pid_t>& named) {
  std::string stat;
  std::getline(std::ifstream("/proc/" + std::to_string(holder) + "/stat"), stat);
  const auto close = stat.rfind(')');
  long long parent = 0;
  if (close != std::string::npos) std::istringstream(stat.substr(close + 2)) >> stat >> parent;
  for (const pid_t pid : named)
    if (pid > 0 && pid == parent) return pid;
  return holder;
}

bool runOfHolds(pid_t service, const struct stat& st) {
  std::ifstream kids(proc(service, "task") + "/" + std::to_string(service) + "/children");
  for (pid_t kid; kids >> kid;)
    if (holdsFlock(kid, st)) return true;
  return false;
}

// The process holding a flock on the file or folder, 0 when none does.
// /proc/locks is read a page at a time, and an entry is passed over when
// a lock listed before it is let go meanwhile, as other programs' SQLite
// files are all the time: so the processes `named` are asked through
// their own descriptors, and the listing is read again, three times in all.
pid_t flockHolderOf(const struct stat& st, const std::vector<pid_t>& named) {
  if (const pid_t holder = listedFlockHolder(st); holder > 0) return asNamed(holder, named);
  for (const pid_t pid : named)
    if (pid > 0 && (holdsFlock(pid, st) || runOfHolds(pid, st))) return pid;
  for (int read = 1; read < 3; ++read)
    if (const pid_t holder = listedFlockHolder(st); holder > 0) return asNamed(holder, named);
  return 0;
}

constexpr const char* kPidFileName = "QuellinBackUp.pid";

// The number the pid file holds; 0 when it holds none (or is no regular
// file: a FIFO there is never opened).
pid_t pidFileNumber(const Installation& where) {
  std::istringstream pidIn(readJudged(pidFileOf(where), 64, "", "").text);
  long long pid = 0;
  if (!(pidIn >> pid) || pid <= 0 || pid > (1LL << 31)) return 0;
  return static_cast<pid_t>(pid);
}

// The process holding the flock on the installation's data folder, asked
// of the processes the installation names too: its pid file's, the
// state's account's and the start's before it.
pid_t folderLockHolder(const Installation& where, const struct stat& folder) {
  std::vector<pid_t> named = {pidFileNumber(where)};
  try {
    const SchedulerState s = loadState(stateFileOf(where));
    named.push_back(s.account.pid);
    named.push_back(s.starting.pid);
  } catch (const std::exception&) {
    // Unreadable: the pid file's number alone.
  }
  return flockHolderOf(folder, named);
}

pid_t folderLockHolder(const Installation& where) {
  struct stat st {};
  if (::stat(where.systemFolder.c_str(), &st) != 0) return 0;
  return folderLockHolder(where, st);
}

}  // namespace

void noteServiceStarting(const Installation& where, pid_t pid, const Steady& steady, const Date& now) {
  try {
    updateState(where, [&](SchedulerState& s) { s.starting = {pid, steady.seconds, now}; });
  } catch (const std::exception&) {
    // Without it the tools wait their own bound for its account.
  }
}

ServiceLock::ServiceLock(const Installation& where)
    : folderPath_(where.systemFolder), registryRoot_(where.registryRoot), file_(pidFileOf(where)) {
  // The folder first: it is what makes a service this installation's.
  for (int tries = 0; folder_ < 0; ++tries) {
    const int folder = ::open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) throw std::system_error(errno, std::generic_category(), folderPath_.string());
    const int error = ::flock(folder, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    // A file system that locks no folder (some network ones): the pid
    // file's lock alone stands for it there, as in earlier builds.
    if (error != EWOULDBLOCK) {
      folder_ = folder;
      break;
    }
    struct stat st {};
    ::fstat(folder, &st);
    ::close(folder);
    // Held: by whom, unless it let go meanwhile.
    holder_ = folderLockHolder(where, st);
    if (holder_ > 0) return;
    if (tries >= 10) throw std::runtime_error("the service's lock could not be taken: " + folderPath_.string());
  }
  struct stat locked {};
  ::fstat(folder_, &locked);
  identity_ = sys::identityOf(locked);
  text_ = std::to_string(::getpid()) + "\n";
  const auto letGo = [&] {
    ::close(folder_);
    folder_ = -1;
  };
  // The pid file, locked as earlier builds lock it: their tools find this
  // service by it. A service that lets go removes the file, so the lock is
  // taken on what the path names.
  for (int tries = 0; tries < 10; ++tries) {
    // A FIFO, a device or a link in its place is never opened through.
    const bool made = ::access(file_.c_str(), F_OK) != 0;
    const int fd = openRegular(file_, O_RDWR | O_CREAT, 0644);
    if (fd >= 0 && made) try {
        sys::giveNewFileToAccount(file_, 0644, fd);
      } catch (...) {
        letGo();
        throw;
      }
    if (fd < 0) {
      const int error = errno;
      letGo();
      if (error == EINVAL || error == ELOOP)
        throw std::runtime_error("自动备份服务的进程文件 " + file_.string() + " 不是普通文件：本程序不用它。" +
                                 autoStep(where, "请删除它；然后"));
      throw std::system_error(error, std::generic_category(), file_.string());
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
      // An earlier build's service, which locks its pid file alone.
      const pid_t other = lockHolder(fd);
      ::close(fd);
      if (other > 0) {
        holder_ = other;
        letGo();
        return;
      }
      continue;
    }
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) == 0 && ::stat(file_.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
        opened.st_dev == named.st_dev) {
      if (::ftruncate(fd, 0) == 0 && ::write(fd, text_.data(), text_.size()) == static_cast<ssize_t>(text_.size())) {
        fd_ = fd;
        return;
      }
      const int error = errno;
      ::close(fd);
      letGo();
      throw std::system_error(error, std::generic_category(), file_.string());
    }
    ::close(fd);
  }
  letGo();
  throw std::runtime_error("the service's pid file could not be taken: " + file_.string());
}

ServiceLock::~ServiceLock() {
  if (fd_ >= 0) {
    // Removed where the folder lies now, while it is still its own.
    struct stat mine {}, named {};
    if (::fstat(fd_, &mine) == 0 && ::fstatat(folder_, kPidFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
      ::unlinkat(folder_, kPidFileName, 0);
    ::close(fd_);
  }
  if (folder_ >= 0) ::close(folder_);
}

fs::path ServiceLock::folderNow() const {
  std::error_code ec;
  const fs::path now = fs::read_symlink("/proc/self/fd/" + std::to_string(folder_), ec);
  constexpr std::string_view removed = " (deleted)";
  const std::string text = now.string();
  if (ec || (text.size() >= removed.size() && text.compare(text.size() - removed.size(), removed.size(), removed) == 0))
    return {};
  return now;
}

std::optional<std::string> ServiceLock::folderLeft() const {
  struct stat st {};
  // Only what says the folder is not there, or is another: a folder that
  // cannot be looked at for a moment has not moved.
  if (::stat(folderPath_.c_str(), &st) == 0 ? sys::identityOf(st) == identity_ : errno != ENOENT && errno != ENOTDIR)
    return std::nullopt;
  const std::string service = "自动备份服务（进程 " + std::to_string(::getpid()) + "）服务的数据文件夹 " +
                              folderPath_.string();
  const fs::path now = folderNow();
  if (now.empty())
    return service + " 已被删除：这个服务不再有要备份的安装，现在结束。";
  // A store kept in the data folder moved along with it.
  const fs::path store = registryRoot_.lexically_normal().native().starts_with(folderPath_.lexically_normal().native() + "/")
                             ? now / registryRoot_.lexically_normal().lexically_relative(folderPath_.lexically_normal())
                             : registryRoot_;
  return config::commandStep(service + " 已不在原处，它移到了 " + now.string() +
                                 "：这个服务只为它启动时所在的文件夹备份，现在结束。要为本安装现在的文件夹启动自动备份服务，请运行",
                             "QuellinBackUp", store, "--auto");
}

void ServiceLock::keepPidFile() {
  if (fd_ < 0) return;
  struct stat mine {}, named {};
  if (::fstat(fd_, &mine) != 0) return;
  const bool there = ::fstatat(folder_, kPidFileName, &named, AT_SYMLINK_NOFOLLOW) == 0;
  if (there && mine.st_ino == named.st_ino && mine.st_dev == named.st_dev) {
    // Its own file: another number written into it is put right.
    std::string text(text_.size() + 1, '\0');
    const ssize_t n = ::pread(fd_, text.data(), text.size(), 0);
    if (n == static_cast<ssize_t>(text_.size()) && text.compare(0, text_.size(), text_) == 0) return;
    if (::ftruncate(fd_, 0) == 0) (void)!::pwrite(fd_, text_.data(), text_.size(), 0);
    return;
  }
  // Nothing renames over a folder: that one stays for the tellers to tell.
  if (there && S_ISDIR(named.st_mode)) return;
  // Removed, or something else put there: a new file of its own, locked,
  // renamed into the place.
  std::string temp = (folderPath_ / (std::string(kPidFileName) + ".XXXXXX")).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  bool given = true;
  try {
    sys::giveToAccount(temp, 0644, fd);
  } catch (const std::runtime_error&) {
    given = false;
  }
  if (!given || ::fchmod(fd, 0644) != 0 || ::fcntl(fd, F_SETLK, &lock) != 0 ||
      ::write(fd, text_.data(), text_.size()) != static_cast<ssize_t>(text_.size()) ||
      ::rename(temp.c_str(), file_.c_str()) != 0) {
    ::unlink(temp.c_str());
    ::close(fd);
    return;
  }
  ::close(fd_);
  fd_ = fd;
}

namespace {

// Whether the process is a service of an earlier build, which kept no pid
// file open: one of this build keeps its own open, locked, and one that
// keeps another's serves another installation. False when its files
// cannot be read (then it could not be signalled either).
bool keepsNoPidFileOpen(pid_t pid) {
  std::error_code ec;
  for (fs::directory_iterator it(proc(pid, "fd"), ec), end; !ec && it != end; it.increment(ec))
    if (fs::read_symlink(it->path(), ec).filename() == kPidFileName) return false;
  return !ec;
}

// The service that holds the installation's lock: on its data folder, or,
// a service of the previous build, on its pid file.
pid_t lockingServiceOf(const Installation& where) {
  if (const pid_t holder = folderLockHolder(where); holder > 0) return holder;
  const int fd = openRegular(pidFileOf(where), O_RDONLY);
  if (fd < 0) return 0;
  const pid_t holder = lockHolder(fd);
  ::close(fd);
  return holder;
}

// Stopped (SIGSTOP, a debugger): it answers nothing until it goes on.
bool isStopped(pid_t pid) {
  const char state = stateOf(pid);
  return state == 'T' || state == 't';
}

// Waits until the process has ended (reaped or not), at most `millis`.
bool waitEnded(pid_t pid, int pidfd, int millis) {
  if (pidfd < 0) {
    // Without a pid descriptor: looked at every 20 ms.
    for (int waited = 0; waited < millis && !hasEnded(pid); waited += 20) ::usleep(20000);
    return hasEnded(pid);
  }
  pollfd ended{pidfd, POLLIN, 0};
  for (;;) {
    const int n = ::poll(&ended, 1, millis);
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

// Whether the process is given another store than ours (a pid file copied
// from another installation names that one's service).
bool givenAnotherStore(pid_t pid, const Installation& where) {
  std::ifstream environ(proc(pid, "environ"), std::ios::binary);
  constexpr std::string_view name = "LUMORA_REGISTRY_ROOT=";
  for (std::string entry; std::getline(environ, entry, '\0');)
    if (entry.rfind(name, 0) == 0) return !sameFolder(entry.substr(name.size()), where.registryRoot);
  return false;
}

// What a service that cannot write its state said of it in the log.
std::string unwritableLinePrefix(pid_t pid) { return "自动备份服务（进程 " + std::to_string(pid) + "）无法写入状态文件"; }

}  // namespace

pid_t unlockedServiceOf(const Installation& where) {
  const pid_t p = pidFileNumber(where);
  if (p == 0 || p == ::getpid()) return 0;
  if (lockingServiceOf(where) > 0) return 0;
  if (!isOurService(p) || hasEnded(p) || !keepsNoPidFileOpen(p) || givenAnotherStore(p, where)) return 0;
  // A service of this build holds a folder's lock: one named here that
  // does not hold ours serves another folder.
  return buildIdOf(proc(p, "exe")) == thisBuild() ? 0 : p;
}

pid_t runningServiceOf(const Installation& where) {
  if (const pid_t holder = lockingServiceOf(where); holder > 0) return holder;
  return unlockedServiceOf(where);
}

Serving judgeServing(const Installation& where, const SchedulerState& state, const Date& now,
                     const std::string& build) {
  using K = Serving::Kind;
  Serving s;
  const pid_t holder = lockingServiceOf(where);
  if (holder <= 0) {
    // An earlier build's that locks nothing keeps no account either.
    if (const pid_t earlier = unlockedServiceOf(where); earlier > 0) {
      s.kind = K::NoAccount;
      s.pid = earlier;
    }
    return s;
  }
  s.pid = holder;
  const auto unwritable = [&] {
    const auto line = lastLogLineWith(where, unwritableLinePrefix(holder));
    if (line) {
      s.kind = K::Unwritable;
      s.why = *line;
    }
    return line.has_value();
  };
  if (state.account.pid != holder) {
    if (unwritable()) return s;
    if (buildIdOf(proc(holder, "exe")) != build) {
      s.kind = K::NoAccount;
      return s;
    }
    // This build's program between taking the lock and writing its
    // account: for a moment, by the time it said it began.
    s.kind = K::Starting;
    if (state.starting.pid == holder) {
      s.heldSince = state.starting.at;
      if (toolSteady().seconds - state.starting.steady > kKeepUpSeconds) s.kind = K::Stuck;
    }
    return s;
  }
  s.account = state.account;
  // A service serves the folder it started in: one of this installation's
  // old place (moved along, or gone) or of another installation's.
  if (const std::string& folder = state.account.folder; !folder.empty() && !sameFolder(folder, where.systemFolder)) {
    std::error_code ec;
    s.kind = K::Elsewhere;
    s.movedHere = state.account.folderId == sys::folderIdentity(where.systemFolder) ||
                  fs::symlink_status(folder, ec).type() == fs::file_type::not_found;
    return s;
  }
  if (state.account.build != build) {
    s.kind = K::OtherBuild;
    return s;
  }
  const ServiceAccount& a = state.account;
  const std::optional<Date> last = state.running ? (a.moved ? a.moved : a.begun ? a.begun : a.seen) : a.seen;
  // Its progress by the clock that does not step, when it says it: a wall
  // clock moved back hides no hang, one moved forward makes none. Counted
  // in another boot, it is from before a reboot.
  const std::optional<long long> lastSteady = state.running && a.movedSteady ? a.movedSteady : a.seenSteady;
  std::optional<long long> age;
  if (lastSteady && !a.boot.empty()) {
    const Steady steady = toolSteady();
    age = steady.boot == a.boot ? steady.seconds - *lastSteady : kStallSeconds + 1;
  } else if (last) {
    age = secondsBetween(*last, now);
  }
  if (!age || *age > kStallSeconds) {
    if (unwritable()) return s;
    s.kind = state.running ? K::Stalled : K::NotKeptUp;
    return s;
  }
  s.kind = K::Serves;
  return s;
}

namespace {

// The step for a service that this installation's unit runs from another
// program than `executable`: its ExecStart, since a restart would run that
// program again; nullopt when no such unit runs it.
std::optional<std::string> execStartStep(const Installation& where, pid_t pid, const fs::path& executable);

}  // namespace

std::string servingProblem(const Installation& where, const Serving& serving, const SchedulerState& state,
                           const XmlElement& schedule, const Date& now) {
  using K = Serving::Kind;
  const std::string process = "本安装的自动备份服务（进程 " + std::to_string(serving.pid);
  const std::string replace = config::commandStep("要结束这个服务，启动本版本的服务，请运行", autoCommand(where));
  const auto due = schedule.name == "schedule" ? dueTime(schedule, state, now) : std::nullopt;
  const bool duePassed = due && *due <= now;
  // Held by the system: no --auto ends it.
  if ((serving.kind == K::Stalled || serving.kind == K::NotKeptUp) && stateOf(serving.pid) == 'D')
    return unendedServiceText(where, serving.pid);
  switch (serving.kind) {
    case K::None:
      return "";
    case K::Starting:
      return config::commandStep(process + "）正在启动，还没有在状态中说明它在做什么：要稍后再看它，请运行",
                                 toolCommand(where, "--next-run")) +
             "\n" + config::commandStep("它若一分钟后仍是这样，要结束它，启动本版本的服务，请运行", autoCommand(where));
    case K::Serves: {
      // A waiting service wakes at the due time, or within its longest
      // wait of a clock stepped past it: a due time passed by more than
      // that, by the clock that does not step, with no run begun, is a
      // service stopped or hung, told now rather than once its account
      // goes stale.
      if (state.running || !due || secondsBetween(*due, now) <= kKeepUpSeconds || !serving.account.seen ||
          !serving.account.seenSteady || serving.account.boot != toolSteady().boot)
        return "";
      // Not heard of since before it was due, by the steady clock; or heard
      // of well after it, with no run begun.
      const long long sinceSeen = toolSteady().seconds - *serving.account.seenSteady;
      const long long dueAfterSeen = std::max(0LL, secondsBetween(*serving.account.seen, *due));
      if (sinceSeen - dueAfterSeen <= kKeepUpSeconds && secondsBetween(*due, *serving.account.seen) <= kKeepUpSeconds)
        return "";
      return "自动备份（" + shown(due) + "）已到期超过 " + minutes(kKeepUpSeconds) + "，" + process +
             "）还没有开始它（它上次更新状态在 " + shown(serving.account.seen) +
             "）：它停住或挂起了，不会按时备份。请查看日志 " + logFileOf(where).string() + "；" +
             config::commandStep("要结束这个服务，启动本版本的服务并补做这次备份，请运行", autoCommand(where));
    }
    case K::NoAccount:
    case K::OtherBuild: {
      std::error_code ec;
      const auto unitStep = execStartStep(where, serving.pid, fs::read_symlink("/proc/self/exe", ec));
      const std::string step = unitStep ? *unitStep : replace;
      if (serving.kind == K::OtherBuild)
        return process + "）运行的是本程序的另一个版本（" + serving.account.program + "），不是本版本。" + step;
      return process + "，程序 " + programOf(serving.pid) +
             "）是本程序的早先版本：它不在状态中说明自己在做什么，无法知道它是否在按调度备份。" + step;
    }
    case K::NotKeptUp:
      return process + "）自 " + shown(serving.account.seen) + " 起没有再更新它的状态（超过 " + minutes(kStallSeconds) +
             "）：它停住或挂起了，到期时不会备份" +
             (duePassed ? "；到期的自动备份（" + shown(due) + "）没有运行" : std::string()) + "。" + replace;
    case K::Stalled: {
      const ServiceAccount& a = serving.account;
      return "自动备份（" + shown(state.running) + "）自 " + shown(a.begun) + " 开始，自 " + shown(a.moved ? a.moved : a.begun) +
             " 起没有任何进展（超过 " + minutes(kStallSeconds) + "）：" + process +
             "）停住或挂起了（例如备份读写的文件夹或数据库服务器没有响应）。" +
             config::commandStep("要结束这个服务，由新的服务补做这次备份，请运行", autoCommand(where));
    }
    case K::Unwritable:
      return serving.why + " 这不是服务停住了：请让本程序的账户可以写入这个文件。";
    case K::Stuck:
      return process + "）" + (serving.heldSince ? "自 " + shown(serving.heldSince) + " 起" : std::string()) +
             "持有本安装的自动备份锁，超过 " + minutes(kKeepUpSeconds) +
             "仍没有在状态中说明它在做什么：它停住或挂起了，到期时不会备份。" + replace;
    case K::Elsewhere:
      if (!serving.movedHere)
        return "进程 " + std::to_string(serving.pid) + " 是数据文件夹 " + serving.account.folder +
               " 的安装的自动备份服务，那个文件夹还在：它不是本安装的服务，不为本安装备份，本程序不结束它。";
      return process + "）服务的是数据文件夹 " + serving.account.folder + "，不是本安装现在所在的 " +
             where.systemFolder.string() +
             "（本安装是从那里移过来的，或那个文件夹已被删除）：它到期时不会为这里备份。" +
             config::commandStep("要结束这个服务，为本安装现在的文件夹启动新的服务，请运行", autoCommand(where));
  }
  return "";
}

std::string unendedServiceText(const Installation& where, pid_t pid) {
  return "本安装的自动备份服务（进程 " + std::to_string(pid) +
         "）无法结束：它在不可中断的等待中（例如卡在没有响应的网络挂载或设备上），任何信号都结束不了它，"
         "只有系统（或它等待的挂载、设备）放开它，它才会结束。没有启动新的服务。请查看 /proc/" + std::to_string(pid) +
         "/wchan 和它读写的挂载；" + autoStep(where, "它放开后，");
}

Ended endService(pid_t pid, const std::function<Date()>& clock, const std::function<void(std::string_view)>& hook) {
  if (hook) try {
      hook("ending");
    } catch (const std::exception&) {
      return {};
    }
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0 && errno == ESRCH) return {true, false};
  Ended out;
  // It finishes the backup it runs first; one stopped goes on to read the
  // signal; one that hangs is killed, and its cut run is told.
  if (::kill(pid, SIGTERM) == 0) {
    ::kill(pid, SIGCONT);
    const Date from = clock();
    for (;;) {
      if (waitEnded(pid, pidfd, 100)) {
        out.ended = true;
        break;
      }
      if (secondsBetween(from, clock()) >= 60) break;
    }
  } else {
    out.ended = hasEnded(pid);
  }
  if (!out.ended && ::kill(pid, SIGKILL) == 0) {
    out.killed = true;
    out.ended = waitEnded(pid, pidfd, 10000);
  }
  if (pidfd >= 0) ::close(pidfd);
  return out;
}

namespace {

// What a replaced service was, as the line that replaced it says.
std::string unitWas(const Serving& serving) {
  using K = Serving::Kind;
  switch (serving.kind) {
    case K::NotKeptUp:
    case K::Stalled:
    case K::Unwritable:
    case K::Stuck:
    case K::Serves:
    case K::Starting:
      return "停住或挂起了";
    case K::OtherBuild:
      return "运行的是本程序的另一个版本";
    case K::None:
      return "没有运行本版本的服务";
    case K::Elsewhere:
      return "服务的是本安装原来的文件夹 " + serving.account.folder;
    case K::NoAccount:
      break;
  }
  return "运行的是本程序的早先版本";
}

// Why a service was ended, as the words of a run it cut give it.
std::string endedWhy(const Serving& serving) {
  if (serving.kind != Serving::Kind::Stalled) return "它" + unitWas(serving);
  return "它的工作自 " + shown(serving.account.moved ? serving.account.moved : serving.account.begun) +
         " 起没有进展（例如它读写的文件夹或数据库服务器没有响应）";
}

}  // namespace

std::string replacedServiceLine(pid_t pid, const Serving& serving) {
  using K = Serving::Kind;
  const std::string process = "本安装的自动备份服务（进程 " + std::to_string(pid) + "）";
  switch (serving.kind) {
    case K::NotKeptUp:
    case K::Stalled:
    case K::Unwritable:
    case K::Stuck:
    case K::Serves:
    case K::Starting:
      return process + "停住或挂起了，已结束它并启动了新的服务。";
    case K::OtherBuild:
      return process + "运行的是本程序的另一个版本，已结束它并启动了本版本的服务。";
    case K::Elsewhere:
      return process + "服务的是本安装原来的文件夹 " + serving.account.folder +
             "，已结束它并为本安装现在的文件夹启动了新的服务。";
    default:
      return process + "运行的是本程序的早先版本，已结束它并启动了本版本的服务。";
  }
}

std::string recordEndedService(const Installation& where, const Serving& ended, const Ended& how, const Date& now,
                               std::string_view by) {
  using K = Serving::Kind;
  // A service that a tool acting at the same time started since holds the
  // lock: what it does is its own to tell.
  if (const pid_t holder = lockingServiceOf(where); holder > 0 && holder != ended.pid) return "";
  const XmlElement schedule = LoadXmlFile(where.scheduleFile());
  const SchedulerState state = loadState(stateFileOf(where));
  std::optional<MissedRun> missed = missedRun(schedule, state, now, false, unendedRunInLog(where));
  const auto due = schedule.name == "schedule" ? dueTime(schedule, state) : std::nullopt;
  const bool duePassed = due && *due <= now && (!state.savedAt || *due >= *state.savedAt);
  if (missed && missed->reason == kNoServiceThen) {
    // This build's service, there before the due time, would have made
    // the run had it gone on.
    const bool thisBuilds = ended.kind == K::Serves || ended.kind == K::Starting || ended.kind == K::Stuck ||
                            ended.kind == K::Elsewhere;
    const bool upBefore = (ended.account.up && *ended.account.up <= missed->due) ||
                          (ended.heldSince && *ended.heldSince <= missed->due);
    // A service was there at the due time: killed in the run, or stopped.
    if (how.killed) missed->reason = std::string(kRunCut);
    else if (ended.kind == K::NotKeptUp || (thisBuilds && upBefore)) missed->reason = std::string(kServiceStoppedThen);
    else missed.reset();
  }
  if (!missed && how.killed && duePassed) missed = MissedRun{*due, std::string(kRunCut)};
  if (!missed) return "";
  // Cut by the act that killed it: said so, with why it was ended.
  if (how.killed && missed->reason == kRunCut)
    missed->reason = "自动备份服务（进程 " + std::to_string(ended.pid) + "）在这次备份结束前被 " + std::string(by) +
                     " 结束了：" + endedWhy(ended) +
                     "，一分钟内没有按请求结束，只好强行结束";
  else if (missed->reason == kRunCut && ended.kind == K::Elsewhere)
    missed->reason = "自动备份服务（进程 " + std::to_string(ended.pid) + "）在这次备份结束前结束了：它服务的是本安装原来的文件夹 " +
                     ended.account.folder + "，本安装已在 " + where.systemFolder.string();
  const std::string unlogged = appendToLog(where, now, {missedRunLine(*missed)});
  try {
    updateState(where, [&](SchedulerState& s) {
      recordMissedRun(schedule, s, *missed, now);
      s.unlogged = unlogged;
      s.makeUp = missed->due;
      if (s.account.pid == ended.pid) s.account = ServiceAccount{};
    });
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

namespace {

constexpr std::string_view kUnit = "quellin-backup";

// systemd's Environment= value: assignments between blanks, each perhaps in
// double quotes.
std::optional<std::string> registryRootIn(const std::string& environment) {
  std::optional<std::string> root;
  std::string word;
  bool quoted = false;
  const auto take = [&] {
    constexpr std::string_view name = "LUMORA_REGISTRY_ROOT=";
    if (word.rfind(name, 0) == 0) root = word.substr(name.size());
    word.clear();
  };
  for (const char c : environment) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      take();
    } else {
      word += c;
    }
  }
  take();
  return root;
}

// The unit as systemctl shows it.
struct Unit {
  pid_t main = 0;
  bool serves = false;  // it is given our store
  std::optional<fs::path> program;  // what its ExecStart runs
  bool loaded = true;               // its file is there (LoadState)
  std::optional<std::string> store; // the LUMORA_REGISTRY_ROOT it is given
  fs::path file;                    // its unit file (FragmentPath)
};
std::optional<Unit> showUnit(const Installation& where) {
  const ChildResult shown = runChild({"systemctl", "show", "--property=MainPID", "--property=Environment",
                                      "--property=ExecStart", "--property=LoadState", "--property=FragmentPath",
                                      std::string(kUnit)});
  if (!shown.ok()) return std::nullopt;
  std::istringstream lines(shown.output);
  Unit u;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("MainPID=", 0) == 0) u.main = static_cast<pid_t>(std::atoll(line.c_str() + 8));
    if (line.rfind("LoadState=", 0) == 0) u.loaded = line == "LoadState=loaded";
    if (line.rfind("FragmentPath=", 0) == 0) u.file = line.substr(13);
    if (line.rfind("Environment=", 0) == 0) {
      u.store = registryRootIn(line.substr(12));
      u.serves = u.store && sameFolder(*u.store, where.registryRoot);
    }
    // ExecStart={ path=/srv/lumora/build/bin/QuellinBackUp ; argv[]=... }
    if (const auto at = line.find("path="); line.rfind("ExecStart=", 0) == 0 && at != std::string::npos)
      u.program = fs::path(line.substr(at + 5, line.find(" ;", at) - at - 5));
  }
  return u;
}

// The unit when it runs for this installation: its main process wrote our
// pid file, or it is given our store.
std::optional<Unit> unitOf(const Installation& where, pid_t ours) {
  if (!runChild({"systemctl", "is-active", "--quiet", std::string(kUnit)}).ok()) return std::nullopt;
  const auto unit = showUnit(where);
  if (!unit || !(unit->serves || (ours > 0 && unit->main == ours))) return std::nullopt;
  return unit;
}

std::string execStartText(const Installation& where, const fs::path& runs, const fs::path& executable) {
  return "quellin-backup 服务的 ExecStart 运行的是 " + runs.string() + "，不是本版本 " + executable.string() +
         "：重新启动它也仍是那个程序。请把 quellin-backup.service 的 ExecStart 改为 " + executable.string() +
         " --service，让 systemd 重新读取它（daemon-reload）；" + autoStep(where, "然后");
}

std::optional<std::string> execStartStep(const Installation& where, pid_t pid, const fs::path& executable) {
  const auto unit = unitOf(where, pid);
  if (!unit || !unit->program || unit->main != pid || buildIdOf(*unit->program) == buildIdOf(executable))
    return std::nullopt;
  return execStartText(where, *unit->program, executable);
}

// The unit's LUMORA_REGISTRY_ROOT line for this store, as systemd reads it:
// '%' doubled, quoted where the path holds a blank, a quote or a backslash.
std::string environmentLine(const fs::path& store) {
  std::string value = "LUMORA_REGISTRY_ROOT=";
  bool quote = false;
  for (const char c : store.string()) {
    if (c == '%') value += '%';
    if (c == ' ' || c == '"' || c == '\\') quote = true;
    value += c;
  }
  if (!quote) return "Environment=" + value;
  std::string quoted = "\"";
  for (const char c : value) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return "Environment=" + quoted + "\"";
}

// The step that gives the unit this installation's store: its file edited
// in place, systemd told, then this build's --auto, which starts it; one
// command a line.
std::string unitStoreStep(const Installation& where, const Unit& unit) {
  const fs::path file = unit.file.empty() ? fs::path("/etc/systemd/system/quellin-backup.service") : unit.file;
  // In sed's replacement '\\', '&' and the separator stand for themselves
  // only escaped.
  std::string replacement;
  for (const char c : environmentLine(where.registryRoot)) {
    if (c == '\\' || c == '&' || c == '|') replacement += '\\';
    replacement += c;
  }
  return "\n" +
         config::commandStep("要把 " + file.string() + " 中的 LUMORA_REGISTRY_ROOT 改为本安装现在的注册表存储，请运行",
                             asRoot("sed -i -e " +
                                    sys::shellWord("s|^Environment=\"\\?LUMORA_REGISTRY_ROOT=.*|" + replacement + "|") +
                                    " " + sys::shellWord(file.string()))) +
         "\n" + config::commandStep("然后要让 systemd 重新载入它，请运行", asRoot("systemctl daemon-reload")) + "\n" +
         config::commandStep("然后要由本程序启动这个服务，请运行", autoCommand(where));
}

// The unit whose service this installation's was (its state says so for
// this folder, moved along or not), given another store now: a reboot
// starts it there, and nothing serves here.
std::optional<Unit> unitOfAnotherStore(const Installation& where, const SchedulerState& state) {
  if (state.unitFor.empty() || state.unitFor != sys::folderIdentity(where.systemFolder)) return std::nullopt;
  const auto unit = showUnit(where);
  if (!unit || !unit->loaded || unit->serves) return std::nullopt;
  return unit;
}

std::string anotherStoreText(const Installation& where) {
  return "它的 LUMORA_REGISTRY_ROOT 不是本安装现在的注册表存储 " + where.registryRoot.string();
}

// Starts `executable --service` detached (its own session, not our child)
// and reads what it says until it lets go of its standard error: once it
// waits for the schedule (it said kServiceStarted), or when it ended.
struct Detached {
  bool started = false;
  std::string said;  // its words, one line
};
Detached startDetached(const fs::path& executable) {
  int said[2];
  if (::pipe2(said, O_CLOEXEC) != 0) return {false, std::strerror(errno)};
  // Made before the fork: the child only calls what is safe there.
  const std::string exe = executable.string();
  std::vector<std::string> env = {"LUMORA_BACKUP_DETACHED=1"};
  // No unit's invocation id either: started from one, it is not that unit's.
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("LUMORA_BACKUP_DETACHED=", 0) != 0 && std::string_view(*e).rfind("INVOCATION_ID=", 0) != 0)
      env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("--service"), nullptr};
  const std::string cannotRun = "无法运行 " + exe + "\n";
  // Started by root for an installation of another account, the service
  // runs as that account, as the hosts do.
  const auto account = sys::accountWrittenFor();
  const std::string cannotBecome =
      account ? "无法以本安装的账户 " + account->name + " 运行 " + exe + "：" : std::string();
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(said[0]);
    ::close(said[1]);
    return {false, std::strerror(errno)};
  }
  if (child == 0) {
    ::setsid();
    if (::fork() != 0) ::_exit(0);  // detached: not our child any more
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(said[1], 2);  // until it waits; then its log alone
    ::close_range(3, ~0U, 0);
    if (account && (::setgroups(account->groups.size(), account->groups.data()) != 0 ||
                    ::setgid(account->gid) != 0 || ::setuid(account->uid) != 0)) {
      // Only what is safe after a fork: the error's number, written by hand.
      char number[16];
      int at = sizeof number;
      number[--at] = '\n';
      for (int e = errno; at > 1 && (e > 0 || at == static_cast<int>(sizeof number) - 1); e /= 10)
        number[--at] = static_cast<char>('0' + e % 10);
      (void)!::write(2, cannotBecome.data(), cannotBecome.size());
      (void)!::write(2, "errno ", 6);
      (void)!::write(2, number + at, sizeof number - at);
      ::_exit(126);
    }
    ::execve(exe.c_str(), argv, envp.data());
    (void)!::write(2, cannotRun.data(), cannotRun.size());
    ::_exit(127);
  }
  ::close(said[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(said[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(said[0]);
  Detached out;
  out.started = text.find(kServiceStarted) != std::string::npos;
  for (const std::string& line : logLines(text))
    if (line.find(kServiceStarted) == std::string::npos) out.said += (out.said.empty() ? "" : " ") + line;
  return out;
}

// How long a tool waits for a service's answer (a reload heard, an account
// written) when no event of its own ends the wait: a safety net.
constexpr auto kAnswerWait = std::chrono::seconds(60);

// Waits until the service `pid` says in its account that it read the
// schedule after the reload `token` was asked: the reload it answered may
// be one a tool acting at the same time asked after ours (signals sent at
// once come as one), or it is in a run, after which it reads it. False
// when it ended, is stopped, or never said it.
bool heardReload(const Installation& where, pid_t pid, const std::string& token) {
  for (const auto until = std::chrono::steady_clock::now() + kAnswerWait; std::chrono::steady_clock::now() < until;) {
    const SchedulerState s = loadState(stateFileOf(where));
    const bool its = s.account.pid == pid;
    const std::string& heard = s.account.heard;
    if (its && (heard == token || (s.asked != token && !s.asked.empty() && heard == s.asked))) return true;
    if (hasEnded(pid) || isStopped(pid) || lockingServiceOf(where) != pid) return false;
    if (its && s.running && s.account.begun) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Waits until the process `pid` (0: whatever holds the pid file) keeps an
// account; why not this build's serves then, empty when it does.
std::string checkServes(const Installation& where, pid_t pid, const std::string& build, const std::string& said) {
  for (const auto until = std::chrono::steady_clock::now() + kAnswerWait; std::chrono::steady_clock::now() < until;) {
    const pid_t holder = lockingServiceOf(where);
    const SchedulerState s = loadState(stateFileOf(where));
    const pid_t serving = pid > 0 ? pid : holder;
    if (serving > 0 && s.account.pid == serving && holder == serving) {
      if (s.account.build == build) return "";
      return "本安装的自动备份服务（进程 " + std::to_string(serving) + "）启动后运行的不是本版本，而是 " +
             s.account.program + "。";
    }
    if (const auto line = serving > 0 ? lastLogLineWith(where, unwritableLinePrefix(serving)) : std::nullopt)
      return "自动备份服务已启动，但" + line->substr(line->find("无法写入状态文件")) + "：无法确认它在按调度备份。";
    if (pid > 0 && hasEnded(pid))
      return "自动备份服务（进程 " + std::to_string(pid) + "）启动后又结束了" + (said.empty() ? "。" : "：" + said);
    if (pid == 0 && holder <= 0) return "自动备份服务没有启动" + (said.empty() ? "。" : "：" + said);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "自动备份服务启动后一分钟内没有在状态中说明它在做什么" + (said.empty() ? "。" : "：" + said);
}

// The schedule, the archive and the state as the administrator's act
// writes them, once no earlier service can write over them.
void writeStart(const Installation& where, const XmlElement* schedule, const XmlElement& saved,
                const fs::path& archive, const Date& now) {
  if (schedule) return startAutomaticBackup(where, *schedule, archive, now);
  // --auto: the schedule and its next run stay as saved.
  SaveXmlFile(where.scheduleFile(), saved);
  recordArchive(where, archive);
  sys::RegistryStore(where.registryRoot)
      .write(std::string(config::kQuellinKey) + std::string(kSysBackUpValue), archive.string());
}

// The unit's main process now, once systemd names one.
pid_t mainOf(const Installation& where) {
  const auto unit = showUnit(where);
  return unit ? unit->main : 0;
}

}  // namespace

std::optional<std::string> movedUnitProblem(const Installation& where, const SchedulerState& state) {
  const auto unit = unitOfAnotherStore(where, state);
  if (!unit) return std::nullopt;
  return "本安装的自动备份服务原来由 systemd 的 quellin-backup 服务运行，" + anotherStoreText(where) +
         "（本安装是从原来的文件夹移过来的）：系统重启后它不会为这里备份。" + unitStoreStep(where, *unit);
}

namespace {

// The path as the service will find it, whatever its working folder: made
// absolute from this process's. A "." goes; a ".." stays, since after a
// link it leads elsewhere than its words.
fs::path absoluteFrom(const fs::path& path) {
  fs::path out;
  for (const fs::path& part : fs::absolute(path))
    if (part != ".") out /= part;
  return out;
}

ServiceStart serveSchedule(const Installation& where, const XmlElement* schedule, const fs::path& archive,
                           const std::function<Date()>& clock, const fs::path& executable,
                           const std::function<void(std::string_view)>& hook) {
  const Date now = clock();
  const std::string build = buildIdOf(executable);
  const std::string_view actor = schedule ? "“自动备份”" : "QuellinBackUp --auto";
  XmlElement saved = LoadXmlFile(where.scheduleFile());
  const LoadedState read = readState(stateFileOf(where), autoCommand(where));
  const SchedulerState& before = read.state;
  // A schedule never started here (saved by hand, or by an earlier build
  // without a next run) starts now, as the window starts one; a state that
  // was no state keeps the saved next run.
  std::optional<XmlElement> fresh;
  if (!schedule && ((!before.savedAt && !read.problem) || GetXmlAttribute(&saved, "NextActionDateTime", "").empty())) {
    fresh = WriteScheduleXml(ReadScheduleXml(&saved, now), now);
    schedule = &*fresh;
  }
  // Refused before anything is ended or written.
  if (const XmlElement& judged = schedule ? *schedule : saved; judged.name == "schedule")
    if (const auto never = neverRuns(ReadScheduleXml(&judged, now)))
      throw std::runtime_error(*never + "没有保存或启动任何内容：请在窗口中改正调度后按“自动备份”。");
  if (schedule ? !dueTime(*schedule, SchedulerState::startedAt(now)) : !dueTime(saved, before, now))
    throw std::runtime_error(std::string(kNoRunLeft));
  if (const auto problem = archivePathProblem(where, archive)) throw std::runtime_error(*problem);
  // The service writes it as the installation's account, whoever starts it.
  if (const auto problem = archiveFolderProblem(archive)) throw std::runtime_error(*problem);
  if (const auto problem = backupPlacesProblem(where, archive)) throw std::runtime_error(*problem);

  ServiceStart out;
  const auto nextDue = [&] {
    const XmlElement served = LoadXmlFile(where.scheduleFile());
    SchedulerState s = loadState(stateFileOf(where));
    if (s.makeUp) return std::optional<Date>(dueTime(served, s, now));
    if (const auto missed = missedRun(served, s, now, runningServiceOf(where) > 0, unendedRunInLog(where)))
      recordMissedRun(served, s, *missed, now);
    return dueTime(served, s, now);
  };
  const auto ask = [&](pid_t pid, const std::function<bool()>& signal) -> std::optional<bool> {
    // A stopped service answers nothing, and may be stopped holding the
    // state's lock, which the question would wait on for good.
    if (isStopped(pid)) return false;
    writeStart(where, schedule, saved, archive, now);
    const std::string token = sys::randomHex(8);
    updateState(where, [&](SchedulerState& s) { s.asked = token; });
    if (!signal()) return std::nullopt;
    return heardReload(where, pid, token);
  };

  const pid_t ours = runningServiceOf(where);
  const Serving serving = judgeServing(where, before, now, build);
  // Another installation's service, whose folder is still there: not ours
  // to end.
  if (serving.kind == Serving::Kind::Elsewhere && !serving.movedHere)
    return {servingProblem(where, serving, before, saved, now), "", std::nullopt};
  // Why the unit does not serve, and the step that mends it (the generic
  // one when empty); a detached service serves meanwhile, which a reboot
  // leaves none of.
  std::string unitFailed, unitStep;
  const auto fellBack = [&] {
    return "quellin-backup 服务没有启动（" + unitFailed + "）：已改为启动一个独立的自动备份服务（进程 " +
           std::to_string(runningServiceOf(where)) + "），它在系统重启后不会再运行。" +
           (!unitStep.empty() ? unitStep
                              : "请修好 quellin-backup.service（它的状态见 systemd 的 status），"
                                "让 systemd 重新读取它（daemon-reload）；" + autoStep(where, "然后"));
  };
  const auto unit = unitOf(where, ours);
  // A unit that runs this installation's service from the store of its
  // old place (the folder moved): started again, it would serve that
  // place. Stopped; a service of our own serves until it is mended.
  if (unit && serving.kind == Serving::Kind::Elsewhere && !unit->serves) {
    const ChildResult done = runChild({"systemctl", "stop", std::string(kUnit)});
    if (!done.ok()) return {"systemctl stop quellin-backup failed: " + done.reason(), "", std::nullopt};
    unitFailed = anotherStoreText(where);
    unitStep = unitStoreStep(where, *unit);
  } else if (unit) {
    if (serving.kind == Serving::Kind::Unwritable && serving.pid == unit->main) {
      writeStart(where, schedule, saved, archive, now);
      runChild({"systemctl", "reload", std::string(kUnit)});
      return {servingProblem(where, serving, before, saved, now), "", std::nullopt};
    }
    const bool current = serving.serves() && serving.pid == unit->main;
    if (current) {
      const auto heard = ask(unit->main, [&] { return runChild({"systemctl", "reload", std::string(kUnit)}).ok(); });
      if (!heard) return {"systemctl reload quellin-backup failed", "", std::nullopt};
      if (*heard) {
        out.due = nextDue();
        return out;
      }
      // Holding the lock without an answer (stopped, hung before its
      // account), it is replaced below as one that does not serve.
      if (lockingServiceOf(where) != unit->main)
        return {"quellin-backup 服务没有回应重新读取调度的请求：请查看 systemctl status quellin-backup。", "", std::nullopt};
    }
    // A unit whose ExecStart runs another program would run it again:
    // its ExecStart is the step, before anything is stopped.
    if (unit->program && buildIdOf(*unit->program) != build) {
      writeStart(where, schedule, saved, archive, now);
      return {execStartText(where, *unit->program, executable), "", std::nullopt};
    }
    // Replaced: stopped first, so that nothing of it writes after us.
    for (const char* verb : {"stop", "start"}) {
      if (std::string_view(verb) == "start") {
        if (const std::string why = recordEndedService(where, serving, Ended{true, false}, now, actor); !why.empty())
          return {why, "", std::nullopt};
        writeStart(where, schedule, saved, archive, now);
      }
      const ChildResult done = runChild({"systemctl", verb, std::string(kUnit)});
      if (!done.ok()) return {"systemctl " + std::string(verb) + " quellin-backup failed: " + done.reason(), "", std::nullopt};
    }
    out.notice = "quellin-backup 服务" + unitWas(serving) + "，已用 systemctl stop 和 systemctl start 重新启动。";
    out.problem = checkServes(where, mainOf(where), build, "");
    out.due = nextDue();
    return out;
  }

  // The unit this installation's service was, moved here since, while the
  // unit is given the old store: a reboot would leave nothing serving here.
  if (!unit)
    if (const auto other = unitOfAnotherStore(where, before)) {
      unitFailed = anotherStoreText(where);
      unitStep = unitStoreStep(where, *other);
    }

  // The unit of this installation that does not run (failed, stopped, its
  // program gone, or given this store again while a service of our own
  // served): started, a service of ours ended first, since the unit's would
  // find the lock held; when it does not start, a detached service serves
  // until the unit is mended, and that is said.
  Serving current = serving;
  if (!unit && serving.kind != Serving::Kind::Unwritable)
    if (const auto idle = showUnit(where); idle && idle->serves) {
      std::error_code ec;
      if (idle->program && !fs::exists(*idle->program, ec)) {
        unitFailed = "它的 ExecStart 运行的 " + idle->program->string() + " 不存在";
      } else {
        std::string ended;
        if (current.holds()) {
          const Ended how = endService(current.pid, clock, hook);
          if (!how.ended) return {unendedServiceText(where, current.pid), "", std::nullopt};
          if (const std::string why = recordEndedService(where, current, how, now, actor); !why.empty())
            return {why, "", std::nullopt};
          ended = "已结束本安装的自动备份服务（进程 " + std::to_string(current.pid) + "），";
          current = Serving{};
        }
        writeStart(where, schedule, saved, archive, now);
        const ChildResult started = runChild({"systemctl", "start", std::string(kUnit)});
        const std::string why = started.ok() ? checkServes(where, mainOf(where), build, "") : started.reason();
        if (why.empty()) {
          out.notice = ended + "quellin-backup 服务没有在运行，已用 systemctl start 启动了它。";
          out.due = nextDue();
          return out;
        }
        unitFailed = why;
      }
    }

  // One that cannot write its state runs on: replaced, the new one could
  // not either. It reads the schedule again, and its reason is told.
  if (serving.kind == Serving::Kind::Unwritable && lockingServiceOf(where) == serving.pid) {
    writeStart(where, schedule, saved, archive, now);
    ::kill(serving.pid, SIGHUP);
    out.problem = servingProblem(where, serving, before, saved, now);
    return out;
  }
  // One that serves reads the schedule again; one that holds the lock and
  // does not answer (stopped, or hung before its account) is replaced, as
  // one that does not serve.
  Serving ending = current;
  if (current.serves() && lockingServiceOf(where) == current.pid) {
    const auto heard = ask(current.pid, [&] { return ::kill(current.pid, SIGHUP) == 0; });
    if (heard && *heard) {
      out.due = nextDue();
      if (!unitFailed.empty()) out.problem = fellBack();
      return out;
    }
    // It ended meanwhile: this build's starts.
    if (lockingServiceOf(where) != current.pid) ending = Serving{};
  }
  if (ending.holds()) {
    const Ended how = endService(ending.pid, clock, hook);
    if (!how.ended) return {unendedServiceText(where, ending.pid), "", std::nullopt};
    if (const std::string why = recordEndedService(where, ending, how, now, actor); !why.empty())
      return {why, "", std::nullopt};
    out.notice = replacedServiceLine(ending.pid, ending);
  }
  writeStart(where, schedule, saved, archive, now);
  const Detached started = startDetached(executable);
  if (!started.started) {
    // Another start of this build won meanwhile: told to read the schedule again.
    const Serving other = judgeServing(where, loadState(stateFileOf(where)), now, build);
    if (other.serves() && lockingServiceOf(where) == other.pid)
      if (const auto heard = ask(other.pid, [&] { return ::kill(other.pid, SIGHUP) == 0; }); heard && *heard) {
        out.due = nextDue();
        return out;
      }
    out.notice.clear();
    out.problem = "自动备份服务没有启动：" +
                  (started.said.empty() ? std::string("它没有说明原因就结束了") : started.said);
    return out;
  }
  out.problem = checkServes(where, 0, build, started.said);
  out.due = nextDue();
  if (!unitFailed.empty() && out.problem.empty()) out.problem = fellBack();
  return out;
}

}  // namespace

ServiceStart serveAutomaticBackup(const Installation& where, const XmlElement* schedule, const fs::path& archive,
                                  const std::function<Date()>& clock, const fs::path& executable,
                                  const std::function<void(std::string_view)>& hook) {
  ServiceStart out = serveSchedule(where, schedule, absoluteFrom(archive), clock, executable, hook);
  // Served, but a run its database would refuse is no run to wait for.
  if (out.problem.empty() && out.due)
    if (const auto refused = lookAtDatabases(where, tellersPair()).refusal)
      out.problem = "到期时的自动备份（" + vb::formatGeneral(*out.due) + "）不会进行：" + *refused;
  return out;
}

namespace {

// When the process started, by the system's clock.
std::optional<Date> startOf(pid_t pid) {
  std::ifstream statIn(proc(pid, "stat"));
  std::string text;
  if (!std::getline(statIn, text)) return std::nullopt;
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i < 22 && rest >> field;) ++i;  // field 22 is the start time
  unsigned long long ticks = 0;
  if (!(rest >> ticks)) return std::nullopt;
  std::ifstream uptimeIn("/proc/uptime");
  double uptime = 0;
  if (!(uptimeIn >> uptime)) return std::nullopt;
  const double age = uptime - static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  const std::time_t started = std::time(nullptr) - static_cast<std::time_t>(age);
  std::tm local{};
  ::localtime_r(&started, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace

std::string heldRunText(const Installation& where, const Date& now, std::string_view act) {
  const SchedulerState state = loadState(stateFileOf(where));
  struct stat lock {};
  if (::stat((where.databaseFolder() / ".backup.lock").c_str(), &lock) != 0) return "";
  const pid_t holder = flockHolderOf(lock, {state.account.pid});
  if (holder <= 0) return "";
  const Serving serving = judgeServing(where, state, now, thisBuild());
  if (serving.pid == holder && state.running && serving.account.pid == holder) {
    const ServiceAccount& a = serving.account;
    std::string text = "本安装的自动备份服务（进程 " + std::to_string(holder) + "）自 " + shown(a.begun) +
                       " 起在做到期时间为 " + vb::formatGeneral(*state.running) + " 的自动备份，它的工作最近一次进展在 " +
                       shown(a.moved ? a.moved : a.begun) + "：";
    if (serving.kind == Serving::Kind::Stalled)
      return text + "它停住或挂起了：请先替换这个服务，再" + std::string(act) + "；" +
             config::commandStep("要替换它，请运行", autoCommand(where));
    return text + "请等它结束后再" + std::string(act) + "（它的经过记在日志 " + logFileOf(where).string() + " 中）。";
  }
  const auto started = startOf(holder);
  std::string cmdline;
  {
    std::ifstream in(proc(holder, "cmdline"), std::ios::binary);
    for (std::string arg; std::getline(in, arg, '\0');) cmdline += (cmdline.empty() ? "" : " ") + arg;
  }
  return "进程 " + std::to_string(holder) + "（" + (cmdline.empty() ? programOf(holder) : cmdline) + "）" +
         (started ? "自 " + vb::formatGeneral(*started) + " 起" : std::string()) +
         "在备份或还原本安装：请等它结束后再试；它若停住了，请结束它（kill " + std::to_string(holder) + "）。";
}

}  // namespace lumora::backup
