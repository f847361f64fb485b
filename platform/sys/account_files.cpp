/*
 * Lets a process running as root leave files and folders that an ordinary account can use.
 * writeForOwnerOf comes first: it takes the owner of a folder as that account and keeps it in
 * state shared by the rest. The hand-over functions then change owner and mode and make sure that
 * the account can enter the folders above. The read and write checks judge by mode bits, because
 * asking the system would answer for root. Without an account nothing is handed over, and the
 * checks ask about the process itself.
 */
#include "platform/sys/account_files.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>

namespace lumora::sys {
namespace fs = std::filesystem;

namespace {

// Guards both gAccount and gReached, which belong together: the folders are remembered for the
// current account only.
std::mutex gMutex;
std::optional<FileAccount> gAccount;
// Folders the account was found to reach, with every folder above them.
std::set<std::string> gReached;

// Whether the entry lets the account do what `ownerBits` (S_IRUSR,
// S_IWUSR, S_IXUSR, or'ed) name, by its owner, its group or the others.
bool allows(const struct stat& st, const FileAccount& a, mode_t ownerBits) {
  // As in the kernel, just one class counts: an owner without the bit is refused even if the
  // others have it.
  if (st.st_uid == a.uid) return (st.st_mode & ownerBits) == ownerBits;
  const bool member = st.st_gid == a.gid || std::find(a.groups.begin(), a.groups.end(), st.st_gid) != a.groups.end();
  // Moves the owner bits to the class that applies: 0500 (read and enter) becomes 0050 for a group
  // member and 0005 for others.
  const mode_t bits = member ? ownerBits >> 3 : ownerBits >> 6;
  return (st.st_mode & bits) == bits;
}

std::string ownerText(const FileAccount& a) { return "本安装的账户 " + a.name; }

// The first folder above `path` (absolute) that does not let the account
// in; empty when it reaches it.
fs::path shutOutBy(const fs::path& path, const FileAccount& a) {
  std::vector<fs::path> above;
  for (fs::path p = path.parent_path(); !p.empty(); p = p.parent_path()) {
    {
      const std::lock_guard<std::mutex> held(gMutex);
      // Folders are remembered from the top down, so a known one proves that those above it were
      // reached too, and the climb can stop.
      if (gReached.count(p.string())) break;
    }
    above.push_back(p);
    if (p == p.root_path()) break;
  }
  // From the top down: the first one that shuts it out is the one to name.
  for (auto it = above.rbegin(); it != above.rend(); ++it) {
    struct stat st {};
    // Passing through needs only the execute bit. A folder that cannot be examined counts as shut.
    if (::stat(it->c_str(), &st) != 0 || !allows(st, a, S_IXUSR)) return *it;
    const std::lock_guard<std::mutex> held(gMutex);
    gReached.insert(it->string());
  }
  return {};
}

// The path from the root, as the folders above it are judged.
fs::path fromRoot(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  return ec ? path : absolute.lexically_normal();
}

[[noreturn]] void refuse(const std::string& text) { throw std::runtime_error(text); }

}  // namespace

void writeForOwnerOf(const fs::path& folder) {
  std::optional<FileAccount> account;
  struct stat st {};
  // An account is set only when root works on a folder owned by someone else; in other cases the
  // call clears an earlier one.
  if (::geteuid() == 0 && ::stat(folder.c_str(), &st) == 0 && st.st_uid != 0) {
    FileAccount a;
    a.uid = st.st_uid;
    a.gid = st.st_gid;
    // Number and folder group stand in when the user database has no entry for the owner.
    a.name = std::to_string(a.uid);
    if (const passwd* pw = ::getpwuid(a.uid)) {
      a.gid = pw->pw_gid;
      a.name = pw->pw_name;
      int n = 64;
      std::vector<gid_t> groups(static_cast<std::size_t>(n));
      // A negative result means the array was too small, and n then holds the number needed: with
      // 100 groups, 64 fails and the second call gets 100.
      if (::getgrouplist(pw->pw_name, a.gid, groups.data(), &n) < 0) {
        groups.resize(static_cast<std::size_t>(n));
        ::getgrouplist(pw->pw_name, a.gid, groups.data(), &n);
      }
      groups.resize(static_cast<std::size_t>(std::max(n, 0)));
      a.groups = std::move(groups);
    }
    if (a.groups.empty()) a.groups = {a.gid};
    account = std::move(a);
  }
  const std::lock_guard<std::mutex> held(gMutex);
  gAccount = std::move(account);
  // What the previous account could reach says nothing about the new one.
  gReached.clear();
}

std::optional<FileAccount> accountWrittenFor() {
  const std::lock_guard<std::mutex> held(gMutex);
  return gAccount;
}

std::string installationAccountName() {
  if (const auto account = accountWrittenFor()) return account->name;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  return std::to_string(::geteuid());
}

void giveToAccount(const fs::path& path, mode_t mode, int fd) {
  const auto account = accountWrittenFor();
  if (!account) return;
  // A descriptor from the caller is used and left open. Otherwise the path is opened without
  // following a final link, so the link's target is not given away, and without waiting on a pipe.
  const int own = fd >= 0 ? fd : ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // The error is kept before close can overwrite errno. The owner changes before the mode because
  // chown may clear special mode bits.
  const int error = own < 0                                        ? errno
                    : ::fchown(own, account->uid, account->gid) != 0 ? errno
                    : ::fchmod(own, mode) != 0                        ? errno
                                                                      : 0;
  if (fd < 0 && own >= 0) ::close(own);
  if (error != 0)
    refuse("本程序以 root 运行，无法把 " + path.string() + " 交给" + ownerText(*account) + "（" +
           std::strerror(error) + "）：Web服务器和以这个账户运行的本程序将读不到它。");
  // Owning the file is not enough if a folder above is closed. The new owner and mode stay in
  // place when this throws.
  if (const fs::path shut = shutOutBy(fromRoot(path), *account); !shut.empty())
    refuse("本程序以 root 运行，把 " + path.string() + " 交给了" + ownerText(*account) + "，但这个账户进不了文件夹 " +
           shut.string() + "，读不到它，Web服务器也读不到：请让账户 " + account->name + " 可以进入这个文件夹后再运行本程序。");
}

void giveNewFileToAccount(const fs::path& path, mode_t mode, int fd) {
  try {
    // On failure the descriptor is closed and the file removed, so the caller must not use or
    // close fd after an exception; on success it stays open.
    giveToAccount(path, mode, fd);
  } catch (...) {
    ::close(fd);
    ::unlink(path.c_str());
    throw;
  }
}

void giveNewArchiveToAccount(const fs::path& path, mode_t mode, int fd) {
  const auto account = accountWrittenFor();
  if (!account) return;
  struct stat folder {};
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  // An archive written to a folder that the account does not own keeps its present owner.
  if (::stat(parent.c_str(), &folder) != 0 || folder.st_uid != account->uid) return;
  giveNewFileToAccount(path, mode, fd);
}

void makeFoldersForAccount(const fs::path& folder, mode_t mode) {
  if (!accountWrittenFor()) {
    fs::create_directories(folder);
    return;
  }
  std::vector<fs::path> missing;
  std::error_code ec;
  // Climbs to the first entry that exists; for /srv/a/b with only /srv present it collects b, then
  // a. A dangling link counts as existing.
  for (fs::path p = folder.lexically_normal(); !p.empty() && !fs::exists(fs::symlink_status(p, ec));
       p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), mode) != 0) {
      // Happens when another process was faster, or for a trailing slash: "a/b/" is listed after
      // "a/b", which has just been made.
      if (errno == EEXIST && fs::is_directory(*it, ec)) continue;
      throw fs::filesystem_error("cannot create the folder", *it, std::error_code(errno, std::generic_category()));
    }
    // Also sets the exact mode, which mkdir had reduced by the umask.
    giveToAccount(*it, mode);
  }
  if (!fs::is_directory(folder, ec))
    throw fs::filesystem_error("cannot create the folder", folder, std::make_error_code(std::errc::not_a_directory));
}

int accountCannotRead(const fs::path& path, bool folder) {
  const auto account = accountWrittenFor();
  // Returns 0 when readable, otherwise an errno value. A folder must allow both listing and
  // entering.
  if (!account) return ::access(path.c_str(), folder ? R_OK | X_OK : R_OK) == 0 ? 0 : errno;
  if (!shutOutBy(fromRoot(path), *account).empty()) return EACCES;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno;
  return allows(st, *account, folder ? S_IRUSR | S_IXUSR : S_IRUSR) ? 0 : EACCES;
}

bool accountMayWrite(const fs::path& folder) {
  // A read-only mount takes nothing, whoever asks.
  struct statvfs mount {};
  if (::statvfs(folder.c_str(), &mount) == 0 && (mount.f_flag & ST_RDONLY) != 0) {
    errno = EROFS;
    return false;
  }
  const auto account = accountWrittenFor();
  if (!account) return ::access(folder.c_str(), W_OK | X_OK) == 0;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return false;
  // Appending "." makes the folder itself one of the parents examined: "/srv/up/." has the parent
  // "/srv/up".
  if (allows(st, *account, S_IWUSR | S_IXUSR) && shutOutBy(fromRoot(folder) / ".", *account).empty())
    return true;
  // Set last, because the calls before may have left another value; callers find the reason for a
  // false in errno.
  errno = EACCES;
  return false;
}

}  // namespace lumora::sys
