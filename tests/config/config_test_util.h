// Helpers of the configuration tests: a fresh folder, files, a shell run.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/quellin.h"
#include "config/tool_command.h"
#include "platform/sys/registry.h"
#include "tests/support/temp_folder.h"

namespace lumora::config::testing_config {

using testsupport::TempFolder;

inline void writeFile(const std::filesystem::path& p, const std::string& text, mode_t mode = 0644) {
  std::ofstream(p, std::ios::binary) << text;
  ::chmod(p.c_str(), mode);
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Single quotes for the shell.
inline std::string quoted(const std::string& s) {
  std::string out = "'";
  for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The exit status of a shell command.
inline int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The command that ends the line of `text` holding `words`; empty when
// that line ends in none.
inline std::string commandAfter(const std::string& text, const std::string& words) {
  const auto at = text.find(words);
  if (at == std::string::npos) return {};
  const auto start = text.rfind('\n', at);
  const auto from = start == std::string::npos ? 0 : start + 1;
  const std::string line = text.substr(from, text.find('\n', at) - from);
  const auto command = commandIn(line);
  return command ? line.substr(*command) : std::string();
}

// The store of an installation whose host has started once, as the
// set-up tool finds it: its data folder recorded, no connection text yet.
inline void makeInstallation(const std::filesystem::path& root, const std::filesystem::path& data) {
  sys::RegistryStore(root).write(std::string(kQuellinKey) + std::string(kSysPathValue), data.string());
}

// Whether the store holds a connection text.
inline bool holdsText(const std::filesystem::path& root) {
  return sys::RegistryStore(root).read(std::string(kQuellinKey) + "ConnectString").has_value();
}

}  // namespace lumora::config::testing_config
