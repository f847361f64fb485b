// One backup or restore at a time: a flock on <syspath>/database/.backup.lock,
// held for the run and let go when the process ends, however it ends.
#pragma once

#include <filesystem>

namespace lumora::backup {

class RunLock {
 public:
  explicit RunLock(const std::filesystem::path& databaseFolder);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  bool held() const { return held_; }
  // Why the lock file could not be opened at all (errno), 0 when it was:
  // not another run, but a folder this account cannot use.
  int unopened() const { return unopened_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  int unopened_ = 0;
};

}  // namespace lumora::backup
