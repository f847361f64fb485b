// The folders the hosts of one installation serve: the file "served" in
// its registry store, one line for each host, keyed by its machine and its
// data folder and naming its process as the hosts list does:
// "<machine>\t<written>\t<pid> <start> <boot>\t<data folder>\t<folder>..."
// (written in seconds since the epoch; the folders are the web folder and
// every static root, real paths; '%', tab and line ends in a path are
// written %25, %09, %0A, %0D; an earlier build's line has no process). A
// host writes its line once it listens, before it answers anyone: it
// replaces the lines of its machine and data folder whose host no longer
// runs, so one start with its present folders frees a folder it no longer
// serves, and keeps the line of one that still runs, so two hosts of one
// data folder have a line each; a stopped host's line stays until then,
// since it serves the same folders when it comes back. Every program of the
// installation reads the list before it writes an archive or a database:
// nothing it writes is served. The list is read only as a regular file of
// the store, within kMaxListBytes; a writer that must drop lines past the
// bound drops the oldest first and names them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/local_files.h"
#include "platform/sys/registry_hosts.h"

namespace lumora::sys {

struct ServedEntry {
  std::string machine;
  std::filesystem::path data;
  std::int64_t written = 0;  // seconds since the epoch
  std::vector<std::filesystem::path> folders;
  HostProcess host;  // none in an earlier build's line

  // The host's key and when its line was written, as a refusal names them:
  // "本机 m 上数据文件夹为 D 的Web服务器（2026-3-1 9:05:00 记下）".
  std::string said() const;
};

class ServedList {
 public:
  static constexpr std::size_t kMaxListBytes = 256 * 1024;

  explicit ServedList(std::filesystem::path registryRoot);

  // Writes this process's line for the data folder in place of the lines
  // of this machine and data folder whose host no longer runs (its own
  // earlier one too), and keeps every other but this machine's lines whose
  // data folder has gone; returns the lines dropped to keep the list
  // within its bound, the oldest first. Throws std::runtime_error when the
  // list cannot be written.
  std::vector<ServedEntry> record(const std::filesystem::path& dataFolder,
                                  const std::vector<std::filesystem::path>& folders);
  // Takes this process's line for the data folder out again (a start that
  // failed after its record).
  void withdraw(const std::filesystem::path& dataFolder);

  // Every line as it stands; nullopt when the store holds no list (no host
  // of this build has started). Throws std::runtime_error when a list is
  // there but cannot be read.
  std::optional<std::vector<ServedEntry>> read() const;

  std::filesystem::path file() const { return root_ / "served"; }

 private:
  std::filesystem::path root_;
};

}  // namespace lumora::sys
