// Where the installation keeps its data, from the registry store; the
// server records its folders there at each start.
#include "backup/core.h"

#include "config/quellin.h"
#include "platform/sys/registry.h"
#include "platform/value/vb.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

std::string valuePath(std::string_view name) { return std::string(config::kQuellinKey) + std::string(name); }

}  // namespace

fs::path Installation::keyFile() const { return registryRoot / config::kMachineKeyFile; }

std::string normaliseSysPath(std::string_view raw) {
  std::string s = vb::trim(raw);
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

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

void recordServerFolders(const fs::path& registryRoot, const fs::path& dataFolder, const fs::path& uploadFolder,
                         const fs::path& webFolder) {
  sys::RegistryStore store(registryRoot);
  auto sysPath = store.read(valuePath(kSysPathValue));
  if (!sysPath) {
    sysPath = dataFolder.string();
    store.write(valuePath(kSysPathValue), *sysPath);
  }
  const fs::path usual = fs::path(normaliseSysPath(*sysPath)) / "file";
  const auto stored = store.read(valuePath(kUploadFolderValue));
  if (uploadFolder.lexically_normal() != usual.lexically_normal()) {
    if (stored != uploadFolder.string()) store.write(valuePath(kUploadFolderValue), uploadFolder.string());
  } else if (stored) {
    store.remove(valuePath(kUploadFolderValue));
  }
  if (store.read(valuePath(kWebFolderValue)) != webFolder.string())
    store.write(valuePath(kWebFolderValue), webFolder.string());
}

}  // namespace lumora::backup
