// The set-up tool without its screen, for scripts and tests: the fields come
// from flags, the checks and messages are those of the window.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace lumora::config::dblink {

// Exit statuses of the command-line mode.
inline constexpr int kExitDone = 0;
inline constexpr int kExitCheckFailed = 1;  // a check of OK, or the store failed
inline constexpr int kExitUsage = 2;
inline constexpr int kExitRestartFailed = 3;  // the text is stored, the restart failed
// The text is stored, but its database's marks could not be read, or the
// hosts kept the database they served.
inline constexpr int kExitMarksUnread = 4;

// The usage text, printed for --help and for a bad flag.
std::string usageText();

// Runs one OK with the flags (no program name in args): the stored values
// fill what the flags leave out, as the window shows them. Messages go to
// out, failures to err.
int runCommandLine(const std::vector<std::string>& args, const std::filesystem::path& registryRoot,
                   const std::filesystem::path& restartScript, std::ostream& out, std::ostream& err);

}  // namespace lumora::config::dblink
