// Whole-database copies of the embedded engine for the backup tool: an
// online copy of a live file (never a copy of the file and its -wal), the
// check of a copy, and the copy of a backup into a live database in one
// write transaction that respects the hosts' locks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/db/db.h"

namespace lumora::db {

// The copy's own file could not be made or written: the system's error
// (ENOSPC for a full disk, EIO, ...), for the caller's words; what() keeps
// the engine's.
class CopyFileError : public DbError {
 public:
  CopyFileError(std::string description, int error) : DbError(kProviderError, std::move(description)), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
};

// Told of each file call the copies and checks below make (the live file,
// the copy, their journals), before and after it, for a caller that bounds
// such calls: `before` is given the file's path and returns what `after`
// is given.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual std::uintptr_t before(const char* path) = 0;
  virtual void after(std::uintptr_t token) = 0;
};
// From now on every copy and check below tells `calls` (none: nothing is
// told). Set before any copy begins.
void tellCopyCalls(FileCalls* calls);

// Copies the live database at `from` into a new file `to` with the backup
// API in one step, under a read transaction, so the copy holds exactly what
// was committed when it began; what the copy writes is pushed to its disk
// a few MiB at a time (sys::PushedWrites), so that no flush of it waits
// long on a healthy disk. Throws CopyFileError when `to` cannot be
// written, DbError on any other failure.
void sqliteOnlineCopy(const std::string& from, const std::string& to);

// "ok" when the file is an SQLite database that passes integrity_check,
// else the reason (a missing header, the check's first lines).
std::string sqliteCheck(const std::string& path);

// A connection of its own that reads the copy at `path` as it is (read-only,
// no journal beside it), with the system's SQL functions. Throws DbError.
std::unique_ptr<Connection> sqliteCopyReader(const std::string& path);

// The highest OA_SchemaVersion of the file, nullopt when it has none.
std::optional<long long> sqliteSchemaVersion(const std::string& path);

// Replaces the content of the live database `live` (created when missing)
// with the database at `from`. The destination's write transaction spans
// every step, so a failure or a crash leaves the old content whole; other
// connections wait on the busy timeout. `progress` runs between steps with
// the pages still to copy and may throw to abandon the copy.
void sqliteCopyInto(const std::string& from, const std::string& live,
                    const std::function<void(int remaining, int total)>& progress = {});

}  // namespace lumora::db
