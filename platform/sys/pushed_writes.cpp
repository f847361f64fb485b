#include "platform/sys/pushed_writes.h"

#include <fcntl.h>

#include <algorithm>

namespace lumora::sys {

void PushedWrites::wrote(std::uint64_t offset, std::size_t n) {
  if (fd_ < 0 || n == 0) return;
  lo_ = std::min(lo_, offset);
  hi_ = std::max(hi_, offset + n);
  unpushed_ += n;
  if (unpushed_ < every_) return;
  // The window just written starts on its way; the one before it, long
  // started, is waited for: the writer runs a window ahead of the disk.
  (void)::sync_file_range(fd_, static_cast<off64_t>(lo_), static_cast<off64_t>(hi_ - lo_), SYNC_FILE_RANGE_WRITE);
  if (prevHi_ > prevLo_)
    (void)::sync_file_range(fd_, static_cast<off64_t>(prevLo_), static_cast<off64_t>(prevHi_ - prevLo_),
                            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
  prevLo_ = lo_;
  prevHi_ = hi_;
  lo_ = ~0ull;
  hi_ = 0;
  unpushed_ = 0;
}

}  // namespace lumora::sys
