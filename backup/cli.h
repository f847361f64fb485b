// The tool without its screen, for scripts, the scheduler and tests: the
// same checks and texts as the window, and a non-zero exit status on every
// failure.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/core.h"

namespace lumora::backup {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// A backup whose archive lacks files the databases list; `--next-run` after
// an automatic run that wrote such an archive.
inline constexpr int kExitIncomplete = 3;

std::string usageText();

// Runs the flags (no program name in args). Messages go to out, failures
// and their reasons to err.
// `executable` is the program the service runs (this one by default).
int runCommandLine(const std::vector<std::string>& args, const std::filesystem::path& registryRoot,
                   std::ostream& out, std::ostream& err, const Options& options = {},
                   const std::filesystem::path& executable = {});

// The tool's clock: the system's, or the time in the file that
// LUMORA_BACKUP_CLOCK names (its first line); a FIFO or anything else but
// a small regular file there is read as no setting, said once in one line.
std::function<Date()> toolClock();
// The clock that does not step, by which a service's progress is judged:
// the seconds since the boot, and the boot's id, so that a reboot is seen.
// With LUMORA_BACKUP_CLOCK, the file's "steady SECONDS" and "boot ID" lines,
// which a test steps apart from the wall clock (without them, the wall
// clock's seconds and one boot).
struct Steady {
  long long seconds = 0;
  std::string boot;
};
Steady toolSteady();

// The archive a backup writes when none is named: SysBackUp, else the
// default beside the system folder.
std::filesystem::path chosenArchive(const Installation& where);

// Why the tool cannot start on the store's installation, in one line with
// what to do: the store cannot be read or its machine key is gone, or the
// system folder it names is no folder or cannot be written. A store without
// syspath is not said here: each run reports that in its own form.
std::optional<std::string> startProblem(const std::filesystem::path& registryRoot);

// A backup or restore refused for a held run lock, with who holds it,
// since when and what to do.
Outcome explainBusy(const Installation& where, Outcome o, const Date& now, std::string_view act = "备份");

// Settles a restore that was cut short (settleInterruptedRestore) and says
// what it did, then lines for the aside copies that a killed restore of an
// earlier version left (nothing to say: no lines).
std::vector<std::string> leftoverReport(const Installation& where, const Options& options = {});

}  // namespace lumora::backup
