// A backup by hand (`--backup`, the window's 立即备份): its start is logged,
// and a hangup, INT or TERM while it runs cuts it at its next step, which
// removes its partial files (the archive's and the database copy's) and
// says so; its caller then ends by that signal once it has said what it
// must. A kill or a crash leaves them to the next backup to that path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// What a backup says after "备份完成" when the signal came once its archive
// was whole: the archive is kept, and the run ends by the signal.
std::string afterWholeText(int signal);

// A process that makes a run for another (a due run for its service) is
// cut by `signal` as a hand backup is by INT or TERM: the run stops at its
// next step and removes its partial files.
void cutBy(int signal);

// The partial files a cut run left where their folder did not answer:
// named with the step that removes them; kept in the state, so that the
// tellers say so, until a run of the installation removes them.
std::string leftPartialsText(const std::vector<std::filesystem::path>& left);
void recordLeftPartials(const Installation& where, const std::vector<std::filesystem::path>& left);
std::optional<std::string> leftPartialsLine(const Installation& where);
void removeLeftPartials(const Installation& where);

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
