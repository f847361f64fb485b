#include "runtime/setup/store_place.h"

#include <optional>
#include <stdexcept>
#include <string_view>

#include "config/quellin.h"
#include "platform/db/db.h"
#include "platform/sys/random.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_hosts.h"
#include "runtime/setup/install.h"

namespace lumora::runtime::setup {
namespace fs = std::filesystem;

namespace {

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
  std::error_code ec;
  if (!fs::exists(was / "registry", ec)) return false;
  try {
    return sys::RegistryStore(was).read(valuePath(config::kStoreIdValue)) == id;
  } catch (const std::runtime_error&) {
    return true;
  }
}

// The embedded databases a copy's folders hold: the pair, and the one the
// connection text names, in each folder, where the file is there.
std::vector<std::string> embeddedDatabases(const std::vector<fs::path>& folders, const std::string& named) {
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
      if (!fs::is_regular_file(db::sqlitePathFor(t), ec)) continue;
      bool seen = false;
      for (const std::string& other : texts) seen = seen || other == text;
      if (!seen) texts.push_back(std::move(text));
    }
  }
  return texts;
}

}  // namespace

fs::path storePath(const fs::path& registryRoot) {
  std::error_code ec;
  const fs::path root = fs::absolute(registryRoot, ec);
  return withoutTrailingSlash(ec ? registryRoot : root);
}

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
  const std::optional<std::string> id = store.read(valuePath(config::kStoreIdValue));
  out.kind = holdsStoreOf(was, id) ? StorePlace::Kind::Copied : StorePlace::Kind::Moved;
  out.from = was;
  const bool copy = out.kind == StorePlace::Kind::Copied;

  // The values first, in memory: a copy's databases are found where they
  // now are.
  std::vector<std::pair<std::string_view, std::string>> changed;
  std::optional<fs::path> system;
  for (const std::string_view name : {config::kSysPathValue, config::kUploadFolderValue, config::kWebFolderValue,
                                      std::string_view("SysBackUp")}) {
    const auto value = store.read(valuePath(name));
    if (!value || value->empty()) continue;
    const auto moved = rebased(config::normaliseSysPath(*value), from, to);
    if (moved) changed.emplace_back(name, moved->string());
    if (name == config::kSysPathValue) system = moved ? *moved : fs::path(config::normaliseSysPath(*value));
    if (copy && !moved && name == "SysBackUp")
      out.lines.push_back("备份文件路径 " + *value + " 在本安装的文件夹 " + to.string() + " 之外，仍与 " + from.string() +
                          " 的安装共用：请在 QuellinBackUp 中为本安装另选备份文件。");
  }
  std::optional<std::string> connectText;
  std::string embeddedFolder, named;
  if (const auto stored = store.read(valuePath("ConnectString"))) {
    const sys::Protector protector(root / config::kMachineKeyFile);
    db::ConnectionText t;
    bool parsed = true;
    try {
      t = db::ConnectionText::parse(protector.unprotect(*stored));
    } catch (const std::exception&) {
      parsed = false;  // the start reports a text it cannot read
    }
    if (parsed && t.driver == "sqlite") {
      named = t.database;
      if (const auto moved = rebased(t.server, from, to)) {
        t.server = moved->string();
        connectText = sys::Protector::isProtected(*stored) ? protector.protect(t.str()) : t.str();
      }
      const fs::path folder = fs::path(t.server).is_absolute() ? fs::path(t.server)
                              : system                         ? *system / t.server
                                                               : fs::path();
      // Only a folder of the copy's own is marked: one outside stays the
      // original's.
      if (!folder.empty() && isInside(folder, to)) embeddedFolder = withoutTrailingSlash(folder).string();
    }
  }

  if (copy) {
    // Marked before the id is kept: a copy cut short is taken again whole.
    const std::string newId = sys::randomHex(16);
    std::vector<fs::path> folders;
    if (system && isInside(*system, to)) folders.push_back(*system);
    if (!embeddedFolder.empty()) folders.emplace_back(embeddedFolder);
    auto factory = db::defaultFactory();
    for (const std::string& text : embeddedDatabases(folders, named)) {
      auto conn = factory->open(text);
      if (conn->tableExists(config::kStoreMarkTable)) markStore(*conn, newId);
    }
    for (const auto& [name, value] : changed) store.write(valuePath(name), value);
    if (connectText) store.write(valuePath("ConnectString"), *connectText);
    // The original's backup service (its pid file, backup/scheduler.cpp) is
    // not this installation's; a system folder outside stays the original's.
    if (system && isInside(*system, to)) fs::remove(*system / "QuellinBackUp.pid", ec);
    store.write(valuePath(config::kStoreIdValue), newId);
    out.lines.insert(out.lines.begin(), "本安装的文件夹 " + to.string() + " 是 " + from.string() +
                                            " 的副本：已把它作为一个独立的安装（新的注册表存储编号），"
                                            "其中的嵌入式数据库已标记为本安装的。");
  } else {
    for (const auto& [name, value] : changed) store.write(valuePath(name), value);
    if (connectText) store.write(valuePath("ConnectString"), *connectText);
    out.lines.push_back("本安装的文件夹已从 " + from.string() + " 移到 " + to.string() + "：使用移到这里的数据。");
  }
  store.write(valuePath(kStorePlaceValue), root.string());
  return out;
}

}  // namespace

StorePlace takeStorePlace(const fs::path& registryRoot) {
  try {
    return take(registryRoot);
  } catch (const std::exception& e) {
    throw std::runtime_error("无法把注册表存储 " + registryRoot.string() + " 记录到它现在的位置（" + e.what() +
                             "）：请让本程序的账户可以写入它和数据文件夹中的数据库。");
  }
}

}  // namespace lumora::runtime::setup
