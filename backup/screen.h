// The backup window on a terminal: the tabs "系统备份" and "系统还原", the
// archive paths with their path prompts, the schedule editor as a form,
// the buttons, the progress text, the restore's status line and message
// boxes titled "系统提示".
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/core.h"

namespace lumora::backup {

// What the program looks at before the window serves the installation,
// made once the window is drawn: lines said after the window, and a problem
// that ends the window, said after it.
struct StartLooks {
  std::vector<std::string> lines;
  std::optional<std::string> problem;
};

// Runs the window until it is closed; the exit status of the program. The
// window is drawn before anything is looked at, `looks` first.
int runScreen(const std::filesystem::path& registryRoot, const std::filesystem::path& executable,
              const Options& options = {}, const std::function<StartLooks()>& looks = {});

}  // namespace lumora::backup
