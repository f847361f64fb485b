// A backup by hand (`--backup`, the window's 立即备份): its start is logged,
// and a hangup, INT or TERM while it runs cuts it at its next step, which
// removes its partial files (the archive's and the database copy's) and
// says so; its caller then ends by that signal once it has said what it
// must. A kill or a crash leaves them to the next backup to that path.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "backup/core.h"

namespace lumora::backup {

// The line a hand backup's start logs, followed by the archive.
inline constexpr std::string_view kHandBackupBegins = "手动备份开始：备份到 ";

// The signal that cut the hand backup under way, 0 when none did (or no
// hand backup runs): the steps of a backup read it.
int backupCutBy();

// A signal as the tool's lines name it ("SIGINT").
std::string signalName(int signal);

// What a backup cut by `signal` says, in one line.
std::string cutText(int signal, const std::filesystem::path& archive);

struct HandBackup {
  Outcome outcome;
  std::string unlogged;  // why the log was not written; empty when it was
  int cutBy = 0;
};
// The backup with its start and its outcome in the log.
HandBackup runHandBackup(const Installation& where, const std::filesystem::path& archive, const Options& options,
                         const Date& at);

// Ends the process by the signal, as its default action does.
[[noreturn]] void endByCut(int signal);

}  // namespace lumora::backup
