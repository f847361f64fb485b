// The backup window on a terminal: the tabs "系统备份" and "系统还原", the
// archive paths with their path prompts, the schedule editor as a form,
// the buttons, the progress text, the restore's status line and message
// boxes titled "系统提示".
#pragma once

#include <filesystem>

#include "backup/core.h"

namespace lumora::backup {

// Runs the window until it is closed; the exit status of the program.
int runScreen(const std::filesystem::path& registryRoot, const std::filesystem::path& executable,
              const Options& options = {});

}  // namespace lumora::backup
