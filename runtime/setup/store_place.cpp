#include "runtime/setup/store_place.h"

#include <optional>
#include <stdexcept>
#include <string_view>

#include "config/quellin.h"
#include "config/tool_command.h"
#include "platform/db/db.h"
#include "platform/sys/random.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_hosts.h"
#include "runtime/setup/install.h"

namespace lumora::runtime::setup {
namespace fs = std::filesystem;

namespace {

using config::embeddedFolderOf;
using config::realPlace;

std::string valuePath(std::string_view name) { return std::string(config::kQuellinKey) + std::string(name); }

fs::path withoutTrailingSlash(fs::path p) {
  p = p.lexically_normal();
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p;
}

// `p` moved from below `from` to below `to`; nullopt when it is not inside
// `from` (or not absolute), and so stays where it is.
std::optional<fs::path> rebased(const fs::path& p, const fs::path& from, const fs::path& to) {
  if (!p.is_absolute()) return std::nullopt;
  const fs::path rel = withoutTrailingSlash(p).lexically_relative(from);
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  return rel == "." ? to : withoutTrailingSlash(to / rel);
}

bool isInside(const fs::path& p, const fs::path& folder) { return rebased(p, folder, folder).has_value(); }

// Whether `was` still holds a store of the id `id` (none counts as none).
// One that cannot be read may be: a copy takes an id of its own, which is
// harmless for a move, while two installations of one id are not.
bool holdsStoreOf(const fs::path& was, const std::optional<std::string>& id) {
  const config::FoundStore found = config::storeIn(was);
  if (!found) return false;
  return found.kind == config::FoundStore::Kind::Unreadable || (id && found.id == *id);
}

// The embedded databases in the given folders (the pair and the one the
// connection text names, where the file is there) that really lie in the
// folder `own`.
std::vector<std::string> embeddedDatabases(const std::vector<fs::path>& folders, const std::string& named,
                                           const fs::path& own) {
  std::vector<std::string> texts;
  for (const fs::path& folder : folders) {
    for (const std::string& name : {std::string("LumoraOA"), std::string(kSampleDatabase), named}) {
      if (name.empty()) continue;
      db::ConnectionText t;
      t.driver = "sqlite";
      t.server = folder.string();
      t.database = name;
      std::string text = t.str();
      std::error_code ec;
      const fs::path file = db::sqlitePathFor(t);
      if (!fs::is_regular_file(file, ec) || !isInside(realPlace(file), own)) continue;
      bool seen = false;
      for (const std::string& other : texts) seen = seen || other == text;
      if (!seen) texts.push_back(std::move(text));
    }
  }
  return texts;
}

void markDatabases(const std::vector<std::string>& texts, const config::PlaceOwner& owner) {
  auto factory = db::defaultFactory();
  for (const std::string& text : texts) {
    auto conn = factory->open(text);
    if (conn->tableExists(config::kStoreMarkTable)) markStore(*conn, owner, db::ConnectionText::parse(text).database);
  }
}

// What a store's connection text gives: the embedded databases' folder,
// the database it names, and the text itself.
struct StoredText {
  std::string plain;
  db::ConnectionText parsed;
  bool readable = false;
};

StoredText storedText(const fs::path& root, const std::optional<std::string>& stored) {
  StoredText out;
  if (!stored) return out;
  try {
    out.plain = sys::Protector(root / config::kMachineKeyFile).unprotect(*stored);
    out.parsed = db::ConnectionText::parse(out.plain);
    out.readable = true;
  } catch (const std::exception&) {
    // the start reports a text it cannot read
  }
  return out;
}

// The files of the backup service in a system folder: a copy's own, unless
// a link leads them out of its folder.
constexpr const char* kServiceFiles[] = {"sysconfig.xml", "QuellinBackUp.state", "QuellinBackUp.pid",
                                         "QuellinBackUp.log"};

}  // namespace

fs::path storePath(const fs::path& registryRoot) { return config::storePathOf(registryRoot); }

namespace {

StorePlace take(const fs::path& registryRoot) {
  StorePlace out;
  std::error_code ec;
  const fs::path root = storePath(registryRoot);
  if (!fs::is_regular_file(root / "registry", ec)) return out;
  sys::RegistryStore store(root);
  // Hosts that start at once take the place in turn; the values' own lock
  // is taken by each read and write inside.
  const sys::FileLock lock(root / "place.lock");
  std::optional<std::string> recorded;
  try {
    recorded = store.read(valuePath(kStorePlaceValue));
  } catch (const std::runtime_error&) {
    return out;  // a store that cannot be read: each program says so in its own words
  }
  if (!recorded || recorded->empty()) {
    if (store.read(valuePath(config::kSysPathValue)) || store.read(valuePath("ConnectString")))
      store.write(valuePath(kStorePlaceValue), root.string());
    return out;
  }
  const fs::path was = withoutTrailingSlash(*recorded);
  if (was == root) return out;
  // The same folder under another name (a link on the way): nothing moved.
  const std::string identity = sys::folderIdentity(root);
  if (!identity.empty() && sys::folderIdentity(was) == identity) return out;

  const fs::path from = was.parent_path(), to = root.parent_path();
  const fs::path own = realPlace(to);
  const std::optional<std::string> id = store.read(valuePath(config::kStoreIdValue));
  out.kind = holdsStoreOf(was, id) ? StorePlace::Kind::Copied : StorePlace::Kind::Moved;
  out.from = was;
  const bool copy = out.kind == StorePlace::Kind::Copied;

  // The values first, in memory: a copy's databases are found where they
  // now are.
  std::vector<std::pair<std::string_view, std::string>> changed;
  std::optional<fs::path> system;
  std::optional<fs::path> archive;
  for (const std::string_view name : {config::kSysPathValue, config::kUploadFolderValue, config::kWebFolderValue,
                                      std::string_view("SysBackUp")}) {
    const auto value = store.read(valuePath(name));
    if (!value || value->empty()) continue;
    const auto moved = rebased(config::normaliseSysPath(*value), from, to);
    if (moved) changed.emplace_back(name, moved->string());
    if (name == config::kSysPathValue) system = moved ? *moved : fs::path(config::normaliseSysPath(*value));
    if (name == "SysBackUp") archive = moved ? *moved : fs::path(*value);
  }
  const bool systemOwn = system && isInside(realPlace(*system), own);
  const auto stored = store.read(valuePath("ConnectString"));
  StoredText text = storedText(root, stored);
  std::optional<std::string> connectText;
  std::string embeddedFolder, named;
  if (text.readable && text.parsed.driver == "sqlite") {
    named = text.parsed.database;
    if (const auto moved = rebased(text.parsed.server, from, to)) {
      text.parsed.server = moved->string();
      const sys::Protector protector(root / config::kMachineKeyFile);
      connectText = sys::Protector::isProtected(*stored) ? protector.protect(text.parsed.str()) : text.parsed.str();
    }
    // Only a folder that really lies in the copy's is marked: one outside,
    // or a link out of it, stays the original's.
    const fs::path folder = embeddedFolderOf(text.parsed.str(), system);
    if (!folder.empty() && isInside(realPlace(folder), own)) embeddedFolder = withoutTrailingSlash(folder).string();
  }

  if (copy) {
    // Marked before the id is kept: a copy cut short is taken again whole.
    const std::string newId = sys::randomHex(16);
    std::vector<fs::path> folders;
    if (systemOwn) folders.push_back(*system);
    if (!embeddedFolder.empty()) folders.emplace_back(embeddedFolder);
    markDatabases(embeddedDatabases(folders, named, own), {newId, root});
    for (const auto& [name, value] : changed) store.write(valuePath(name), value);
    if (connectText) store.write(valuePath("ConnectString"), *connectText);
    // The original's backup service (its pid file, backup/scheduler.cpp) is
    // not this installation's, nor is a file a link leads out of the folder
    // to; a system folder outside stays the original's.
    if (systemOwn) {
      for (const char* name : kServiceFiles) {
        const fs::path file = *system / name;
        if (std::string_view(name) == "QuellinBackUp.pid" ||
            (fs::is_symlink(file, ec) && !isInside(realPlace(file), own)))
          fs::remove(file, ec);
      }
    }
    // An archive the original names stays the original's: the copy's
    // backups refuse it, and its schedule, which writes there, starts empty.
    if (archive && config::namesArchive(was, *archive)) {
      if (systemOwn)
        for (const char* name : {"sysconfig.xml", "QuellinBackUp.state"}) fs::remove(*system / name, ec);
      out.lines.push_back("备份文件 " + archive->string() + " 是 " + from.string() +
                          " 的安装的备份文件：本安装不会写它，本安装的备份时间调度已清空。请在 QuellinBackUp 中为本安装另选备份文件。");
    }
    store.write(valuePath(config::kCopyOfValue), was.string());
    if (id) store.write(valuePath(config::kCopyOfIdValue), *id);
    config::recordOriginalPlaces(root, was);
    store.write(valuePath(config::kStoreIdValue), newId);
    out.lines.insert(out.lines.begin(), "本安装的文件夹 " + to.string() + " 是 " + from.string() +
                                            " 的副本：已把它作为一个独立的安装（新的注册表存储编号），"
                                            "其中的嵌入式数据库已标记为本安装的。");
  } else {
    for (const auto& [name, value] : changed) store.write(valuePath(name), value);
    if (connectText) store.write(valuePath("ConnectString"), *connectText);
    out.lines.push_back("本安装的文件夹已从 " + from.string() + " 移到 " + to.string() + "：使用移到这里的数据。");
    // An archive beside the old folder did not follow it: said now, with
    // the path it may have moved to.
    if (archive && !isInside(*archive, from) && isInside(*archive, from.parent_path()) &&
        !fs::is_directory(archive->parent_path(), ec)) {
      const auto along = rebased(*archive, from.parent_path(), to.parent_path());
      std::string line = "备份文件 " + archive->string() + " 在原来的文件夹 " + from.parent_path().string() +
                         " 中，那里已经不在了：本安装的备份在为它另选路径之前不会进行。";
      if (along && fs::is_regular_file(*along, ec))
        line = config::commandStep(line + "它已随文件夹移到 " + along->string() +
                                       "，要把定时备份的备份文件改为它并按保存的调度运行（窗口：在“备份目录”中选它后按“自动备份”），请运行",
                                   "QuellinBackUp", root, "--auto " + config::shellWord(along->string()));
      else
        line += "请在 QuellinBackUp 中为本安装另选备份文件。";
      out.lines.push_back(line);
    }
  }
  store.write(valuePath(kStorePlaceValue), root.string());
  return out;
}

std::runtime_error storeUnwritten(const fs::path& registryRoot, const std::exception& e) {
  return std::runtime_error("无法把注册表存储 " + registryRoot.string() + " 记录到它现在的位置（" + e.what() +
                            "）：请让本程序的账户可以写入它和数据文件夹中的数据库。");
}

// The databases its connection text names that were copied into its data
// folder from the installation it was copied from, taken as its own.
std::vector<std::string> adoptCopiedDatabases(const fs::path& registryRoot) {
  std::error_code ec;
  if (!fs::is_regular_file(storePath(registryRoot) / "registry", ec)) return {};
  std::string text;
  try {
    text = config::quellin(registryRoot).ConnectString();
  } catch (const std::exception&) {
    return {};  // the start reports a text it cannot read
  }
  return config::adoptCopiedDatabases(registryRoot, text);
}

}  // namespace

// Whether the store records that it lies where it is now.
bool inRecordedPlace(const fs::path& registryRoot) {
  const fs::path root = storePath(registryRoot);
  try {
    const auto recorded = sys::RegistryStore(root).read(valuePath(kStorePlaceValue));
    return recorded && !recorded->empty() && config::isStoreAt(withoutTrailingSlash(*recorded), root);
  } catch (const std::runtime_error&) {
    return true;  // a store that cannot be read: each program says so in its own words
  }
}

StorePlace takeStorePlace(const fs::path& registryRoot, config::PlaceReader reader) {
  // A file shared by hard links with another folder is no installation's
  // alone: nothing is marked or rebased while one is.
  if (const auto linked = config::linkedFilesRefusal(registryRoot)) throw std::runtime_error(*linked);
  // Moved, copied or made new in another installation's place: refused
  // before the store records it there, so that it never passes for the
  // one that was there first.
  if (!inRecordedPlace(registryRoot))
    if (const auto refused = config::movedInRefusal(registryRoot, reader)) throw std::runtime_error(refused->line);
  StorePlace out;
  try {
    out = take(registryRoot);
    for (std::string& line : adoptCopiedDatabases(registryRoot)) out.lines.push_back(std::move(line));
  } catch (const std::exception& e) {
    throw storeUnwritten(registryRoot, e);
  }
  // Other files with links refuse nothing: said once, by the first to see.
  for (std::string& line : config::sharedFilesNotice(registryRoot)) out.lines.push_back(std::move(line));
  return out;
}

std::string takeOwnStoreId(const fs::path& registryRoot, const fs::path& twin, const std::string& judgedId) {
  const fs::path root = storePath(registryRoot);
  try {
    sys::RegistryStore store(root);
    const sys::FileLock lock(root / "place.lock");
    if (const auto id = config::readStoreId(root); id && *id != judgedId) return *id;
    const std::string newId = sys::randomHex(16);
    const config::PlaceOwner owner{newId, root};
    const fs::path own = realPlace(root.parent_path());
    const StoredText text = storedText(root, store.read(valuePath("ConnectString")));
    if (text.readable && text.parsed.driver == "sqlite") {
      std::optional<fs::path> system;
      if (const auto value = store.read(valuePath(config::kSysPathValue)))
        system = fs::path(config::normaliseSysPath(*value));
      std::vector<fs::path> folders;
      if (system) folders.push_back(*system);
      const fs::path folder = embeddedFolderOf(text.plain, system);
      if (!folder.empty()) folders.push_back(folder);
      markDatabases(embeddedDatabases(folders, text.parsed.database, own), owner);
    } else if (text.readable) {
      // The server's databases this store marked under its old id stay its
      // own; one the twin marked is the twin's.
      std::vector<std::string> mine;
      for (const std::string& database : config::judgedDatabases(text.plain)) {
        db::ConnectionText t = text.parsed;
        t.database = database;
        if (!config::databaseExists(t.str())) continue;
        auto conn = db::defaultFactory()->open(t.str());
        const std::vector<config::StoreMark> marks = config::marksIn(*conn, database);
        bool ours = !marks.empty();
        for (const config::StoreMark& m : marks)
          ours = ours && m.storeId == judgedId &&
                 config::whoOwns({m.storeId, m.place}, root, judgedId) != config::OwnerIs::Twin;
        if (ours) mine.push_back(t.str());
      }
      markDatabases(mine, owner);
    }
    store.write(valuePath(config::kCopyOfValue), withoutTrailingSlash(twin).string());
    store.write(valuePath(config::kCopyOfIdValue), judgedId);
    config::recordOriginalPlaces(root, twin);
    store.write(valuePath(config::kStoreIdValue), newId);
    config::renewOwnRecords(root, judgedId);
    return newId;
  } catch (const std::exception& e) {
    throw storeUnwritten(registryRoot, e);
  }
}

}  // namespace lumora::runtime::setup
