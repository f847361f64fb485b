// The commands the installation's programs print for their reader to run.
// Run as printed, from any folder, a command acts on the installation it
// was printed for: the store reached first, the program named by its full
// path, every word quoted for the shell. A command ends its line: the
// words that say what it does come first, and nothing follows it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/shell_word.h"

namespace lumora::config {

using sys::shellWord;

// The words before a command that make it act on the registry store at
// `registryRoot` from any folder, whatever the reader's shell exports:
// "cd FOLDER && env -u LUMORA_REGISTRY_ROOT " for a store that a run there
// finds by itself (its data/registry), else "LUMORA_REGISTRY_ROOT=STORE ".
std::string storeReach(const std::filesystem::path& registryRoot);

// The program `name` of this build (QuellinBackUp, DbLinkSetup,
// lumora-server, Resetweb.sh): the build puts them in one folder, beside
// the program running.
std::filesystem::path programPath(std::string_view name);

// The program `name` with its arguments (shell words already), on the
// store at `registryRoot`:
// "cd /srv/lumora && env -u LUMORA_REGISTRY_ROOT /opt/lumora/bin/QuellinBackUp --auto".
std::string commandLine(std::string_view name, const std::filesystem::path& registryRoot,
                        std::string_view arguments = {});

// The line that gives a command to run, and the one way every command a
// program prints is printed: `words` say what running it does (with any
// note, such as a password it asks for), then "：" and the command, which
// ends the line. A text naming two commands gives each a line of its own.
// "要启动它，请运行：cd /srv/lumora && env -u LUMORA_REGISTRY_ROOT /opt/lumora/bin/QuellinBackUp --auto"
std::string commandStep(std::string_view words, std::string_view command);
// The same for a program of this build on the store at `registryRoot`.
std::string commandStep(std::string_view words, std::string_view name, const std::filesystem::path& registryRoot,
                        std::string_view arguments);

// Where the command that ends one line of a text begins, when a line of
// commandStep's ends it: a box keeps it whole. A command of this process,
// or of the form every program's commands take (the store's reach or a
// full path first, shell words of ASCII outside their quotes).
std::optional<std::size_t> commandIn(std::string_view line);

// For the tests: every command commandStep prints is handed to `recorder`
// (empty: none). LUMORA_TEST_PRINTED_COMMANDS, a pipe, gets each as well,
// followed by a NUL, so that a test of the programs finds what they printed.
void recordCommands(std::function<void(const std::string& command)> recorder);

// Hands `what` to the test listening on the pipe that the environment's
// `setting` names; nothing when it is unset, not a pipe, or nobody reads it.
void tellListeningTest(const char* setting, std::string_view what);

}  // namespace lumora::config
