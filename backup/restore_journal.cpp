// The restore's journal on disk: one line a fact, "word value".
#include "backup/restore_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <fstream>
#include <tuple>
#include <system_error>

#include "backup/archive.h"
#include "backup/bounded_calls.h"
#include "config/tool_command.h"
#include "platform/sys/account_files.h"
#include "platform/sys/shell_word.h"
#include "platform/sys/restore_room.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

// Appends the text and syncs the file; the folder too when the file is new.
void appendSynced(const fs::path& path, const std::string& text, bool created) {
  // A new journal never joins one that stands.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | (created ? O_EXCL : 0), 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "Cannot open " + path.string());
  if (created) sys::giveNewFileToAccount(path, 0600, fd);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      throw std::system_error(err, std::generic_category(), "Cannot write " + path.string());
    }
    done += static_cast<std::size_t>(n);
  }
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0) throw std::system_error(err, std::generic_category(), "Cannot sync " + path.string());
  if (created) syncPath(path.parent_path());
}

}  // namespace

fs::path besideFolder(const fs::path& folder, std::string_view what) {
  const fs::path clean = folder.lexically_normal();
  const fs::path f = clean.filename().empty() ? clean.parent_path() : clean;
  return f.parent_path() / ("." + f.filename().string() + "." + std::string(what));
}

bool isAbsent(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::not_found;
}

namespace {

// The upload folder as resolved: every link followed, as far as it exists.
fs::path resolvedUploadFolder(const Installation& where) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(where.uploadFolder, ec);
  if (ec) return where.uploadFolder.lexically_normal();
  const fs::path resolved = fs::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal() : resolved;
}

// Where a path lies for a rename: its file system and the mount it is
// reached through (a rename fails across either, also between two mounts
// of one file system, as a bind mount makes).
struct Place {
  dev_t device = 0;
  std::uint64_t mount = 0, inode = 0;
  bool sameMount(const Place& o) const { return device == o.device && mount == o.mount; }
};

std::optional<Place> placeOf(const fs::path& p) {
  struct statx sx {};
  if (::statx(AT_FDCWD, p.c_str(), 0, STATX_INO | STATX_MNT_ID, &sx) != 0) return std::nullopt;
  return Place{makedev(sx.stx_dev_major, sx.stx_dev_minor), (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0,
               sx.stx_ino};
}

// The place of `p`, or of the nearest folder above it that is there.
std::optional<Place> placeOfNearest(fs::path p) {
  for (;; p = p.parent_path()) {
    if (const auto place = placeOf(p)) return place;
    if (p == p.parent_path() || p.empty()) return std::nullopt;
  }
}

// Whether the folder is the top of a mount: its parent lies on another
// one (or it is the root).
bool isMountPoint(const fs::path& folder) {
  const auto self = placeOf(folder), parent = placeOf(folder / "..");
  return self && parent && (!self->sameMount(*parent) || self->inode == parent->inode);
}

// Where the restore keeps the upload files' `what` ("staging", "aside") on
// the folder's own file system: inside the folder when it is a mount point
// of its own, or when this account can make no folder beside it (the top
// of another disk, root's, for the hosts' account), else beside it; and the
// other of the two, where a run of another account may have put them (none
// for a mount point). One a restore left stays where it lies.
struct Rooms {
  fs::path chosen, other;
};
Rooms uploadRooms(const Installation& where, std::string_view what) {
  const fs::path folder = resolvedUploadFolder(where);
  const fs::path inside = folder / std::string(what == "staging" ? sys::kRestoreStagingName : sys::kRestoreAsideName);
  if (isMountPoint(folder)) return {inside, {}};
  const fs::path beside = besideFolder(folder, "restore-" + std::string(what));
  if (!isAbsent(beside) || (isAbsent(inside) && sys::accountMayWrite(folder.parent_path()))) return {beside, inside};
  return {inside, beside};
}

}  // namespace

StagingPaths stagingOf(const Installation& where) {
  const fs::path files = uploadRooms(where, "staging").chosen;
  bounded::folder(files);
  return {files, where.databaseFolder() / ".restore-staging", where.registryRoot / ".machine.key.restore"};
}

fs::path fileAsideBase(const Installation& where) {
  const fs::path aside = uploadRooms(where, "aside").chosen;
  bounded::folder(aside);
  return aside;
}

fs::path otherFileStaging(const Installation& where) { return uploadRooms(where, "staging").other; }

fs::path otherFileAsideBase(const Installation& where) { return uploadRooms(where, "aside").other; }

fs::path earlierFileStaging(const Installation& where) { return besideFolder(where.uploadFolder, "restore-staging"); }

fs::path earlierFileAsideBase(const Installation& where) { return besideFolder(where.uploadFolder, "restore-aside"); }

bool onUploadFileSystem(const Installation& where, const fs::path& p) {
  const auto a = placeOfNearest(p), b = placeOfNearest(resolvedUploadFolder(where));
  return a && b && a->sameMount(*b);
}

fs::path keyAsideBase(const Installation& where) { return where.registryRoot / "machine.key.aside"; }

namespace {

// The number of a numbered name (base.N, N from 2), 1 for base itself, 0
// for any other name.
unsigned long copyNumber(const std::string& name, const std::string& base) {
  if (name == base) return 1;
  if (name.size() <= base.size() + 1 || name.compare(0, base.size() + 1, base + ".") != 0) return 0;
  const std::string digits = name.substr(base.size() + 1);
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  const unsigned long n = std::stoul(digits);
  return n >= 2 ? n : 0;
}

}  // namespace

bool isNumberedCopy(const fs::path& p, const fs::path& base) {
  const fs::path a = p.lexically_normal(), b = base.lexically_normal();
  return a.parent_path() == b.parent_path() && copyNumber(a.filename().string(), b.filename().string()) > 0;
}

std::vector<fs::path> numberedCopies(const fs::path& base) {
  std::vector<std::pair<unsigned long, fs::path>> found;
  std::error_code ec;
  const std::string name = base.filename().string();
  for (auto it = fs::directory_iterator(base.parent_path(), ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    if (const unsigned long n = copyNumber(it->path().filename().string(), name)) found.emplace_back(n, it->path());
  std::sort(found.begin(), found.end());
  std::vector<fs::path> out;
  for (auto& [n, p] : found) out.push_back(std::move(p));
  return out;
}

std::vector<NotRemoved> removeAll(const std::vector<fs::path>& paths) {
  std::vector<NotRemoved> left;
  for (const fs::path& p : paths) {
    std::error_code ec;
    fs::remove_all(p, ec);
    // Said removed only once it is gone.
    if (!isAbsent(p)) left.push_back({p, ec ? ec.message() : std::string("无法删除")});
  }
  return left;
}

std::vector<NotRemoved> removeStaging(const StagingPaths& staging) {
  return removeAll({staging.files, staging.databases, staging.key});
}

std::vector<std::string> notRemovedLines(const std::vector<NotRemoved>& left) {
  if (left.empty()) return {};
  std::vector<std::string> lines{std::string(kStagingNotRemoved)};
  std::string words;
  for (const NotRemoved& n : left) {
    lines.push_back("  " + n.path.string() + "（" + n.why + "）");
    words += " " + sys::shellWord(n.path.string());
  }
  // Another account's files (root's) go only as that account.
  lines.push_back(config::commandStep("要删除它们，请运行", asRoot("rm -rf --" + words)));
  return lines;
}

std::string withSize(const fs::path& p) {
  std::error_code ec;
  std::uint64_t bytes = 0;
  const auto st = fs::symlink_status(p, ec);
  if (fs::is_regular_file(st)) bytes = fs::file_size(p, ec);
  if (fs::is_directory(st))
    for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_regular_file(ec) && !it->is_symlink(ec)) bytes += it->file_size(ec);
  return "  " + p.string() + "（" + std::to_string(ec ? 0 : bytes) + " 字节）";
}

fs::path RestoreJournal::pathOf(const Installation& where) { return where.databaseFolder() / "restore.journal"; }

std::optional<RestoreJournal> RestoreJournal::find(const Installation& where) {
  const fs::path path = pathOf(where);
  if (isAbsent(path)) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    throw std::runtime_error(path.string() + (ec ? "：" + ec.message() : "：不是文件"));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::system_error(errno, std::generic_category(), "Cannot read " + path.string());
  RestoreJournal j;
  j.path_ = path;
  // The staging is where this version puts it, should the lines naming it
  // be missing.
  j.staging_ = stagingOf(where);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    // A line without its end was never synced: the step it announces never began.
    const std::string_view line(text.data() + start, nl - start);
    const auto sp = line.find(' ');
    j.apply(line.substr(0, sp), sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1));
  }
  j.refuseForeignPaths(where);
  return j;
}

void RestoreJournal::refuseForeignPaths(const Installation& where) const {
  const StagingPaths own = stagingOf(where);
  const auto same = [](const fs::path& a, const fs::path& b) { return a.lexically_normal() == b.lexically_normal(); };
  // The upload files' staging and aside copies of an earlier version lay
  // beside the folder as named.
  const fs::path other = otherFileStaging(where);
  if (!same(staging_.files, own.files) && !same(staging_.files, earlierFileStaging(where)) &&
      (other.empty() || !same(staging_.files, other)))
    throw JournalDamaged("staging-files " + staging_.files.string());
  for (const auto& [word, named, expected] : {std::tuple{"staging-databases", staging_.databases, own.databases},
                                              std::tuple{"staging-key", staging_.key, own.key}})
    if (!same(named, expected)) throw JournalDamaged(std::string(word) + " " + named.string());
  for (const fs::path& p : fileAsides_)
    if (!isNumberedCopy(p, fileAsideBase(where)) && !isNumberedCopy(p, earlierFileAsideBase(where)) &&
        (otherFileAsideBase(where).empty() || !isNumberedCopy(p, otherFileAsideBase(where))))
      throw JournalDamaged("aside-files " + p.string());
  for (const fs::path& p : keyAsides_)
    if (!isNumberedCopy(p, keyAsideBase(where))) throw JournalDamaged("aside-key " + p.string());
  const auto members = defaultDatabases();
  for (const JournalDatabase& d : databases_)
    if (std::none_of(members.begin(), members.end(), [&](const DatabaseName& m) { return m.member == d.member; }))
      throw JournalDamaged("database " + d.name + " " + d.member);
}

RestoreJournal RestoreJournal::begin(const Installation& where, const std::string& id, const fs::path& archive,
                                     const StagingPaths& staging) {
  RestoreJournal j;
  j.path_ = pathOf(where);
  // The archive's line is for whoever reads the journal; no run needs it.
  const std::string text = "restore " + id + "\narchive " + archive.string() + "\nstaging-files " +
                           staging.files.string() + "\nstaging-databases " + staging.databases.string() +
                           "\nstaging-key " + staging.key.string() + "\n";
  appendSynced(j.path_, text, true);
  j.id_ = id;
  j.archive_ = archive.string();
  j.staging_ = staging;
  return j;
}

bool RestoreJournal::idKnown() const {
  // As sys::randomHex(16) makes it.
  return id_.size() == 32 && id_.find_first_not_of("0123456789abcdef") == std::string::npos;
}

void RestoreJournal::add(std::string_view word, const std::string& value) {
  appendSynced(path_, std::string(word) + " " + value + "\n", false);
  apply(word, value);
}

void RestoreJournal::remove() {
  fs::remove(path_);
  syncPath(path_.parent_path());
}

void RestoreJournal::apply(std::string_view word, std::string_view value) {
  if (word == "restore") id_ = value;
  if (word == "archive") archive_ = value;
  if (word == "staging-files") staging_.files = fs::path(value);
  if (word == "staging-databases") staging_.databases = fs::path(value);
  if (word == "staging-key") staging_.key = fs::path(value);
  if (word == "database") {
    const auto sp = value.find(' ');
    if (sp != std::string_view::npos)
      databases_.push_back({std::string(value.substr(0, sp)), std::string(value.substr(sp + 1))});
  }
  if (word == "aside-files") fileAsides_.emplace_back(value);
  if (word == "aside-key") keyAsides_.emplace_back(value);
  if (word == "step" && (value == "files" || value == "key")) liveStepBegun_ = true;
}

}  // namespace lumora::backup
