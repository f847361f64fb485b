// What below the upload folder could not be read and was passed over,
// recorded in the store where the backup tool's tellers read it (they never
// walk the upload folder themselves): the folders a host's start passed
// over, and the folders and files the last backup could not read, by hand
// or due.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace lumora::config {

inline constexpr const char* kUnreadUploadsValue = "UnreadUploadFolders";
inline constexpr const char* kBackupUnreadValue = "BackupUnreadUploads";

// Records what this process's whole walk of the upload folder passed over
// (passedOverIn), replacing the record of the start before; nothing when
// this process walked none. Throws std::runtime_error when the store
// cannot be written.
void recordUnreadUploads(const std::filesystem::path& registryRoot, const std::filesystem::path& uploads);

// A record: the upload folder as it lay (links followed), and the paths it
// could not read, relative to it.
struct UnreadUploads {
  std::filesystem::path uploads;
  std::vector<std::filesystem::path> folders;
};
// The hosts' record; nullopt when there is none, or the store cannot be read.
std::optional<UnreadUploads> unreadUploads(const std::filesystem::path& registryRoot);

// What a backup that walked the upload folder could not read below it
// (folders and files, absolute), in place of the last backup's record; a
// record that would not change is not written again. Throws
// std::runtime_error when the store cannot be written.
void recordBackupUnread(const std::filesystem::path& registryRoot, const std::filesystem::path& uploads,
                        const std::vector<std::filesystem::path>& unread);
// The last backup's record, as unreadUploads.
std::optional<UnreadUploads> backupUnread(const std::filesystem::path& registryRoot);

}  // namespace lumora::config
