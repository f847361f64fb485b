// The restore: every member staged beside its target and checked before
// anything live changes; then, under the restore's journal, the databases,
// each replaced as one transaction that also writes the restore's mark,
// the upload files and the machine key renamed in with the replaced ones
// kept aside until the end. A restore cut short is settled by the next run:
// rolled back while no database holds its mark, carried forward once one does.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "backup/archive.h"
#include "backup/bounded_calls.h"
#include "backup/hand_backup.h"
#include "backup/core.h"
#include "backup/engines.h"
#include "backup/restore_journal.h"
#include "backup/upload_pack.h"
#include "backup/upload_walk.h"
#include "backup/run_lock.h"
#include "backup/watcher.h"
#include "config/lock_wait.h"
#include "config/quellin.h"
#include "platform/sys/registry_restarts.h"
#include "config/store_mark.h"
#include "config/store_places.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "platform/value/value.h"
#include "platform/sys/account_files.h"
#include "platform/sys/random.h"
#include "platform/sys/registry.h"
#include "platform/sys/restore_room.h"
#include "platform/sys/settings.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kKeyMember = "registry/machine.key";
// The values of the store that are kept protected under the machine key.
constexpr const char* kProtectedValues[] = {"ConnectString", "DataSource", "UserName", "PassWord"};
constexpr std::string_view kKeyAsideName = "machine.key.aside";

std::string failureForm(long number, std::string_view description) {
  return std::to_string(number) + " " + std::string(kRestoreRoutine) + " " + std::string(description);
}

// The aside journal of earlier versions, whose copies stay the administrator's.
fs::path legacyJournalOf(const Installation& where) { return where.databaseFolder() / "restore.aside"; }

std::vector<std::string> legacyLines(const Installation& where) {
  std::vector<std::string> lines;
  std::ifstream j(legacyJournalOf(where));
  for (std::string line; std::getline(j, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// `base`, or the first of base.2, base.3, ... that is free: aside copies an
// earlier version left are the administrator's, and no run puts its own
// over them.
fs::path freeName(const fs::path& base) {
  fs::path p = base;
  for (int n = 2; !isAbsent(p); ++n) p = base.string() + "." + std::to_string(n);
  return p;
}

std::string connectStringOf(const Installation& where) {
  const config::quellin component(where.registryRoot);
  return component.ConnectString();
}

// The staging folders of one restore, made afresh (what an earlier version
// left there goes); they stay when the restore is cut short, and go with
// its end.
class Staging {
 public:
  explicit Staging(const StagingPaths& paths) : paths_(paths) {
    // What is left is named, with the step, as the run rolls back.
    if (!removeStaging(paths_).empty()) throw ArchiveRefused("上次还原暂存的文件无法删除，本次还原无法开始。");
    sys::makeFoldersForAccount(paths_.databases);
  }
  fs::path pathFor(const std::string& name) {
    fs::path p;
    if (name.rfind(kUploadMemberPrefix, 0) == 0) {
      p = paths_.files / name.substr(kUploadMemberPrefix.size());
    } else if (name == kKeyMember) {
      p = paths_.key;
    } else {
      p = paths_.databases / fs::path(name).filename();
    }
    // Folders the account owns from the moment they are made: a cut run
    // leaves nothing it cannot remove.
    if (const fs::path folder = p.parent_path(); folder != made_) {
      sys::makeFoldersForAccount(folder);
      made_ = folder;
    }
    return p;
  }
  // The folder that exists already whose file system a member is staged on.
  fs::path roomFor(const std::string& name) const {
    if (name.rfind(kUploadMemberPrefix, 0) == 0) return paths_.files.parent_path();
    if (name == kKeyMember) return paths_.key.parent_path();
    return paths_.databases;
  }
  // The room the members need where they are staged, per file system.
  std::map<dev_t, std::pair<fs::path, std::uint64_t>> needs(const ListedMembers& members) const {
    std::map<std::string, std::uint64_t> byFolder;
    for (std::size_t i = 0; i < members.count(); ++i) {
      const std::string_view name = members.name(i);
      const std::string kind = name.rfind(kUploadMemberPrefix, 0) == 0 ? std::string(kUploadMemberPrefix) : std::string(name);
      byFolder[roomFor(kind)] += members.size(i);
    }
    std::map<dev_t, std::pair<fs::path, std::uint64_t>> out;
    for (const auto& [folder, bytes] : byFolder) {
      struct stat st {};
      if (::stat(folder.c_str(), &st) != 0) throw std::system_error(errno, std::generic_category(), folder);
      auto& need = out.try_emplace(st.st_dev, folder, 0).first->second;
      need.second += bytes;
    }
    return out;
  }

 private:
  StagingPaths paths_;
  fs::path made_;
};

// The room a restore may stage into on the file system of a folder: what
// is free now (so what was staged before is already counted) less the
// reserve, which is a share of the whole file system.
class Room {
 public:
  explicit Room(const Options& options) : options_(options) {}

  struct Measure {
    std::uint64_t room = 0, reserve = 0;
  };
  Measure at(const fs::path& folder) const {
    const DiskSpace d = options_.diskSpace ? options_.diskSpace(folder) : diskSpaceOf(folder);
    const double share = std::clamp(options_.restoreReservePercent, 0.0, 100.0) / 100.0;
    const auto reserve = static_cast<std::uint64_t>(static_cast<long double>(d.total) * share);
    return {d.free > reserve ? d.free - reserve : 0, reserve};
  }

  // The staging of all members together, per file system, when a leading
  // manifest names them: refused before a byte is written, since the sizes
  // an archive declares may be far beyond what it holds.
  void refuseWithout(const std::map<dev_t, std::pair<fs::path, std::uint64_t>>& needs) const {
    for (const auto& [device, need] : needs) {
      const Measure m = at(need.first);
      if (need.second > m.room) refuse(need.second, m);
    }
  }

  // The check of one member as it starts and streams: its room is read as
  // it starts, and the bytes it declares or comes to must stay within it.
  std::function<void(std::uint64_t)> forMember(const fs::path& folder) const {
    return [this, m = at(folder)](std::uint64_t bytes) {
      if (bytes > m.room) refuse(bytes, m);
    };
  }

 private:
  [[noreturn]] void refuse(std::uint64_t need, const Measure& m) const {
    char percent[32];
    std::snprintf(percent, sizeof percent, "%g", std::clamp(options_.restoreReservePercent, 0.0, 100.0));
    throw ArchiveRefused("磁盘空间不足，无法还原：需要 " + std::to_string(need) + " 字节，可用 " +
                         std::to_string(m.room) + " 字节（另留磁盘的 " + percent + "%，" + std::to_string(m.reserve) +
                         " 字节，由 " + std::string(kReserveSetting) + " 设定）");
  }
  const Options& options_;
};

// The upload files' staging made where their renames stay on the upload
// folder's file system (the aside folder lies beside it), before a byte is
// staged; ArchiveRefused when it cannot be.
void placeFileStaging(const Installation& where, const StagingPaths& staging) {
  try {
    sys::makeFoldersForAccount(staging.files);
  } catch (const std::exception& e) {
    throw ArchiveRefused(std::string(kStagingUnplaced) + staging.files.string() + "（" + e.what() + "）");
  }
  if (!onUploadFileSystem(where, staging.files))
    throw ArchiveRefused(std::string(kStagingUnplaced) + staging.files.string() + "（不在上传文件夹 " +
                         where.uploadFolder.string() + " 所在的文件系统上）");
}

// The folders of the staged upload files that are another installation's
// (an archive packed before backups judged every folder may hold one found
// inside the upload folder then): taken out of the staging, so that the
// restore never brings another's store, record or files back; one line
// says which, or none when there are none.
std::optional<std::string> leaveOutOthersFolders(const Installation& where, const StagingPaths& staging) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(staging.files, ec))) return std::nullopt;
  const config::InnerPlaces judge(where.registryRoot, staging.files);
  std::vector<config::InnerPlace> found;
  for (const auto& e : fs::recursive_directory_iterator(staging.files))
    if (!e.is_symlink() && e.is_regular_file() && config::InnerPlaces::isJudged(e.path().native()))
      if (auto f = judge.anothers(e.path())) found.push_back(std::move(*f));
  if (found.empty()) return std::nullopt;
  // A folder inside one taken out goes with it, unsaid.
  std::sort(found.begin(), found.end(),
            [](const config::InnerPlace& a, const config::InnerPlace& b) { return a.folder < b.folder; });
  std::string folders;
  std::vector<fs::path> gone;
  for (const config::InnerPlace& f : found) {
    if (std::any_of(gone.begin(), gone.end(), [&](const fs::path& g) { return config::isInside(f.folder, g); }))
      continue;
    gone.push_back(f.folder);
    fs::remove_all(f.folder);
    folders += (folders.empty() ? "" : "、") + std::string(kUploadMemberPrefix) +
               f.folder.lexically_relative(staging.files).generic_string();
    if (!f.storeId.empty()) folders += "（编号 " + f.storeId + "）";
  }
  return "备份文件中的 " + folders +
         " 是另一个安装的文件夹（其中有它的注册表存储或位置记录）：还原没有放回其中的任何文件，上传文件夹中的那些位置保持原样。";
}

// Each staged upload file's target, where it really lies: one a link would
// lead out of the upload folder is refused before anything live changes;
// ArchiveRefused.
void refuseTargetsOutside(const Installation& where, const StagingPaths& staging) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(staging.files, ec))) return;
  const fs::path upload = config::realPlace(where.uploadFolder);
  std::map<fs::path, bool> judged;  // by the target's folder
  for (const auto& e : fs::recursive_directory_iterator(staging.files)) {
    if (e.is_symlink() || !e.is_regular_file()) continue;
    const fs::path rel = e.path().lexically_relative(staging.files);
    const fs::path folder = where.uploadFolder / rel.parent_path();
    auto [it, fresh] = judged.try_emplace(folder, true);
    if (!fresh) continue;
    const fs::path real = config::realPlace(folder);
    it->second = config::isInside(real, upload);
    if (!it->second)
      throw ArchiveRefused("备份文件中的 " + std::string(kUploadMemberPrefix) + rel.generic_string() + " 要还原到 " +
                           (where.uploadFolder / rel).string() + "，那里经由链接实际位于上传文件夹之外（" +
                           real.string() + "）：本程序不会写上传文件夹之外的文件。请删除这个链接后再还原。");
  }
}

// The checks before anything live changes that the reader leaves (it
// judged every member against the manifest); throws ArchiveRefused.
Manifest verify(const ReadResult& read, Engine& engine, Staging& staging, const Options& options) {
  if (!read.manifest) throw ArchiveRefused("备份文件不完整：没有清单");
  const Manifest& manifest = *read.manifest;
  const auto found = [&](const std::string& name) {
    return std::any_of(read.others.begin(), read.others.end(), [&](const MemberInfo& m) { return m.name == name; });
  };
  if (manifest.engine != engine.name())
    throw ArchiveRefused("备份文件来自另一种数据库（" + manifest.engine + "），当前连接使用 " + engine.name());
  const long long known = options.programSchemaVersion ? *options.programSchemaVersion
                                                       : db::loadSchema(db::defaultSchemaDir()).version;
  for (const Manifest::Database& d : manifest.databases) {
    if (d.member.empty()) continue;
    if (!found(d.member)) throw ArchiveRefused("备份文件不完整，缺少：" + d.member);
    if (d.schemaVersion && *d.schemaVersion > known)
      throw ArchiveRefused("备份文件的数据库版本 " + std::to_string(*d.schemaVersion) + " 比本程序的版本 " +
                           std::to_string(known) + " 新");
    const std::string problem = engine.checkBackup(staging.pathFor(d.member));
    if (!problem.empty()) throw ArchiveRefused("备份文件中的数据库无法读取：" + d.member + "：" + problem);
  }
  for (const MemberInfo& m : read.others)
    if (m.name == kKeyMember && m.size != 32) throw ArchiveRefused("备份文件中的密钥文件无效");
  return manifest;
}

// An archive whose databases are not the installation's (an older archive
// of the pair in an installation of another database, or another
// installation's) is refused whole; ArchiveRefused.
void refuseOtherDatabases(const Manifest& manifest, const OwnDatabases& databases) {
  const std::vector<DatabaseName>& own = databases.own;
  std::string ours;
  for (const DatabaseName& d : own) ours += (ours.empty() ? "" : "、") + d.database;
  for (const Manifest::Database& m : manifest.databases) {
    if (m.member.empty()) continue;
    // The partner the server refuses this role stays as it is (said).
    if (std::any_of(databases.passedOver.begin(), databases.passedOver.end(),
                    [&](const OwnDatabases::PassedOver& p) { return p.name.database == m.name; }))
      continue;
    const bool mine = std::any_of(own.begin(), own.end(), [&](const DatabaseName& d) {
      return d.database == m.name && fs::path(m.member).filename() == d.member;
    });
    if (!mine)
      throw ArchiveRefused("备份文件中的数据库 " + m.name + " " + std::string(kNotThisInstallations) + ours + "。");
  }
}

// The old key back where none is in place (a cut inside the key step), so
// the connection text opens again: the latest aside first.
bool putKeyBack(const Installation& where, const std::vector<fs::path>& asides) {
  std::error_code ec;
  if (fs::exists(where.keyFile(), ec)) return false;
  for (auto it = asides.rbegin(); it != asides.rend(); ++it)
    if (fs::is_regular_file(*it, ec)) {
      fs::rename(*it, where.keyFile());
      syncPath(where.registryRoot);
      return true;
    }
  return false;
}

// Protects again under the key in place every protected value of the store
// that only one of the aside keys opens. A value no key opens stays as it
// is, for the administrator. Returns whether any was.
bool reprotect(const Installation& where, const std::vector<fs::path>& asides) {
  std::error_code ec;
  std::vector<fs::path> keys;
  for (auto it = asides.rbegin(); it != asides.rend(); ++it)
    if (fs::is_regular_file(*it, ec)) keys.push_back(*it);
  if (keys.empty() || !fs::exists(where.keyFile(), ec)) return false;
  sys::RegistryStore store(where.registryRoot);
  const sys::Protector current(where.keyFile());
  bool repaired = false;
  for (const char* name : kProtectedValues) {
    const std::string path = std::string(config::kQuellinKey) + name;
    const auto raw = store.read(path);
    if (!raw || !sys::Protector::isProtected(*raw)) continue;
    try {
      current.unprotect(*raw);
      continue;
    } catch (const std::runtime_error&) {
    }
    for (const fs::path& aside : keys) {
      try {
        const std::string plain = sys::Protector(aside).unprotect(*raw);
        store.write(path, current.protect(plain));
        repaired = true;
        break;
      } catch (const std::runtime_error&) {
      }
    }
  }
  return repaired;
}

// The key aside copies of a restore: its journal's and an earlier version's.
std::vector<fs::path> keyAsidesOf(const Installation& where, const RestoreJournal* journal) {
  std::vector<fs::path> asides;
  for (const std::string& line : legacyLines(where))
    if (fs::path(line).filename().string().rfind(kKeyAsideName, 0) == 0) asides.emplace_back(line);
  if (journal) asides.insert(asides.end(), journal->keyAsides().begin(), journal->keyAsides().end());
  return asides;
}

// A cut inside the key step mended: the old key back where none is in
// place, and the store's values that only an aside key opens protected
// anew. While a journal is there, even one that lost its lines or cannot
// be read, the key asides this version names (machine.key.aside, .2, ...)
// serve too: only a restore puts them there. Returns whether it mended.
bool mendKey(const Installation& where, const RestoreJournal* journal) {
  auto asides = keyAsidesOf(where, journal);
  if (!isAbsent(RestoreJournal::pathOf(where)))
    for (const fs::path& p : numberedCopies(keyAsideBase(where)))
      if (std::find(asides.begin(), asides.end(), p) == asides.end()) asides.push_back(p);
  const bool putBack = putKeyBack(where, asides);
  return reprotect(where, asides) || putBack;
}

// Whether the database is there, as far as the engine can tell.
bool standsThere(Engine* engine, const std::string& database) {
  if (!engine) return false;
  try {
    return engine->exists(database);
  } catch (const std::exception&) {
    return false;
  }
}

// One database replaced from its staged copy, unless it holds the mark of
// this restore already (committed before a cut), and marked as the
// restoring store's. `begun` is set once the change is under way.
void restoreDatabase(const Installation& where, Engine& engine, RestoreJournal& journal, const JournalDatabase& d,
                     const Options& options, bool mayHoldMark, bool* begun = nullptr) {
  if (options.hook) options.hook("database:" + d.name);
  if (mayHoldMark && engine.hasMark(d.name, journal.id())) return;
  engine.restoreFrom(d.name, journal.staging().databases / d.member, journal.id(),
                     {config::storeId(where.registryRoot), config::storePathOf(where.registryRoot)},
                     [&] {
                       if (begun) *begun = true;
                       if (options.hook) options.hook("applying:" + d.name);
                     });
  if (begun) *begun = true;
  if (options.hook) options.hook("committed:" + d.name);
}

bool samePlace(const fs::path& a, const fs::path& b);

// Run by root for another account: what is staged is that account's as
// it is made, and the folders it goes into must be ones the account
// writes, so that the hosts read the installation restored; ArchiveRefused
// before a byte is staged.
void refuseFoldersTheAccountCannotWrite(const Installation& where) {
  const auto account = sys::accountWrittenFor();
  if (!account) return;
  for (const fs::path& folder : {where.uploadFolder, where.databaseFolder(), where.registryRoot})
    if (!sys::accountMayWrite(folder))
      throw ArchiveRefused("本程序以 root 运行，本安装的账户 " + account->name + " 却无法写入 " + folder.string() +
                           "：还原的文件放进去后，Web服务器和以这个账户运行的本程序将无法替换它们。请让这个账户可以写入它后再还原。");
}

// Copies the regular files below `from` to `to`, a new folder (no link
// followed), each the account's as it is made and synced, and every
// folder it made.
void copySynced(const fs::path& from, const fs::path& to) {
  std::set<fs::path> folders{to.parent_path(), to};
  sys::makeFoldersForAccount(to);
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    if (e.is_symlink() || !e.is_regular_file()) continue;
    const fs::path rel = e.path().lexically_relative(from);
    const fs::path target = to / rel;
    sys::makeFoldersForAccount(target.parent_path());
    fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing);
    sys::giveToAccount(target, 0600);
    syncPath(target);
    for (fs::path part = rel.parent_path(); !part.empty(); part = part.parent_path()) folders.insert(to / part);
  }
  for (const fs::path& f : folders) syncPath(f);
}

// A journal of an earlier version may name a staging on another file
// system than the upload folder's (beside a link or a mount point): the
// staged files are copied to this version's staging, synced and named
// there, so that every move into the upload folder is a rename (an aside
// folder there is named anew likewise).
void bringOntoUploadFileSystem(const Installation& where, RestoreJournal& journal) {
  const fs::path from = journal.staging().files, own = stagingOf(where).files;
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(from, ec)) || onUploadFileSystem(where, from)) return;
  if (samePlace(from, own) || !onUploadFileSystem(where, own.parent_path()))
    throw std::runtime_error(std::string(kStagingUnplaced) + own.string());
  fs::remove_all(own);
  copySynced(from, own);
  journal.add("staging-files", own.string());
  fs::remove_all(from);
}

// The names in a staged folder, in name order: its files and its folders
// (links and all else left alone).
struct StagedNames {
  std::vector<std::string> files, folders;
};
StagedNames stagedIn(const fs::path& folder) {
  StagedNames out;
  for (const auto& e : fs::directory_iterator(folder)) {
    const fs::file_status st = e.symlink_status();
    if (fs::is_regular_file(st)) out.files.push_back(e.path().filename().string());
    else if (fs::is_directory(st)) out.folders.push_back(e.path().filename().string());
  }
  std::sort(out.files.begin(), out.files.end());
  std::sort(out.folders.begin(), out.folders.end());
  return out;
}

bool anyStagedFile(const fs::path& folder) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) return true;
  return false;
}

// The files of one staged folder renamed in, then those of its folders,
// a folder at a time in name order, as paths sort; each folder they went
// into synced.
// `rel` is empty for the staging's top.
void placeFolder(const Installation& where, const fs::path& root, const fs::path& rel, const fs::path& aside,
                 const Options& options) {
  const auto below = [&](const fs::path& base) { return rel.empty() ? base : base / rel; };
  const StagedNames names = stagedIn(below(root));
  if (!names.files.empty()) {
    const fs::path targets = below(where.uploadFolder);
    sys::makeFoldersForAccount(targets);
    bool asideMade = false;
    for (const std::string& name : names.files) {
      const fs::path file = rel / name;
      if (options.hook) options.hook("file:" + file.generic_string());
      const fs::path target = targets / name;
      if (!isAbsent(target)) {
        if (!asideMade) sys::makeFoldersForAccount(below(aside));
        asideMade = true;
        fs::rename(target, below(aside) / name);
      }
      fs::rename(below(root) / name, target);
    }
    syncPath(targets);
  }
  for (const std::string& name : names.folders) placeFolder(where, root, rel / name, aside, options);
}

// The upload files still staged, renamed in one by one in name order; each
// replaced file waits aside until the end.
void placeFiles(const Installation& where, RestoreJournal& journal, const Options& options) {
  bringOntoUploadFileSystem(where, journal);
  const fs::path root = journal.staging().files;
  std::error_code ec;
  // Only what a restore staged there: no link is followed out of it.
  if (!fs::is_directory(fs::symlink_status(root, ec)) || !anyStagedFile(root)) return;
  if (!journal.liveStepBegun()) journal.add("step", "files");
  if (journal.fileAsides().empty() || !onUploadFileSystem(where, journal.fileAsides().back()))
    journal.add("aside-files", freeName(fileAsideBase(where)).string());
  placeFolder(where, root, {}, journal.fileAsides().back(), options);
}

// The staged machine key renamed in, the old one aside, and the store's
// protected values protected anew under it, so the tool and the hosts
// still read them.
void placeKey(const Installation& where, RestoreJournal& journal, const Options& options) {
  const fs::path staged = journal.staging().key;
  if (!isAbsent(staged)) {
    if (options.hook) options.hook("key");
    journal.add("step", "key");
    if (!isAbsent(where.keyFile())) {
      const auto& asides = journal.keyAsides();
      if (asides.empty() || !isAbsent(asides.back()))
        journal.add("aside-key", freeName(keyAsideBase(where)).string());
      fs::rename(where.keyFile(), journal.keyAsides().back());
      if (options.hook) options.hook("key:aside");
    }
    fs::rename(staged, where.keyFile());
    syncPath(where.registryRoot);
    if (options.hook) options.hook("key:placed");
  }
  reprotect(where, journal.keyAsides());
}

// The database folder's backup files are the archive's from now on.
void placeBackupFiles(const Installation& where, const RestoreJournal& journal,
                      const std::vector<JournalDatabase>& databases, Engine* engine) {
  for (const JournalDatabase& d : databases) {
    const fs::path staged = journal.staging().databases / d.member;
    if (isAbsent(staged)) continue;
    engine->clearBackupMark(staged);
    fs::rename(staged, where.databaseFolder() / d.member);
  }
  syncPath(where.databaseFolder());
}

std::vector<fs::path> asideCopiesThere(const Installation& where);

// What restores cut short left that no line of this journal names (one cut
// to its first lines, or removed by hand, and an earlier version's
// staging beside the upload folder as named): the installation is the
// archive's now, so they go with this restore's own.
std::vector<fs::path> leftBehind(const Installation& where, const RestoreJournal& journal) {
  std::vector<fs::path> out = asideCopiesThere(where);
  for (const fs::path& p : {earlierFileStaging(where), otherFileStaging(where)})
    if (!p.empty() && !isAbsent(p) && !samePlace(p, journal.staging().files)) out.push_back(p);
  return out;
}

// Everything after the databases: files, key, backup files, then the aside
// copies, the staging and the journal go, and the restore's mark from
// every database of the installation that holds it (`own`: a journal cut
// short may not name them all).
void finishRestore(const Installation& where, RestoreJournal& journal, const std::vector<JournalDatabase>& databases,
                   Engine* engine, const std::vector<DatabaseName>& own, const Options& options,
                   std::vector<std::string>& details) {
  placeFiles(where, journal, options);
  placeKey(where, journal, options);
  placeBackupFiles(where, journal, databases, engine);
  if (options.hook) options.hook("cleanup");
  const std::vector<fs::path> left = leftBehind(where, journal);
  std::vector<fs::path> keys = journal.keyAsides();
  for (const fs::path& p : left)
    if (isNumberedCopy(p, keyAsideBase(where))) keys.push_back(p);
  // A value only a key set aside opens is protected anew before the key goes.
  reprotect(where, keys);
  std::vector<fs::path> gone = journal.fileAsides();
  gone.insert(gone.end(), left.begin(), left.end());
  gone.insert(gone.end(), journal.keyAsides().begin(), journal.keyAsides().end());
  for (const fs::path& p : {journal.staging().files, journal.staging().databases, journal.staging().key})
    gone.push_back(p);
  for (std::string& line : notRemovedLines(removeAll(gone))) details.push_back(std::move(line));
  journal.remove();
  std::set<std::string> marked;
  for (const JournalDatabase& d : databases) marked.insert(d.name);
  if (engine)
    for (const DatabaseName& d : own) try {
        if (!marked.count(d.database) && engine->hasMark(d.database, journal.id())) marked.insert(d.database);
      } catch (const std::exception& e) {
        details.push_back(e.what());
      }
  for (const std::string& name : marked) {
    try {
      engine->dropMarks(name);
    } catch (const std::exception& e) {
      details.push_back(e.what());
    }
  }
}

// The databases a cut-short restore may have replaced: those its journal
// names, and each of the installation's whose copy lies in its staging, so
// that a journal that lost its lines still settles them all.
std::vector<JournalDatabase> databasesOf(const RestoreJournal& journal, const std::vector<DatabaseName>& own) {
  std::vector<JournalDatabase> out = journal.databases();
  for (const DatabaseName& d : own) {
    const bool named =
        std::any_of(out.begin(), out.end(), [&](const JournalDatabase& j) { return j.name == d.database; });
    if (!named && !isAbsent(journal.staging().databases / d.member)) out.push_back({d.database, d.member});
  }
  return out;
}

// Whether any of the installation's own databases holds the mark `id`,
// or the mark of any restore when `id` is empty. Another installation's
// marks are its own restores'.
bool anyDatabaseMarked(Engine& engine, const std::vector<DatabaseName>& own, const std::string& id) {
  for (const DatabaseName& d : own)
    if (id.empty() ? engine.hasAnyMark(d.database) : engine.hasMark(d.database, id)) return true;
  return false;
}

// Which side of its first commit a restore stands on, read from the marks
// its database transactions wrote, in every database of the installation
// (without databases, whether the step of its files or its key began).
// Throws when a database cannot be read.
bool goesForward(const RestoreJournal& journal, Engine& engine, const std::vector<DatabaseName>& own) {
  if (anyDatabaseMarked(engine, own, journal.id())) return true;
  if (!databasesOf(journal, own).empty()) return false;
  return journal.liveStepBegun();
}

// Whether every database the journal names is one of the installation's,
// with the staged copy's name a restore gives it.
bool namesOwnDatabases(const RestoreJournal& journal, const std::vector<DatabaseName>& own) {
  return std::all_of(journal.databases().begin(), journal.databases().end(), [&](const JournalDatabase& j) {
    return std::any_of(own.begin(), own.end(),
                       [&](const DatabaseName& d) { return d.database == j.name && d.member == j.member; });
  });
}

// Nothing live changed yet: the staging and the journal go; what of the
// staging could not be removed is named, with the step.
std::vector<std::string> rollBack(RestoreJournal& journal) {
  const auto left = notRemovedLines(removeStaging(journal.staging()));
  journal.remove();
  return left;
}

// The engine of a restore being applied, when it has databases.
std::unique_ptr<Engine> engineOf(const Installation& where, const RestoreJournal& journal) {
  if (journal.databases().empty()) return nullptr;
  return engineFor(connectStringOf(where));
}

// A cut-short restore with its key mended and its side of the first
// commit judged: rolled back, to be carried forward, or standing because
// its journal lost the restore's id while a database holds a mark, so no
// one can tell which, or because it names a database that is not the
// installation's.
enum class Judged { NoJournal, RolledBack, Forward, Unknown, ForeignDatabase };
struct Mended {
  bool keyRepaired = false;
  std::unique_ptr<Engine> engine;
  std::vector<DatabaseName> own;
  Judged judged = Judged::NoJournal;
  std::vector<std::string> left;  // rolled back: what could not be removed
};

// A cut inside the key step is mended first, so that the connection text
// opens and the marks can be read (a journal there, read or not, lets the
// key asides of this version's names serve); then a journal still before
// its first commit is rolled back. A journal without its id goes back only
// while no database holds any mark and nothing live began. Throws when the
// marks cannot be read.
Mended mendAndJudge(const Installation& where, RestoreJournal* journal, const Options& options) {
  Mended m;
  m.keyRepaired = mendKey(where, journal);
  if (!journal) return m;
  m.engine = engineFor(connectStringOf(where));
  m.own = ownDatabases(where, options.databases).own;
  if (!namesOwnDatabases(*journal, m.own)) {
    m.judged = Judged::ForeignDatabase;
    return m;
  }
  const bool forward = journal->idKnown() ? goesForward(*journal, *m.engine, m.own)
                                          : journal->liveStepBegun() || anyDatabaseMarked(*m.engine, m.own, "");
  if (forward && !journal->idKnown()) {
    m.judged = Judged::Unknown;
    return m;
  }
  if (forward) {
    m.judged = Judged::Forward;
    return m;
  }
  m.left = rollBack(*journal);
  m.judged = Judged::RolledBack;
  return m;
}

// Signals the installation's hosts to reopen; says so when none runs.
void tellHosts(const Installation& where, std::vector<std::string>& lines) {
  if (signalHosts(where.registryRoot) > 0) return;
  if (std::find(lines.begin(), lines.end(), kNoHostReached) == lines.end()) lines.emplace_back(kNoHostReached);
}

// One line a path with its size, for the administrator.
void listWithSizes(const std::vector<fs::path>& paths, std::vector<std::string>& lines) {
  for (const fs::path& p : paths) lines.push_back(withSize(p));
}

std::vector<fs::path> stagingThere(const StagingPaths& staging) {
  std::vector<fs::path> out;
  for (const fs::path& p : {staging.databases, staging.files, staging.key})
    if (!isAbsent(p)) out.push_back(p);
  return out;
}

// A restore's staging and aside copies that no journal names, where this
// version and an earlier one put them.
std::vector<fs::path> leftWithoutJournal(const Installation& where) {
  std::vector<fs::path> out = stagingThere(stagingOf(where));
  for (const fs::path& p : {earlierFileStaging(where), otherFileStaging(where)})
    if (!p.empty() && !isAbsent(p) && !samePlace(p, stagingOf(where).files) &&
        std::none_of(out.begin(), out.end(), [&](const fs::path& q) { return samePlace(p, q); }))
      out.push_back(p);
  for (const fs::path& p : asideCopiesThere(where)) out.push_back(p);
  return out;
}

// The staging a standing journal keeps, listed at every run.
void reportStaging(const StagingPaths& staging, std::vector<std::string>& lines) {
  const auto there = stagingThere(staging);
  if (there.empty()) return;
  lines.emplace_back(kStagingKept);
  listWithSizes(there, lines);
}

// Whether two paths name one place (links followed where they are there).
bool samePlace(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return a.lexically_normal() == b.lexically_normal() || fs::equivalent(a, b, ec);
}

// The aside copies a restore of this version makes, `base` or base.2,
// base.3, ... (freeName), and those of the upload files where an earlier
// version made them, that lie there, but those an earlier version's list
// names, which are reported as the administrator's.
std::vector<fs::path> asideCopiesThere(const Installation& where) {
  std::set<fs::path> listed;
  for (const fs::path& p : leftoverAsideCopies(where)) listed.insert(p.lexically_normal());
  std::vector<fs::path> out;
  for (const fs::path& base : {fileAsideBase(where), earlierFileAsideBase(where), otherFileAsideBase(where),
                               keyAsideBase(where)})
    for (const fs::path& p : base.empty() ? std::vector<fs::path>{} : numberedCopies(base))
      if (!listed.count(p.lexically_normal()) &&
          std::none_of(out.begin(), out.end(), [&](const fs::path& q) { return samePlace(p, q); }))
        out.push_back(p);
  return out;
}

// What a run says of a restore's files that no journal names: each with
// its size, at every run until they are removed. While a database holds a
// restore's mark, with or without such files, the installation may be half
// restored, and no backup runs.
void reportWithoutJournal(const Installation& where, const Options& options, Settled& s) {
  const std::vector<fs::path> left = leftWithoutJournal(where);
  s.leftoverFrom = s.lines.size();
  if (!left.empty()) {
    s.lines.push_back(std::string(kLeftWithoutJournal) + "（" + RestoreJournal::pathOf(where).string() + "）：");
    listWithSizes(left, s.lines);
  }
  bool marked = false;
  try {
    const auto engine = engineFor(connectStringOf(where));
    marked = anyDatabaseMarked(*engine, ownDatabases(where, options.databases).own, "");
  } catch (const std::exception&) {
    // With nothing left beside it, a database out of reach is no failure
    // of this check: a backup then fails on its own.
    if (left.empty()) return;
    throw;
  }
  s.backupRefused = marked;
  if (!left.empty())
    s.lines.push_back(marked ? restoreAgain(where, std::string(kLeftAndMarked) + "，还原会替换这些文件")
                             : std::string(kLeftUnmarked));
  else if (marked)
    s.lines.push_back(restoreAgain(where, kMarkedWithoutJournal));
}

// The databases a journal names, as its lines give them.
std::string namesOf(const std::vector<JournalDatabase>& databases) {
  std::string out;
  for (const JournalDatabase& d : databases) out += (out.empty() ? "" : "、") + d.name + " " + d.member;
  return out;
}

// What to do about a journal that stands until the administrator acts:
// `marked` tells whether a database holds a restore's mark (nullopt: the
// marks could not be read).
std::string adviceFor(const Installation& where, const RestoreJournal* journal, std::optional<bool> marked) {
  if (!marked) return std::string(kMarksUnread);
  if (!*marked) return std::string(kNoMarksRemoveJournal);
  return restoreAgain(where, kMarksRestoreAgain, journal ? journal->archive() : std::string());
}

// A journal there that cannot be read, or that names what this tool never
// writes for this installation, stands: nothing is removed, and the run
// says why and what to do.
Settled standingJournal(const Installation& where, const Options& options, const std::string& why) {
  Settled s;
  s.standing = true;
  std::optional<bool> marked;
  try {
    mendKey(where, nullptr);
    const auto engine = engineFor(connectStringOf(where));
    marked = anyDatabaseMarked(*engine, ownDatabases(where, options.databases).own, "");
  } catch (const std::exception&) {
    // unknown: the advice says so
  }
  s.lines.push_back(why);
  s.lines.push_back(adviceFor(where, nullptr, marked));
  reportStaging(stagingOf(where), s.lines);
  return s;
}

// Settles the journal a cut-short run left; the run lock is held.
Settled settleHeld(const Installation& where, const Options& options) {
  std::optional<RestoreJournal> journal;
  try {
    journal = RestoreJournal::find(where);
  } catch (const JournalDamaged& e) {
    return standingJournal(where, options,
                           std::string(kJournalForeignPath) + "路径：" + e.what() + "（" +
                               RestoreJournal::pathOf(where).string() + "）");
  } catch (const std::exception& e) {
    return standingJournal(where, options, std::string(kJournalUnreadable) + e.what());
  }
  Settled s;
  try {
    const Mended m = mendAndJudge(where, journal ? &*journal : nullptr, options);
    switch (m.judged) {
      case Judged::NoJournal:
        if (m.keyRepaired) tellHosts(where, s.lines);
        reportWithoutJournal(where, options, s);
        return s;
      case Judged::RolledBack:
        s.lines.emplace_back(m.left.empty() ? kSettledBack : kSettledBackLeft);
        s.lines.insert(s.lines.end(), m.left.begin(), m.left.end());
        return s;
      case Judged::Unknown:
      case Judged::ForeignDatabase:
        s.standing = true;
        s.lines.push_back(m.judged == Judged::Unknown
                              ? std::string(kJournalLostItsId) + RestoreJournal::pathOf(where).string()
                              : std::string(kJournalForeignPath) + "数据库：" + namesOf(journal->databases()) + "（" +
                                    RestoreJournal::pathOf(where).string() + "）");
        s.lines.push_back(adviceFor(where, &*journal, m.judged == Judged::Unknown
                                                   ? std::optional<bool>(true)
                                                   : std::optional<bool>(anyDatabaseMarked(*m.engine, m.own, ""))));
        reportStaging(stagingOf(where), s.lines);
        return s;
      case Judged::Forward:
        break;
    }
    const auto databases = databasesOf(*journal, m.own);
    for (const JournalDatabase& d : databases) restoreDatabase(where, *m.engine, *journal, d, options, true);
    std::vector<std::string> details;
    finishRestore(where, *journal, databases, m.engine.get(), m.own, options, details);
    s.lines.emplace_back(kSettledForward);
    s.lines.insert(s.lines.end(), details.begin(), details.end());
    tellHosts(where, s.lines);
  } catch (const std::exception& e) {
    // The file decides, read or not: a journal there that cannot be read
    // stands, one already removed does not.
    s.standing = !isAbsent(RestoreJournal::pathOf(where));
    s.lines.push_back(std::string(s.standing ? kSettleFailed : "") + e.what());
    if (s.standing && journal) reportStaging(journal->staging(), s.lines);
  }
  return s;
}

}  // namespace

BegunRun beginRun(const Installation& where, const Options& options) {
  std::optional<bounded::Call> call(std::in_place, where.databaseFolder());
  sys::makeFoldersForAccount(where.databaseFolder());
  ::chmod(where.databaseFolder().c_str(), 0700);
  BegunRun run;
  run.lock = std::make_unique<RunLock>(where.databaseFolder());
  call.reset();
  if (!run.lock->held()) {
    const int unopened = run.lock->unopened();
    run.lock.reset();
    run.refusal = unopened == 0 ? std::string(kBusy) : installationFolderRefusal(where.databaseFolder(), unopened);
    return run;
  }
  run.settled = settleHeld(where, options);
  if (run.settled.standing) run.settled.lines.emplace_back(kJournalStands);
  // What a cut run left where its folder did not answer goes now.
  removeLeftPartials(where);
  return run;
}

Settled settleInterruptedRestore(const Installation& where, const Options& options) {
  std::error_code ec;
  std::optional<bounded::Call> call(std::in_place, where.databaseFolder());
  if (!fs::is_directory(where.databaseFolder(), ec)) return {};
  RunLock lock(where.databaseFolder());
  call.reset();
  if (!lock.held()) return {};  // a run under way settles nothing of its own
  return settleHeld(where, options);
}

bool restoreMayMendKey(const Installation& where) {
  return !isAbsent(RestoreJournal::pathOf(where)) || !keyAsidesOf(where, nullptr).empty();
}

std::vector<fs::path> leftoverAsideCopies(const Installation& where) {
  std::vector<fs::path> out;
  std::set<std::string> seen;
  for (const std::string& line : legacyLines(where))
    if (seen.insert(line).second && !isAbsent(line)) out.emplace_back(line);
  return out;
}

DiskSpace diskSpaceOf(const fs::path& folder) {
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) throw std::system_error(errno, std::generic_category(), folder.string());
  return {static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize, static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize};
}

double restoreReserveFromEnvironment() {
  return static_cast<double>(sys::numberSetting(kReserveSetting, 5, 0, 100));
}

namespace {

// A staged file made durable: each file system of the staging synced once.
void syncStaging(const StagingPaths& staging) {
  std::set<dev_t> synced;
  for (const fs::path& p : {staging.files, staging.databases, staging.key.parent_path()}) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) continue;
      throw std::system_error(errno, std::generic_category(), "Cannot open " + p.string());
    }
    struct stat st {};
    const bool fresh = ::fstat(fd, &st) == 0 && synced.insert(st.st_dev).second;
    const int rc = fresh ? ::syncfs(fd) : 0;
    const int error = errno;
    ::close(fd);
    if (rc != 0) throw std::system_error(error, std::generic_category(), "Cannot sync " + p.string());
  }
}

// The files the end member names that the restored databases list, each
// with the records that list it there (letter case folded as the hosts
// fold it): the end member's own words are not taken for them.
std::vector<Manifest::Missing> namedAndListed(const Installation& where,
                                              const std::vector<std::optional<JournalDatabase>>& restored,
                                              const Changes& changes, const Options& options) {
  std::vector<Manifest::Missing> out;
  std::vector<DatabaseName> databases;
  for (const auto& d : restored)
    if (d) databases.push_back({d->name, d->member});
  if (changes.entries.empty() || databases.empty() || !options.listedUploads) return out;
  std::map<std::string, std::vector<std::string>> named;  // folded: as the end member names them
  for (const Changes::Entry& e : changes.entries) {
    const std::string name(uploadNameOf(e.member));
    named[toLowerAscii(name)].push_back(name);
  }
  std::vector<std::unique_ptr<db::Connection>> conns;
  const std::vector<ListedIn> listed = listedInDatabases(connectStringOf(where), databases, options, conns);
  std::map<std::string, std::vector<std::string>> records;  // by the end member's name
  for (const ListedIn& in : listed) {
    std::map<std::string, std::vector<std::string>> asked;  // stored name: the end member's names
    for (const std::string& n : in.names)
      if (const auto it = named.find(toLowerAscii(n)); it != named.end()) asked[n] = it->second;
    if (asked.empty()) continue;
    for (const auto& [stored, names] : asked)
      for (const std::string& name : names) records[name];
    if (!options.listingRecords) continue;
    std::vector<std::string> storedNames;
    for (const auto& [stored, names] : asked) storedNames.push_back(stored);
    for (const auto& [stored, rs] : options.listingRecords(*in.conn, in.database, storedNames))
      if (const auto it = asked.find(stored); it != asked.end())
        for (const std::string& name : it->second) records[name].insert(records[name].end(), rs.begin(), rs.end());
  }
  for (const auto& [name, rs] : records) out.push_back({name, recordsSaid(rs)});
  return out;
}

// Stages and checks the archive, then applies it under the journal.
// Returns whether the whole restore ended; what went wrong goes into `out`,
// and `begun` tells whether a database's change got under way.
bool applyArchive(const Installation& where, const fs::path& archive, RestoreJournal& journal,
                  const std::function<void(std::string_view)>& say, const Options& options, Outcome& out,
                  bool& begun) {
  try {
    Manifest manifest;
    Changes changes;
    OwnDatabases databases;
    try {
      // What the hosts serve, and only this installation's databases, before
      // a byte is staged.
      if (const auto problem = uploadFolderProblem(where)) throw ArchiveRefused(*problem);
      try {
        databases = ownDatabases(where, options.databases);
      } catch (const DatabaseUnread& e) {
        throw ArchiveRefused("数据库 " + e.database() + " 无法连接或读取（" + sys::oneLine(e.what()) + "），不能还原。");
      }
      if (!databases.foreign.empty())
        throw ArchiveRefused(foreignDatabasesText(databases.foreign));
      if (const auto problem = restorePlacesProblem(where)) throw ArchiveRefused(*problem);
      // Every folder of the upload folder, at any depth, before a byte is
      // staged: a restore replaces it whole.
      {
        const UploadWalk walked = walkUploads(where, {}, false);
        if (walked.refusal) throw ArchiveRefused(*walked.refusal);
        // One it cannot read it cannot judge, nor replace.
        if (!walked.unreadable.empty())
          throw ArchiveRefused("上传文件夹中的文件夹 " + walked.unreadable.front().string() +
                               " 本程序无法读取：还原会替换整个上传文件夹，不能跳过它。" +
                               readStep(walked.unreadable.front()));
      }
      refuseFoldersTheAccountCannotWrite(where);
      Staging staging(journal.staging());
      placeFileStaging(where, journal.staging());
      const Room room(options);
      const ReadResult read = readArchive(
          archive, options.maxMemberBytes,
          [&](const std::string& n, std::uint64_t) {
            if (options.hook) options.hook("stage:" + n);
            // Every member, whatever the archive's layout (an older one
            // names its members only at its end), is held to the room
            // there is as it comes.
            // No upload lies in a restore's own folders inside the upload folder.
            if (const fs::path rel = n.rfind(kUploadMemberPrefix, 0) == 0 ? n.substr(kUploadMemberPrefix.size()) : "";
                !rel.empty() && sys::isRestoreRoomName(rel.begin()->string()))
              throw ArchiveRefused("备份文件中有不能还原的成员：" + n);
            const fs::path file = staging.pathFor(n);
            return StagedMember{file, room.forMember(staging.roomFor(n))};
          },
          [&](const Manifest&, const ListedMembers& listed) { room.refuseWithout(staging.needs(listed)); });
      const auto engine = engineFor(connectStringOf(where));
      manifest = verify(read, *engine, staging, options);
      changes = read.changes;
      // What changed as it was packed stays out of the staging.
      for (const Changes::Entry& e : changes.entries) fs::remove(staging.pathFor(e.member));
      refuseOtherDatabases(manifest, databases);
      // A database the archive brings that is not there is made, as
      // createdb would, before anything changes; where it cannot be, the
      // restore ends here with the step that makes it.
      for (const DatabaseName& d : databases.own)
        for (const auto& m : manifest.databases)
          if (m.name == d.database && !m.member.empty())
            if (auto missing = engine->makeMissing(d.database)) throw ArchiveRefused(std::move(*missing));
      // Every target judged before the first change.
      if (auto left = leaveOutOthersFolders(where, journal.staging())) out.messages.push_back(std::move(*left));
      refuseTargetsOutside(where, journal.staging());
      // Each staged file on disk before the journal's first step counts on
      // it: one sync of each file system the staging lies on.
      syncStaging(journal.staging());
    } catch (const ArchiveRefused& e) {
      out.messages.emplace_back(e.what());
      return false;
    }

    // The databases the archive brings, in the tool's order: an absent
    // member leaves its database as it is.
    std::vector<std::optional<JournalDatabase>> planned;
    for (const DatabaseName& d : databases.own) {
      planned.emplace_back();
      for (const auto& m : manifest.databases)
        if (m.name == d.database && !m.member.empty()) planned.back() = JournalDatabase{d.database, d.member};
      if (planned.back()) journal.add("database", planned.back()->name + " " + planned.back()->member);
    }
    const auto engine = engineOf(where, journal);
    for (std::size_t i = 0; i < planned.size(); ++i) {
      // A database the archive holds absent stays as it is, unsaid.
      if (!planned[i]) continue;
      say(i == 0 ? kStatusProduction : kStatusSample);
      try {
        restoreDatabase(where, *engine, journal, *planned[i], options, false, &begun);
        say(i == 0 ? kStatusProductionDone : kStatusSampleDone);
      } catch (const std::exception& e) {
        out.details.push_back(e.what());
        say(i == 0 ? kStatusProductionFailed : kStatusSampleFailed);
        return false;
      }
    }
    try {
      finishRestore(where, journal, journal.databases(), engine.get(), databases.own, options, out.details);
    } catch (const std::exception& e) {
      out.details.push_back(e.what());
      return false;
    }
    say(kStatusAllDone);
    // What stays as it was, and why.
    for (const OwnDatabases::PassedOver& p : databases.passedOver)
      out.messages.push_back(passedOverText(databases, p, "还原，它保持原样"));
    for (std::size_t i = 0; i < planned.size(); ++i)
      if (!planned[i] && standsThere(engine.get(), databases.own[i].database))
        out.messages.push_back("备份文件中没有数据库 " + databases.own[i].database +
                               "（备份时它不存在，或数据库服务器拒绝本安装的用户使用它），还原没有改动它。");
    // What the archive never held, or named at its end, stays missing:
    // said, so that no one takes the installation for whole.
    std::vector<Manifest::Missing> lacking = manifest.missing;
    for (Manifest::Missing& m : namedAndListed(where, planned, changes, options))
      lacking.push_back(std::move(m));
    if (!lacking.empty()) out.messages.push_back(lackedFilesText(lacking));
    return true;
  } catch (const VbError& e) {
    out.messages.push_back(failureForm(e.number(), e.what()));
  } catch (const std::exception& e) {
    out.messages.push_back(failureForm(kFileError, e.what()));
  }
  return false;
}

// After a failure: back to the installation as it was while no database
// holds the restore's mark (at once, when no change got under way); from
// the first commit on, the connection text made to open and the journal
// left for the next run to carry forward. Says which, and returns whether
// anything live changed.
bool afterFailure(const Installation& where, RestoreJournal& journal, const Options& options, Outcome& out,
                  bool begun) {
  if (!begun && !journal.liveStepBegun()) {
    const auto left = rollBack(journal);
    out.messages.emplace_back(kRestoreChangedNothing);
    out.messages.insert(out.messages.end(), left.begin(), left.end());
    return false;
  }
  try {
    if (Mended m = mendAndJudge(where, &journal, options); m.judged == Judged::RolledBack) {
      out.messages.emplace_back(kRestoreChangedNothing);
      out.messages.insert(out.messages.end(), m.left.begin(), m.left.end());
      return false;
    }
  } catch (const std::exception& e) {
    // unknown: the journal stays, and the next run reads the marks again
    out.details.push_back(e.what());
    out.messages.emplace_back(kRestoreMayBeUnfinished);
    return true;
  }
  out.messages.emplace_back(kRestoreUnfinished);
  return true;
}

}  // namespace

Outcome runRestore(const Installation& where, const fs::path& archive,
                   const std::function<void(std::string_view)>& status, const Options& options) {
  auto say = [&](std::string_view text) {
    if (status) status(text);
  };
  if (archive.empty()) return {false, {std::string(kNoSource)}, {}};
  Outcome out;
  try {
    // Every statement of the restore, psql's too, waits on another
    // session's lock at most the run's bound.
    const config::LockWaitBound lockBound(kRunCallSeconds);
    const BegunRun run = beginRun(where, options);
    if (!run.lock) return {false, {run.refusal}, {}};
    out.messages = run.settled.lines;
    if (run.settled.standing) {
      out.messages.emplace_back(kRestoreFailed);
      return out;
    }
    say(kStatusUnpacking);
    std::optional<RestoreJournal> journal;
    try {
      journal = RestoreJournal::begin(where, sys::randomHex(16), archive, stagingOf(where));
    } catch (const std::exception& e) {
      out.messages.push_back(failureForm(kFileError, e.what()));
      out.messages.emplace_back(kRestoreChangedNothing);
      out.messages.emplace_back(kRestoreFailed);
      return out;
    }
    bool begun = false;
    out.ok = applyArchive(where, archive, *journal, say, options, out, begun);
    // What the run found left without a journal before is gone with it.
    if (out.ok && run.settled.leftoverFrom < run.settled.lines.size())
      out.messages.erase(out.messages.begin() + static_cast<std::ptrdiff_t>(run.settled.leftoverFrom),
                         out.messages.begin() + static_cast<std::ptrdiff_t>(run.settled.lines.size()));
    if (out.ok || afterFailure(where, *journal, options, out, begun)) tellHosts(where, out.messages);
    out.messages.emplace_back(out.ok ? kRestoreDone : kRestoreFailed);
    return out;
  } catch (const VbError& e) {
    out.messages.push_back(failureForm(e.number(), e.what()));
  } catch (const std::exception& e) {
    out.messages.push_back(failureForm(kFileError, e.what()));
  }
  out.messages.emplace_back(kRestoreFailed);
  return out;
}

}  // namespace lumora::backup
