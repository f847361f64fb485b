// The lock of one run.
#include "backup/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys/account_files.h"

namespace lumora::backup {

// Takes an exclusive flock without waiting, so a second run gets held() false at once; a file that
// cannot be opened leaves its errno in unopened_. Closing the descriptor lets the lock go.
RunLock::RunLock(const std::filesystem::path& databaseFolder) {
  const auto path = databaseFolder / ".backup.lock";
  const bool made = ::access(path.c_str(), F_OK) != 0;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) unopened_ = errno;
  if (fd_ >= 0 && made) sys::giveNewFileToAccount(path, 0600, fd_);
  held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

RunLock::~RunLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace lumora::backup
