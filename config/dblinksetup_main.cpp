// DbLinkSetup: sets the database connection of the web part. Without
// arguments it shows the set-up window; with flags it runs one OK.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <langinfo.h>
#include <string>
#include <vector>

#include "config/dblinksetup_cli.h"
#include "config/dblinksetup_core.h"
#include "config/dblinksetup_screen.h"
#include "config/quellin.h"
#include "config/terminal.h"
#include "platform/sys/registry.h"
#include "platform/sys/settings.h"
#include "runtime/setup/store_place.h"

#ifndef LUMORA_VENDOR_COMPANY
#define LUMORA_VENDOR_COMPANY "lumorasoft"
#endif
#ifndef LUMORA_VENDOR_URL
#define LUMORA_VENDOR_URL "http://www.lumorasoft.com"
#endif
#ifndef LUMORA_VENDOR_EMAIL
#define LUMORA_VENDOR_EMAIL "support@lumorasoft.com"
#endif

int main(int argc, char** argv) {
  using namespace lumora::config::dblink;
  // The window's texts are UTF-8; a plain "C" locale would garble them.
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

  std::filesystem::path root;
  try {
    root = lumora::sys::RegistryStore::defaultRoot();
    // The hosts' answer to a restart is waited for at most 30 s; a test of
    // a host that cannot answer waits less.
    restartWait = std::chrono::milliseconds(
        lumora::sys::numberSetting("LUMORA_TEST_RESTART_WAIT_MS", restartWait.count(), 1, restartWait.count()));
  } catch (const lumora::sys::SettingRefused& e) {
    std::cerr << "DbLinkSetup: " << e.what() << "\n";
    return kExitCheckFailed;
  }
  if (argc == 1)
    if (const auto refused = lumora::config::term::windowRefusal("DbLinkSetup", "--embedded、--postgresql")) {
      std::cerr << *refused << "\n";
      return kExitCheckFailed;
    }
  // Run by root, what it writes into the store stays the installation's account's.
  lumora::config::writeAsTheInstallation(root);
  // A store copied or moved here is this installation's from now on.
  try {
    for (const std::string& line : lumora::runtime::takeStorePlace(root).lines) std::cerr << line << "\n";
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return kExitCheckFailed;
  }
  std::filesystem::path script;
  try {
    script = restartScriptBeside(ownExecutable());
  } catch (const std::filesystem::filesystem_error& e) {
    std::cerr << "DbLinkSetup: " << e.what() << "\n";
    return kExitUsage;
  }
  // A call left past its bound may never return: its thread is not waited for.
  const auto end = [](int status) {
    if (!callsLeftWaiting()) return status;
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(status);
  };
  if (argc > 1) {
    return end(runCommandLine(std::vector<std::string>(argv + 1, argv + argc), root, script, std::cout, std::cerr,
                              [](const std::string& prompt) { return lumora::config::term::askSecret(prompt); }));
  }
  // Said before the window opens, which it would hide.
  if (const auto problem = startProblem(root)) {
    std::cerr << *problem << "\n";
    return kExitCheckFailed;
  }
  return end(runScreen(root, script, {LUMORA_VENDOR_COMPANY, LUMORA_VENDOR_URL, LUMORA_VENDOR_EMAIL}));
}
