// The restore: every member staged beside its target and checked before
// anything live changes; then the databases, each replaced as one
// transaction, the upload files and the machine key renamed in with the
// replaced ones kept aside until the end.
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
#include "backup/core.h"
#include "backup/engines.h"
#include "backup/run_lock.h"
#include "config/quellin.h"
#include "platform/db/schema.h"
#include "platform/sys/registry.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFilesPrefix = "Quellin/file/";
constexpr std::string_view kKeyMember = "registry/machine.key";
// The values of the store that are kept protected under the machine key.
constexpr const char* kProtectedValues[] = {"ConnectString", "DataSource", "UserName", "PassWord"};

std::string failureForm(long number, std::string_view description) {
  return std::to_string(number) + " " + std::string(kRestoreRoutine) + " " + std::string(description);
}

fs::path besideFolder(const fs::path& folder, std::string_view what) {
  const fs::path clean = folder.lexically_normal();
  const fs::path f = clean.filename().empty() ? clean.parent_path() : clean;
  return f.parent_path() / ("." + f.filename().string() + "." + std::string(what));
}

fs::path journalOf(const Installation& where) { return where.databaseFolder() / "restore.aside"; }
constexpr std::string_view kKeyAsideName = "machine.key.aside";

// `base`, or the first of base.2, base.3, ... that is free: the aside
// copies a killed run left are the administrator's, and a later run never
// puts its own over them.
fs::path freeName(const fs::path& base) {
  std::error_code ec;
  fs::path p = base;
  for (int n = 2; fs::symlink_status(p, ec).type() != fs::file_type::not_found; ++n)
    p = base.string() + "." + std::to_string(n);
  return p;
}

std::vector<std::string> journalLines(const Installation& where) {
  std::vector<std::string> lines;
  std::ifstream j(journalOf(where));
  for (std::string line; std::getline(j, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The journal of aside copies: a run notes each of its own before it makes
// it and takes its own lines out when it ends, so the lines of a killed
// run stay and name what it left.
class AsideJournal {
 public:
  explicit AsideJournal(const Installation& where) : where_(where) {}
  AsideJournal(const AsideJournal&) = delete;
  AsideJournal& operator=(const AsideJournal&) = delete;

  void note(const fs::path& p) {
    mine_.insert(p.string());
    std::ofstream j(journalOf(where_), std::ios::app);
    j << p.string() << "\n";
    j.flush();
    j.close();
    syncPath(journalOf(where_));
  }

  // Called once the run has removed its aside copies: one it could not
  // remove stays listed.
  void dropMine() {
    if (mine_.empty()) return;
    std::string rest;
    std::error_code ec;
    for (const std::string& line : journalLines(where_))
      if (!mine_.count(line) || fs::symlink_status(line, ec).type() != fs::file_type::not_found)
        rest += line + "\n";
    if (rest.empty()) {
      fs::remove(journalOf(where_), ec);
    } else {
      const fs::path temp = journalOf(where_).string() + ".tmp";
      std::ofstream(temp, std::ios::trunc) << rest;
      fs::rename(temp, journalOf(where_), ec);
    }
    mine_.clear();
  }

 private:
  const Installation& where_;
  std::set<std::string> mine_;
};

// The staging folders of one restore, beside their targets so that the
// renames of the apply stay on one file system; removed when it ends.
class Staging {
 public:
  explicit Staging(const Installation& where)
      : where_(where),
        files_(besideFolder(where.uploadFolder, "restore-staging")),
        databases_(where.databaseFolder() / ".restore-staging"),
        key_(where.registryRoot / ".machine.key.restore") {
    clear();
    fs::create_directories(databases_);
  }
  ~Staging() { clear(); }
  fs::path pathFor(const std::string& name) {
    fs::path p;
    if (name.rfind(kFilesPrefix, 0) == 0) {
      p = files_ / name.substr(kFilesPrefix.size());
    } else if (name == kKeyMember) {
      p = key_;
    } else {
      p = databases_ / fs::path(name).filename();
    }
    fs::create_directories(p.parent_path());
    return p;
  }
  // The folder that exists already whose file system a member is staged on.
  fs::path roomFor(const std::string& name) const {
    if (name.rfind(kFilesPrefix, 0) == 0) return files_.parent_path();
    if (name == kKeyMember) return key_.parent_path();
    return databases_;
  }
  // The room a member needs where it is staged, per file system.
  std::map<dev_t, std::pair<fs::path, std::uint64_t>> needs(const std::vector<MemberInfo>& members) const {
    std::map<dev_t, std::pair<fs::path, std::uint64_t>> out;
    for (const MemberInfo& m : members) {
      const fs::path folder = roomFor(m.name);
      struct stat st {};
      if (::stat(folder.c_str(), &st) != 0) throw std::system_error(errno, std::generic_category(), folder.string());
      auto& need = out.try_emplace(st.st_dev, folder, 0).first->second;
      need.second += m.size;
    }
    return out;
  }
  const fs::path& filesRoot() const { return files_; }

 private:
  void clear() {
    std::error_code ec;
    fs::remove_all(files_, ec);
    fs::remove_all(databases_, ec);
    fs::remove(key_, ec);
  }
  const Installation& where_;
  fs::path files_, databases_, key_;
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

// The checks before anything live changes; throws ArchiveRefused.
Manifest verify(const ReadResult& read, Engine& engine, Staging& staging, const Options& options) {
  std::string why;
  const auto manifest = Manifest::parse(read.manifestText, why);
  if (read.manifestText.empty()) throw ArchiveRefused("备份文件不完整：没有清单");
  if (!manifest) throw ArchiveRefused(why);
  std::map<std::string, const MemberInfo*> listed;
  for (const MemberInfo& m : manifest->members) listed[m.name] = &m;
  std::set<std::string> found;
  for (const MemberInfo& m : read.members) {
    const auto it = listed.find(m.name);
    if (it == listed.end()) throw ArchiveRefused("备份文件中有清单未列出的成员：" + m.name);
    if (it->second->size != m.size || it->second->sha256 != m.sha256)
      throw ArchiveRefused("备份文件的成员校验失败：" + m.name);
    found.insert(m.name);
  }
  for (const MemberInfo& m : manifest->members)
    if (!found.count(m.name)) throw ArchiveRefused("备份文件不完整，缺少：" + m.name);
  if (manifest->engine != engine.name())
    throw ArchiveRefused("备份文件来自另一种数据库（" + manifest->engine + "），当前连接使用 " + engine.name());
  const long long known = options.programSchemaVersion ? *options.programSchemaVersion
                                                       : db::loadSchema(db::defaultSchemaDir()).version;
  for (const Manifest::Database& d : manifest->databases) {
    if (d.member.empty()) continue;
    if (!found.count(d.member)) throw ArchiveRefused("备份文件不完整，缺少：" + d.member);
    if (d.schemaVersion && *d.schemaVersion > known)
      throw ArchiveRefused("备份文件的数据库版本 " + std::to_string(*d.schemaVersion) + " 比本程序的版本 " +
                           std::to_string(known) + " 新");
    const std::string problem = engine.checkBackup(staging.pathFor(d.member));
    if (!problem.empty()) throw ArchiveRefused("备份文件中的数据库无法读取：" + d.member + "：" + problem);
  }
  if (found.count(std::string(kKeyMember))) {
    for (const MemberInfo& m : read.members)
      if (m.name == kKeyMember && m.size != 32) throw ArchiveRefused("备份文件中的密钥文件无效");
  }
  return *manifest;
}

// The upload files renamed in one by one; each replaced file waits aside
// until the whole restore has succeeded, and goes back when it fails.
class FileApply {
 public:
  FileApply(const Installation& where, const fs::path& stagingRoot, AsideJournal& journal)
      : where_(where),
        staging_(stagingRoot),
        aside_(freeName(besideFolder(where.uploadFolder, "restore-aside"))),
        journal_(journal) {}

  void run(const std::vector<std::string>& names, const Options& options) {
    if (names.empty()) return;
    journal_.note(aside_);
    for (const std::string& rel : names) {
      if (options.hook) options.hook("file:" + rel);
      const fs::path target = where_.uploadFolder / rel;
      fs::create_directories(target.parent_path());
      std::error_code ec;
      bool replaced = false;
      if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) {
        fs::create_directories((aside_ / rel).parent_path());
        fs::rename(target, aside_ / rel);
        replaced = true;
      }
      done_.push_back({rel, replaced});
      fs::rename(staging_ / rel, target);
    }
    syncPath(where_.uploadFolder);
  }

  // What was renamed in goes out again, and what it replaced comes back.
  void putBack() {
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
      const fs::path target = where_.uploadFolder / it->rel;
      std::error_code ec;
      if (it->replaced) {
        fs::rename(aside_ / it->rel, target, ec);
      } else {
        fs::remove(target, ec);
      }
    }
    done_.clear();
    dropAside();
  }

  void dropAside() {
    std::error_code ec;
    fs::remove_all(aside_, ec);
  }

 private:
  struct Done {
    std::string rel;
    bool replaced;
  };
  const Installation& where_;
  fs::path staging_, aside_;
  AsideJournal& journal_;
  std::vector<Done> done_;
};

// The machine key renamed in, and the store's protected values protected
// anew under it in the same step, so the tool and the hosts still read them.
class KeyApply {
 public:
  explicit KeyApply(const Installation& where)
      : where_(where), aside_(freeName(where.registryRoot / std::string(kKeyAsideName))) {}

  void run(const fs::path& stagedKey, AsideJournal& journal, const Options& options) {
    sys::RegistryStore store(where_.registryRoot);
    const sys::Protector oldKey(where_.keyFile());
    for (const char* name : kProtectedValues) {
      const std::string path = std::string(config::kQuellinKey) + name;
      const auto raw = store.read(path);
      if (!raw || !sys::Protector::isProtected(*raw)) continue;
      saved_.push_back({path, *raw, oldKey.unprotect(*raw)});
    }
    std::error_code ec;
    journal.note(aside_);
    if (fs::exists(where_.keyFile(), ec)) {
      fs::rename(where_.keyFile(), aside_);
      movedAside_ = true;
      if (options.hook) options.hook("key:aside");
    }
    fs::rename(stagedKey, where_.keyFile());
    placed_ = true;
    if (options.hook) options.hook("key:placed");
    syncPath(where_.registryRoot);
    const sys::Protector newKey(where_.keyFile());
    for (const Saved& s : saved_) store.write(s.path, newKey.protect(s.plain));
  }

  // The old key comes back also when the new one never got in place:
  // dropAside would otherwise remove the only copy of it.
  void putBack() {
    if (!placed_ && !movedAside_) return;
    std::error_code ec;
    if (movedAside_) {
      fs::rename(aside_, where_.keyFile(), ec);
    } else {
      fs::remove(where_.keyFile(), ec);
    }
    sys::RegistryStore store(where_.registryRoot);
    for (const Saved& s : saved_) store.write(s.path, s.raw);
    placed_ = movedAside_ = false;
  }

  void dropAside() {
    std::error_code ec;
    fs::remove(aside_, ec);
  }

 private:
  struct Saved {
    std::string path, raw, plain;
  };
  const Installation& where_;
  fs::path aside_;
  std::vector<Saved> saved_;
  bool movedAside_ = false, placed_ = false;
};

// A restore killed inside its key step leaves the protected values under
// the key it put aside (or no key at all): the next run puts the old key
// back where none is in place, and protects again under the key in place
// whatever only the aside key opens, so the connection text opens again.
// A value neither key opens stays as it is, for the administrator.
}  // namespace

bool repairInterruptedKeyStep(const Installation& where) {
  // The keys killed runs put aside, the latest first.
  std::vector<fs::path> asides;
  std::error_code ec;
  for (const std::string& line : journalLines(where)) {
    const fs::path p = line;
    if (p.filename().string().rfind(kKeyAsideName, 0) == 0 && fs::is_regular_file(p, ec))
      asides.insert(asides.begin(), p);
  }
  if (asides.empty()) return false;
  if (!fs::exists(where.keyFile(), ec)) {
    fs::rename(asides.front(), where.keyFile());
    syncPath(where.registryRoot);
    return true;
  }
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
    for (const fs::path& aside : asides) {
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

namespace {

std::string connectStringOf(const Installation& where) {
  const config::quellin component(where.registryRoot);
  return component.ConnectString();
}

}  // namespace

std::unique_ptr<RunLock> beginRun(const Installation& where) {
  fs::create_directories(where.databaseFolder());
  ::chmod(where.databaseFolder().c_str(), 0700);
  auto lock = std::make_unique<RunLock>(where.databaseFolder());
  if (!lock->held()) return nullptr;
  if (repairInterruptedKeyStep(where)) signalHosts(where.registryRoot);
  return lock;
}

bool settleInterruptedRestore(const Installation& where) {
  std::error_code ec;
  if (!fs::is_directory(where.databaseFolder(), ec)) return false;
  RunLock lock(where.databaseFolder());
  if (!lock.held()) return false;  // a run under way settles nothing of its own
  const bool repaired = repairInterruptedKeyStep(where);
  if (repaired) signalHosts(where.registryRoot);
  return repaired;
}

std::vector<fs::path> leftoverAsideCopies(const Installation& where) {
  std::vector<fs::path> out;
  std::set<std::string> seen;
  for (const std::string& line : journalLines(where)) {
    std::error_code ec;
    if (seen.insert(line).second && fs::exists(line, ec)) out.emplace_back(line);
  }
  return out;
}

DiskSpace diskSpaceOf(const fs::path& folder) {
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) throw std::system_error(errno, std::generic_category(), folder.string());
  return {static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize, static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize};
}

double restoreReserveFromEnvironment() {
  const char* v = std::getenv(std::string(kReserveSetting).c_str());
  if (!v || !*v) return 5;
  char* end = nullptr;
  const double percent = std::strtod(v, &end);
  return end && *end == '\0' && percent >= 0 && percent <= 100 ? percent : 5;
}

Outcome runRestore(const Installation& where, const fs::path& archive,
                   const std::function<void(std::string_view)>& status, const Options& options) {
  auto say = [&](std::string_view text) {
    if (status) status(text);
  };
  if (archive.empty()) return {false, {std::string(kNoSource)}, {}};
  Outcome out;
  try {
    const auto lock = beginRun(where);
    if (!lock) return {false, {std::string(kBusy)}, {}};
    say(kStatusUnpacking);

    Staging staging(where);
    Manifest manifest;
    try {
      const Room room(options);
      const ReadResult read = readArchive(
          archive, options.maxMemberBytes,
          [&](const std::string& n, std::uint64_t) {
            // Every member, whatever the archive's layout (an older one
            // names its members only at its end), is held to the room
            // there is as it comes.
            const fs::path file = staging.pathFor(n);
            return StagedMember{file, room.forMember(staging.roomFor(n))};
          },
          [&](const Manifest& m) { room.refuseWithout(staging.needs(m.members)); });
      const auto engine = engineFor(connectStringOf(where));
      manifest = verify(read, *engine, staging, options);
    } catch (const ArchiveRefused& e) {
      return {false, {e.what(), std::string(kRestoreFailed)}, {}};
    }

    bool ok = true, changed = false;
    for (std::size_t i = 0; i < options.databases.size(); ++i) {
      const DatabaseName& d = options.databases[i];
      say(i == 0 ? kStatusProduction : kStatusSample);
      const Manifest::Database* entry = nullptr;
      for (const auto& m : manifest.databases)
        if (m.name == d.database && !m.member.empty()) entry = &m;
      try {
        if (entry) {  // an absent member leaves its database as it is
          if (options.hook) options.hook("database:" + d.database);
          const auto engine = engineFor(connectStringOf(where));
          changed = true;
          engine->restoreFrom(d.database, staging.pathFor(entry->member), [&] {
            if (options.hook) options.hook("applying:" + d.database);
          });
        }
        say(i == 0 ? kStatusProductionDone : kStatusSampleDone);
      } catch (const std::exception& e) {
        out.details.push_back(e.what());
        say(i == 0 ? kStatusProductionFailed : kStatusSampleFailed);
        ok = false;
      }
    }

    if (ok) {
      std::vector<std::string> files;
      bool key = false;
      for (const MemberInfo& m : manifest.members) {
        if (m.name.rfind(kFilesPrefix, 0) == 0) files.push_back(m.name.substr(kFilesPrefix.size()));
        if (m.name == kKeyMember) key = true;
      }
      AsideJournal journal(where);
      FileApply fileApply(where, staging.filesRoot(), journal);
      KeyApply keyApply(where);
      try {
        changed = changed || !files.empty() || key;
        fileApply.run(files, options);
        if (key) {
          if (options.hook) options.hook("key");
          keyApply.run(staging.pathFor(std::string(kKeyMember)), journal, options);
        }
        // The database folder's backup files are the archive's from now on.
        for (const auto& m : manifest.databases)
          if (!m.member.empty()) fs::rename(staging.pathFor(m.member), where.systemFolder / m.member);
        fileApply.dropAside();
        keyApply.dropAside();
        journal.dropMine();
        say(kStatusAllDone);
      } catch (const std::exception& e) {
        out.details.push_back(e.what());
        keyApply.putBack();
        fileApply.putBack();
        keyApply.dropAside();
        journal.dropMine();
        ok = false;
      }
    }
    if (changed) signalHosts(where.registryRoot);
    out.ok = ok;
    out.messages.push_back(std::string(ok ? kRestoreDone : kRestoreFailed));
    return out;
  } catch (const VbError& e) {
    return {false, {failureForm(e.number(), e.what()), std::string(kRestoreFailed)}, {}};
  } catch (const std::exception& e) {
    return {false, {failureForm(kFileError, e.what()), std::string(kRestoreFailed)}, {}};
  }
}

}  // namespace lumora::backup
