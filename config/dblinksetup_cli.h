// The set-up tool without its screen, for scripts and tests: the fields come
// from flags, the checks and messages are those of the window.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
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

// Asks its reader for a password, the prompt given; nullopt when there is
// no one to ask (no terminal) or the input ended.
using PasswordAsker = std::function<std::optional<std::string>(const std::string& prompt)>;

// Runs one OK with the flags (no program name in args): the stored values
// fill what the flags leave out, as the window shows them. Messages go to
// out, failures to err. A switch to a PostgreSQL server from a stored text
// that holds no server's password, with --pwd and --confirm left out,
// takes the password from `askPassword` when it gives one.
int runCommandLine(const std::vector<std::string>& args, const std::filesystem::path& registryRoot,
                   const std::filesystem::path& restartScript, std::ostream& out, std::ostream& err,
                   const PasswordAsker& askPassword = {});

}  // namespace lumora::config::dblink
