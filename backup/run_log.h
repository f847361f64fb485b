// The tool's log in the data folder: what each backup and each automatic
// run did, with the reasons of those that did not complete, for the
// administrator who was not watching (a detached service has no terminal).
#pragma once

#include <filesystem>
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

}  // namespace lumora::backup
