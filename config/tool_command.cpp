// The commands the installation's programs print for their reader to run.
#include "config/tool_command.h"

#include <system_error>

#include "config/store_mark.h"
#include "platform/sys/registry.h"
#include "platform/sys/settings.h"

namespace lumora::config {
namespace fs = std::filesystem;

std::string storeReach(const fs::path& registryRoot) {
  const fs::path store = storePathOf(registryRoot);
  if (!sys::settingValue("LUMORA_REGISTRY_ROOT") && store.filename() == "registry" &&
      store.parent_path().filename() == sys::kDefaultDataFolder)
    return "cd " + shellWord(store.parent_path().parent_path().string()) + " && ";
  return "LUMORA_REGISTRY_ROOT=" + shellWord(store.string()) + " ";
}

fs::path programPath(std::string_view name) {
  std::error_code ec;
  const fs::path running = fs::read_symlink("/proc/self/exe", ec);
  return (ec ? fs::path(name) : running.parent_path() / name);
}

std::string commandLine(std::string_view name, const fs::path& registryRoot, std::string_view arguments) {
  return storeReach(registryRoot) + shellWord(programPath(name).string()) +
         (arguments.empty() ? "" : " " + std::string(arguments));
}

}  // namespace lumora::config
