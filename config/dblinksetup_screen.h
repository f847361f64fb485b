// The set-up window of DbLinkSetup on a terminal (ncurses).
#pragma once

#include <filesystem>
#include <string>

namespace lumora::config::dblink {

// The vendor's lines at the foot of the window (settings of the build).
struct Vendor {
  std::string company;
  std::string url;
  std::string email;
};

// Shows the set-up window until Cancel; returns the program's exit status.
int runScreen(const std::filesystem::path& registryRoot, const std::filesystem::path& restartScript,
              const Vendor& vendor);

}  // namespace lumora::config::dblink
