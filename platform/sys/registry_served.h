// The folders the hosts of one installation serve: the file "served" in
// its registry store, one line for each host, keyed by its machine and its
// data folder: "<machine>\t<written>\t<data folder>\t<folder>..." (written
// in seconds since the epoch; the folders are the web folder and every
// static root, real paths; '%', tab and line ends in a path are written
// %25, %09, %0A, %0D). A host replaces its own line at each start, so one
// start with its present folders frees a folder it no longer serves; a
// stopped host's line stays, since it serves the same folders when it
// comes back. Every program of the installation reads the list before it
// writes an archive or a database: nothing it writes is served. The list
// is read only as a regular file of the store, within kMaxListBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/local_files.h"

namespace lumora::sys {

struct ServedEntry {
  std::string machine;
  std::filesystem::path data;
  std::int64_t written = 0;  // seconds since the epoch
  std::vector<std::filesystem::path> folders;

  // The host's key and when its line was written, as a refusal names them:
  // "本机 m 上数据文件夹为 D 的Web服务器（2026-3-1 9:05:00 记下）".
  std::string said() const;
};

class ServedList {
 public:
  static constexpr std::size_t kMaxListBytes = 256 * 1024;

  explicit ServedList(std::filesystem::path registryRoot);

  // Replaces this machine's line for the data folder, and keeps every
  // other but this machine's lines whose data folder has gone; throws
  // std::runtime_error when the list cannot be written.
  void record(const std::filesystem::path& dataFolder, const std::vector<std::filesystem::path>& folders);

  // Every line as it stands; nullopt when the store holds no list (no host
  // of this build has started). Throws std::runtime_error when a list is
  // there but cannot be read.
  std::optional<std::vector<ServedEntry>> read() const;

  std::filesystem::path file() const { return root_ / "served"; }

 private:
  std::filesystem::path root_;
};

}  // namespace lumora::sys
