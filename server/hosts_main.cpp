// lumora-hosts: the hosts list of an installation's registry store read as
// the servers write it, for the restart script Resetweb.sh.
//   lumora-hosts --restart   SIGHUP once to each of the store's hosts that
//                            runs on this machine; status 3 when none does
// The store is LUMORA_REGISTRY_ROOT, else data/registry in the working
// folder, as for the server and the tools.
#include <signal.h>

#include <iostream>
#include <string>

#include "platform/sys/registry.h"
#include "platform/sys/registry_hosts.h"
#include "platform/sys/settings.h"

int main(int argc, char** argv) {
  using namespace lumora;
  if (argc != 2 || std::string(argv[1]) != "--restart") {
    std::cerr << "usage: lumora-hosts --restart\n";
    return 2;
  }
  std::filesystem::path root;
  try {
    root = sys::RegistryStore::defaultRoot();
    // It makes no store: one named is there.
    sys::folderSetting("LUMORA_REGISTRY_ROOT", sys::FolderUse::Read);
  } catch (const sys::SettingRefused& e) {
    std::cerr << "lumora-hosts: " << e.what() << "\n";
    return 1;
  }
  if (sys::signalRunningHosts(root, SIGHUP) > 0) return 0;
  std::cerr << "没有找到本安装在本机运行的Web服务器（" << (root / "hosts").string()
            << "），没有重新启动任何服务器：请重新启动本安装的Web服务器，修改才会起作用。\n";
  return 3;
}
