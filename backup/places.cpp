// The places a backup, a restore or a schedule writes, refused when another
// installation's store names them where they really lie
// (config/store_places.h), and the databases a twin of this installation
// serves.
#include "backup/core.h"

#include <algorithm>

#include "backup/archive.h"
#include "backup/bounded_calls.h"
#include "backup/scheduler.h"
#include "backup/upload_walk.h"
#include "config/store_mark.h"
#include "config/store_places.h"
#include "config/tool_command.h"
#include "platform/sys/registry.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

// The line a refusal says, none when there is none.
std::optional<std::string> lineOf(const std::optional<config::PlaceRefusal>& refused) {
  return refused ? std::optional(refused->line) : std::nullopt;
}

std::optional<std::string> systemFolderOf(const Installation& where) {
  return lineOf(config::systemFolderRefusal(where.registryRoot, where.systemFolder));
}

// The store, where a restore puts the machine key.
std::optional<std::string> storeOf(const Installation& where) {
  for (const config::Place& p : config::placesOf(where.registryRoot))
    if (p.kind == config::PlaceKind::Store)
      return lineOf(config::placeRefusal(where.registryRoot, p, std::nullopt, config::PlaceReader::CommandLine));
  return std::nullopt;
}

std::optional<std::string> uploadFolderOf(const Installation& where) {
  return lineOf(config::uploadFolderRefusal(where.registryRoot, where.uploadFolder, config::PlaceReader::CommandLine));
}

// The owner the archive at that path records in its leading manifest.
std::optional<config::PlaceRecord> archiveRecord(const fs::path& archive) {
  const auto manifest = leadingManifest(archive);
  if (!manifest || manifest->ownerStoreId.empty() || manifest->ownerStore.empty() || manifest->ownerArchive.empty())
    return std::nullopt;
  return config::PlaceRecord{{manifest->ownerStoreId, manifest->ownerStore}, manifest->ownerArchive};
}

std::optional<std::string> embeddedFolderOf(const Installation& where) {
  try {
    return lineOf(config::embeddedFolderRefusal(
        where.registryRoot, config::quellin(where.registryRoot).ConnectString(), config::PlaceReader::CommandLine));
  } catch (const std::exception&) {
    return std::nullopt;  // a text out of reach: the run says so in its own words
  }
}

// A path a schedule may take in place of `archive`, whose folder is gone:
// where it lies had it moved along with the installation's folder (the
// data folder the service last served names the old place; each folder
// above the data folder that moved, from the nearest), else the default in
// the data folder; one the backup would refuse is none.
std::optional<fs::path> acceptedInstead(const Installation& where, const fs::path& archive) {
  std::vector<fs::path> candidates;
  fs::path old = fs::path(loadState(stateFileOf(where)).account.folder).lexically_normal();
  fs::path now = where.systemFolder.lexically_normal();
  const fs::path was = archive.lexically_normal();
  if (!old.empty())
    for (old = old.parent_path(), now = now.parent_path(); old != now && old.has_relative_path() &&
                                                            now.has_relative_path();
         old = old.parent_path(), now = now.parent_path()) {
      const fs::path rel = was.lexically_relative(old);
      if (!rel.empty() && *rel.begin() != "..") candidates.push_back(now / rel);
    }
  candidates.push_back(where.defaultArchive());
  for (const fs::path& c : candidates)
    if (c != was && archiveTaken(where, c)) return c;
  return std::nullopt;
}

bool folderGone(const fs::path& archive) {
  std::error_code ec;
  if (!archive.has_parent_path()) return false;
  const bounded::Call call(archive.parent_path());
  return !fs::is_directory(archive.parent_path(), ec);
}

}  // namespace

bool archiveTaken(const Installation& where, const fs::path& archive) {
  std::error_code ec;
  return fs::is_directory(archive.parent_path(), ec) && !targetRefusal(where, archive) &&
         !archivePathProblem(where, archive) && !archiveFolderProblem(archive);
}

std::optional<fs::path> archiveInstead(const Installation& where) {
  const fs::path saved = chosenArchive(where);
  return folderGone(saved) ? acceptedInstead(where, saved) : std::nullopt;
}

namespace {

std::optional<std::string> archiveOf(const Installation& where, const fs::path& archive) {
  // A folder gone (moved along with the installation's): said, never a
  // failed write at each run, with a path the schedule may take.
  if (folderGone(archive)) {
    const std::string gone = "备份文件 " + archive.string() + " 所在的文件夹 " + archive.parent_path().string() +
                             " 不存在（它可能随安装原来的文件夹移走了）：本程序不会写它。";
    if (const auto instead = acceptedInstead(where, archive))
      return config::commandStep(gone + "要把定时备份的备份文件改为 " + instead->string() +
                                     " 并按保存的调度运行（窗口：在“备份目录”中选它后按“自动备份”），请运行",
                                 toolCommand(where, "--auto " + config::shellWord(instead->string())));
    return gone + "请为本安装另选备份文件（命令行：QuellinBackUp 的 --backup 或 --auto 后写本安装文件夹中的路径；"
                  "窗口：在“备份目录”中另选）。";
  }
  return lineOf(
      config::archiveRefusal(where.registryRoot, archive, archiveRecord(archive), config::PlaceReader::CommandLine));
}

// A database that a store of this one's own id in another folder serves:
// the copy and the original moved away that started first.
std::optional<std::string> twinDatabaseOf(const Installation& where) {
  try {
    const std::string text = config::quellin(where.registryRoot).ConnectString();
    const auto mine = config::readStoreId(where.registryRoot);
    if (!mine) return std::nullopt;
    const config::MarkVerdict v = config::judgeMarks(text, config::readMarks(text), *mine, where.registryRoot);
    if (v.kind != config::MarkVerdict::Kind::Twin) return std::nullopt;
    return config::twinMarkText(v, config::MarkReader::CommandLine);
  } catch (const std::exception&) {
    return std::nullopt;  // a text or a database out of reach: the run says so in its own words
  }
}

// The folder of an archive a schedule is about to record, judged with its
// whole tree unless the store names that archive already.
std::optional<std::string> newArchiveFolderOf(const Installation& where, const fs::path& archive) {
  try {
    const auto named = sys::RegistryStore(where.registryRoot).read(std::string(config::kQuellinKey) + "SysBackUp");
    if (named && config::realPlace(*named) == config::realPlace(archive)) return std::nullopt;
  } catch (const std::runtime_error&) {
    // judged as a new one
  }
  return lineOf(config::archiveFolderRefusal(where.registryRoot, archive));
}

}  // namespace

std::optional<std::string> backupPlacesProblem(const Installation& where, const fs::path& archive,
                                               UploadsWalked walked) {
  if (auto problem = restorePlacesProblem(where)) return problem;
  if (auto problem = archiveOf(where, archive)) return problem;
  if (walked == UploadsWalked::Here) {
    if (auto problem = newArchiveFolderOf(where, archive)) return problem;
    const UploadWalk walk = walkUploads(where, {}, false);
    if (walk.refusal) return walk.refusal;
    return unreadUploadsProblem(where, walk.unreadable);
  }
  return std::nullopt;
}

std::optional<std::string> storeAndSystemProblem(const Installation& where) {
  if (auto problem = storeOf(where)) return problem;
  return systemFolderOf(where);
}

std::optional<std::string> restorePlacesProblem(const Installation& where) {
  if (auto problem = storeAndSystemProblem(where)) return problem;
  if (auto problem = uploadFolderOf(where)) return problem;
  if (auto problem = embeddedFolderOf(where)) return problem;
  return twinDatabaseOf(where);
}

config::PlaceRecord archiveOwner(const Installation& where, const fs::path& archive) {
  const auto id = config::readStoreId(where.registryRoot);
  return {{id.value_or(""), config::storePathOf(where.registryRoot)}, config::realPlace(archive)};
}

}  // namespace lumora::backup
