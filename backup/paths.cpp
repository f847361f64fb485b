// Where the installation keeps its data, from the registry store, where
// the server records its folders at each start.
#include "backup/core.h"

#include "config/quellin.h"
#include "platform/sys/registry.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

std::string valuePath(std::string_view name) { return std::string(config::kQuellinKey) + std::string(name); }

}  // namespace

fs::path Installation::keyFile() const { return registryRoot / config::kMachineKeyFile; }

Installation locateInstallation(const fs::path& registryRoot) {
  sys::RegistryStore store(registryRoot);
  Installation where;
  where.registryRoot = registryRoot;
  const auto sysPath = store.read(valuePath(kSysPathValue));
  const std::string normalised = sysPath ? normaliseSysPath(*sysPath) : "";
  if (normalised.empty())
    throw VbError(config::kRegistryValueMissing,
                  "Unable to open registry key \"" + valuePath(kSysPathValue) + "\" for reading.");
  where.systemFolder = normalised;
  const auto upload = store.read(valuePath(kUploadFolderValue));
  where.uploadFolder = upload && !upload->empty() ? fs::path(*upload) : where.systemFolder / "file";
  if (const auto web = store.read(valuePath(kWebFolderValue)); web && !web->empty()) where.webFolder = *web;
  return where;
}

}  // namespace lumora::backup
