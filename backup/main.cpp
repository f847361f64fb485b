// QuellinBackUp: backs up and restores the databases, the upload folder and
// the machine key. With flags it runs one action; without, the window.
#include <clocale>
#include <cstring>
#include <iostream>
#include <langinfo.h>
#include <optional>
#include <string>
#include <vector>

#include "backup/bounded_calls.h"
#include "backup/cli.h"
#include "backup/listed_uploads.h"
#include "backup/screen.h"
#include "backup/upload_walk.h"
#include "backup/watcher.h"
#include "config/quellin.h"
#include "config/terminal.h"
#include "platform/db/schema.h"
#include "platform/sys/registry.h"
#include "platform/sys/settings.h"
#include "runtime/setup/store_place.h"

namespace {

int run(int argc, char** argv) {
  using namespace lumora::backup;
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  // The settings are judged before anything else: one the tool cannot
  // take ends it in one line.
  std::filesystem::path root;
  std::optional<Options> taken;
  try {
    root = lumora::sys::RegistryStore::defaultRoot();
    taken.emplace();
    lumora::db::defaultSchemaDir();
    // The tool makes no store: one named is there.
    lumora::sys::folderSetting("LUMORA_REGISTRY_ROOT", lumora::sys::FolderUse::Read);
  } catch (const lumora::sys::SettingRefused& e) {
    std::cerr << "QuellinBackUp: " << e.what() << "\n";
    return kExitFailed;
  }
  if (argc == 1)
    if (const auto refused = lumora::config::term::windowRefusal(
            "QuellinBackUp", "--backup、--restore ARCHIVE --yes、--auto、--next-run、--service")) {
      std::cerr << *refused << "\n";
      return kExitFailed;
    }
  Options& options = *taken;
  options.listedUploads = listedUploadsOfThePages();
  options.listingRecords = listingRecordsOfThePages();
  tellersListBy(options);
  // What every road looks at first: the store, and its installation's
  // place. A store copied or moved here is this installation's from now on.
  const auto looks = [&](std::vector<std::string>& lines) -> std::optional<std::string> {
    // Run by root, what it writes for the installation is its account's.
    lumora::config::writeAsTheInstallation(root);
    bounded::runOfStore(root);
    try {
      lines = lumora::runtime::takeStorePlace(root).lines;
    } catch (const std::exception& e) {
      return e.what();
    }
    return std::nullopt;
  };
  if (argc > 1) {
    std::vector<std::string> lines;
    const auto problem = looks(lines);
    for (const std::string& line : lines) std::cerr << line << "\n";
    if (problem) {
      std::cerr << *problem << "\n";
      return kExitFailed;
    }
    return runCommandLine(std::vector<std::string>(argv + 1, argv + argc), root, std::cout, std::cerr, options);
  }
  // The window is drawn before them: a folder that does not answer leaves
  // it shown, its keys read.
  std::error_code ec;
  return runScreen(root, std::filesystem::read_symlink("/proc/self/exe", ec), options, [&] {
    StartLooks looked;
    looked.problem = looks(looked.lines);
    if (!looked.problem) looked.problem = startProblem(root);
    return looked;
  });
}

}  // namespace

int main(int argc, char** argv) {
  // The work in a child; this process only watches it.
  return lumora::backup::runWatched(std::vector<std::string>(argv + 1, argv + argc), [&] {
    // Nothing is thrown past the entry: what no step caught is one line.
    try {
      return run(argc, argv);
    } catch (const std::exception& e) {
      std::cerr << "QuellinBackUp: " << e.what() << "\n";
    } catch (...) {
      std::cerr << "QuellinBackUp: 发生了未知的错误，操作没有完成。\n";
    }
    return lumora::backup::kExitFailed;
  });
}
