// The commands the installation's programs print for their reader to run.
// Run as printed, from any folder, a command acts on the installation it
// was printed for: the store reached first, the program named by its full
// path, every word quoted for the shell.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/sys/shell_word.h"

namespace lumora::config {

using sys::shellWord;

// The words before a command that make it act on the registry store at
// `registryRoot` from any folder: "cd FOLDER && " for a store that a run
// there finds by itself (its data/registry, LUMORA_REGISTRY_ROOT unset),
// else "LUMORA_REGISTRY_ROOT=STORE ".
std::string storeReach(const std::filesystem::path& registryRoot);

// The program `name` of this build (QuellinBackUp, DbLinkSetup,
// lumora-server, Resetweb.sh): the build puts them in one folder, beside
// the program running.
std::filesystem::path programPath(std::string_view name);

// The program `name` with its arguments (shell words already), on the
// store at `registryRoot`: "cd /srv/lumora && /opt/lumora/bin/QuellinBackUp --auto".
std::string commandLine(std::string_view name, const std::filesystem::path& registryRoot,
                        std::string_view arguments = {});

}  // namespace lumora::config
