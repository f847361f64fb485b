/*
 * Brings the folder values in the registry store in line with the folders passed in, so that a
 * second run with the same arguments changes nothing.
 */
#include "runtime/setup/server_folders.h"

#include <optional>
#include <string>

#include "config/quellin.h"
#include "platform/sys/registry.h"
#include "runtime/setup/store_place.h"

namespace lumora::runtime::setup {
namespace fs = std::filesystem;

void recordServerFolders(const fs::path& registryRoot, const fs::path& dataFolder, const fs::path& uploadFolder,
                         const fs::path& webFolder) {
  const auto valuePath = [](std::string_view name) { return std::string(config::kQuellinKey) + std::string(name); };
  sys::RegistryStore store(registryRoot);
  auto sysPath = store.read(valuePath(config::kSysPathValue));
  // A recorded path wins over dataFolder, and the usual upload folder below is derived from
  // whichever stands.
  if (!sysPath) {
    sysPath = dataFolder.string();
    store.write(valuePath(config::kSysPathValue), *sysPath);
  }
  // Where the store is, so that a copy or a move of it is told (store_place.h).
  if (!store.read(valuePath(kStorePlaceValue)))
    store.write(valuePath(kStorePlaceValue), storePath(registryRoot).string());
  const fs::path usual = fs::path(config::normaliseSysPath(*sysPath)) / "file";
  const auto stored = store.read(valuePath(config::kUploadFolderValue));
  // Compared by text alone, without touching the disk: "x/./file" equals "x/file", but a symbolic
  // link to it counts as another folder.
  if (uploadFolder.lexically_normal() != usual.lexically_normal()) {
    if (stored != uploadFolder.string()) store.write(valuePath(config::kUploadFolderValue), uploadFolder.string());
  } else if (stored) {
    // Otherwise the value would go on naming an earlier, different folder.
    store.remove(valuePath(config::kUploadFolderValue));
  }
  // An absent value compares unequal too, so it is written.
  if (store.read(valuePath(config::kWebFolderValue)) != webFolder.string())
    store.write(valuePath(config::kWebFolderValue), webFolder.string());
}

}  // namespace lumora::runtime::setup
