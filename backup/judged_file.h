// The tool's own small files (its state and lock, the pid file, the
// schedule, the log), which anyone who can write the data folder may have
// replaced: opened without following a link and without waiting, and read
// only when they are regular files within a bound, so that a FIFO, a
// device, a huge file or another installation's file is told, never waited
// on or taken for ours.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct stat;

namespace lumora::backup {

struct JudgedFile {
  enum class Kind { Missing, Read, Refused };
  Kind kind = Kind::Missing;
  std::string text;     // Read: the whole file
  std::string problem;  // Refused: one line naming the file, with the step
};

// `what` names the file for the administrator ("自动备份的状态文件"); `step`
// is what to do when it is refused.
JudgedFile readJudged(const std::filesystem::path& file, std::size_t bound, std::string_view what,
                      std::string_view step);

// Opens the file with `flags` (O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC added)
// and returns its descriptor only when it is a regular file; -1 with errno
// set otherwise (ENOENT when it is missing, EINVAL when something else, a
// link or a FIFO say, lies there).
int openRegular(const std::filesystem::path& file, int flags, int mode = 0644);

// Why the path is no regular file the tool may use, in one line naming it
// with the step; nullopt when it is one, or is missing.
std::optional<std::string> notRegular(const std::filesystem::path& file, std::string_view what,
                                      std::string_view step);

// What a file-system entry that is no regular file is, in words
// ("设备", "文件夹", ...).
std::string kindOf(const struct stat& st);

// The last `bytes` of a regular file, from its end, whatever its size;
// nullopt when it is missing or no regular file.
std::optional<std::string> readTail(const std::filesystem::path& file, std::size_t bytes);

}  // namespace lumora::backup
