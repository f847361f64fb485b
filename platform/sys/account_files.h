// What a tool run by root writes into an installation that belongs to
// another account (the hosts'): each file and folder it makes or replaces
// there gets that account's owner and group and the mode the hosts give
// it, before it is renamed into place, and is checked to be within that
// account's reach, so that the hosts read what the tool wrote. A process
// that runs as the installation's own account writes as itself.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumora::sys {

// The account the files are written for.
struct FileAccount {
  uid_t uid = 0;
  gid_t gid = 0;                // its own group, as the hosts' processes have it
  std::vector<gid_t> groups;    // every group it is in
  std::string name;             // its name, or its number when it has none
};

// From now on this process writes for the owner of `folder` (the
// installation's data folder or store) when it runs as root and the folder
// belongs to another account; otherwise, or when the folder cannot be
// looked at, as itself.
void writeForOwnerOf(const std::filesystem::path& folder);
// The account written for; nullopt while this process writes as itself.
std::optional<FileAccount> accountWrittenFor();
// The name of the account the installation's files are written for: the
// one written for, else this process's own (its number when it has none).
std::string installationAccountName();

// Gives what this process made or replaces at `path` (open as `fd` when it
// is one; else opened without following a link) the account's owner and
// group and `mode`, then checks that the account reaches it: every folder
// above it lets the account in. Nothing while this process writes as
// itself. Throws std::runtime_error in one line naming the file, the
// account and the folder that shuts it out.
void giveToAccount(const std::filesystem::path& path, mode_t mode, int fd = -1);
// The same for a file this process has just made and holds open as `fd`:
// when it cannot be given, it is closed and removed before the throw.
void giveNewFileToAccount(const std::filesystem::path& path, mode_t mode, int fd);
// The same for a new archive, which may lie outside the installation: given
// only where its folder is the account's (an archive in root's own folder
// stays root's).
void giveNewArchiveToAccount(const std::filesystem::path& path, mode_t mode, int fd);
// Makes the folder and those missing above it, as create_directories does,
// each new one given to the account with `mode`.
void makeFoldersForAccount(const std::filesystem::path& folder, mode_t mode = 0700);
// Whether the account written for (or this process) may make files in the
// folder, judged by the folders' owners and modes and by its mount (a
// read-only one is no one's to write: EROFS); errno says why not.
bool accountMayWrite(const std::filesystem::path& folder);
// Why the account written for (or this process) cannot read the file, or
// list and search the folder: an errno (EACCES, ENOENT, ...), 0 when it can.
int accountCannotRead(const std::filesystem::path& path, bool folder);

}  // namespace lumora::sys
