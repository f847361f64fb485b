// The folders below the upload folder that a host's start could not read
// and passed over, recorded in the store where the backup tool's tellers
// read them (they never walk the upload folder themselves).
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace lumora::config {

inline constexpr const char* kUnreadUploadsValue = "UnreadUploadFolders";

// Records what this process's whole walk of the upload folder passed over
// (passedOverIn), replacing the record of the start before; nothing when
// this process walked none. Throws std::runtime_error when the store
// cannot be written.
void recordUnreadUploads(const std::filesystem::path& registryRoot, const std::filesystem::path& uploads);

// The record: the upload folder as it lay (links followed), and the
// folders it could not read, relative to it.
struct UnreadUploads {
  std::filesystem::path uploads;
  std::vector<std::filesystem::path> folders;
};
// nullopt when there is none, or the store cannot be read.
std::optional<UnreadUploads> unreadUploads(const std::filesystem::path& registryRoot);

}  // namespace lumora::config
