// The tool's log in the data folder: what each backup and each automatic
// run did, with the reasons of those that did not complete, for the
// administrator who was not watching (a detached service has no terminal).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/core.h"

namespace lumora::backup {

// The lines of a text ("\r\n", "\r" or "\n" between them), without empty
// ones and without control characters: a name a row holds never reaches a
// terminal or a log as an escape.
std::vector<std::string> logLines(std::string_view text);

// <data>/QuellinBackUp.log; the one before it, QuellinBackUp.log.1.
std::filesystem::path logFileOf(const Installation& where);

// Appends the lines, each stamped with `at` in the general date form; a text
// of several lines ("\r\n") goes in as several, control characters dropped.
// A log past 1 MiB is moved to QuellinBackUp.log.1 first. Empty when the
// lines were written, else why not, in one line for the administrator.
std::string appendToLog(const Installation& where, const Date& at, const std::vector<std::string>& lines);

// A backup's outcome in the log: the archive it wrote to, then its reasons
// and its messages. As appendToLog, why the log was not written.
std::string logBackup(const Installation& where, const Date& at, const std::filesystem::path& archive,
               const Outcome& outcome);

// The line that begins an automatic run, followed by its due time.
inline constexpr std::string_view kRunBegins = "自动备份开始：";

// The due time of the run that the log's last line begins: a run that
// wrote nothing after its start (cut short, or still under way).
std::optional<Date> unendedRunInLog(const Installation& where);
// The last line of the log's tail that holds `text`, without its stamp.
std::optional<std::string> lastLogLineWith(const Installation& where, std::string_view text);

}  // namespace lumora::backup
