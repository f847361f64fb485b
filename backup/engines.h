// One database engine as the backup tool sees it: whether a database is
// there, an online backup into a file, the check of a backup file and the
// restore of one into the live database, with the mark that tells a later
// run whether that restore committed. The connection text picks it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backup/archive.h"
#include "config/store_mark.h"
#include "platform/db/db.h"

namespace lumora::backup {

// A database's copy whose own file could not be made or written (a full
// disk, a read-only mount): the file and the system's error, as the
// archive's, for the tool's line of the copy.
class CopyUnwritten : public ArchiveUnwritten {
 public:
  using ArchiveUnwritten::ArchiveUnwritten;
};

// A connection that reads what a database's copy holds, as long as it lives.
class CopyView {
 public:
  virtual ~CopyView() = default;
  virtual db::Connection& connection() = 0;
};

class Engine {
 public:
  virtual ~Engine() = default;
  // "sqlite" or "postgresql", as the connection text names the driver.
  virtual std::string name() const = 0;
  virtual bool exists(const std::string& database) = 0;
  // Writes a full backup of the database into the new file `to`. Throws
  // CopyUnwritten when `to` cannot be written, else db::DbError with the
  // engine's or the server's own words.
  virtual void backupTo(const std::string& database, const std::filesystem::path& to) = 0;
  // The same, and a view of what the copy holds: the copy itself, or the
  // snapshot its dump was taken in, so that what the copy names is read
  // from it, never from the live database.
  virtual std::unique_ptr<CopyView> backupViewed(const std::string& database, const std::filesystem::path& to) = 0;
  // The schema version stored in the live database, nullopt when none.
  virtual std::optional<long long> schemaVersion(const std::string& database) = 0;
  // Makes the database where it is not there, before a restore changes
  // anything: nullopt when it is there or was made, else the line that
  // names it and the step that makes it.
  virtual std::optional<std::string> makeMissing(const std::string& database) { return std::nullopt; }
  // Empty when the file is a readable backup of this engine, else the reason.
  virtual std::string checkBackup(const std::filesystem::path& file) = 0;
  // Replaces the live database by the backup as one transaction, which
  // also writes the row `mark` (lower-case hex) into the restored
  // database's kRestoreMarkTable, so the row is there exactly when the
  // restore committed, and the restoring store `owner` (its id lower-case
  // hex) as its only config::kStoreMarkTable row. `started` runs once the
  // change is under way; a throw before it changed nothing.
  virtual void restoreFrom(const std::string& database, const std::filesystem::path& file,
                           const std::string& mark, const config::PlaceOwner& owner,
                           const std::function<void()>& started) = 0;
  // The ids of the stores that mark the live database as theirs: none when
  // the database, its mark table or a row is missing; throws when it
  // cannot be read.
  virtual std::vector<std::string> storeMarks(const std::string& database) = 0;
  // Whether the live database holds the row `mark`: false when the
  // database or its mark table is missing; throws when it cannot be read,
  // so that no one takes an unknown answer for "not committed".
  virtual bool hasMark(const std::string& database, const std::string& mark) = 0;
  // Whether it holds the mark of any restore, which tells that one began
  // where the mark's id is lost; throws as hasMark.
  virtual bool hasAnyMark(const std::string& database) = 0;
  // The mark table leaves the live database, once its restore has ended.
  virtual void dropMarks(const std::string& database) = 0;
  // The mark leaves a backup file that a restore marked, so that the copy
  // kept in the database folder holds what the archive held.
  virtual void clearBackupMark(const std::filesystem::path& file) {}
};

// The table of restore marks, made by the restore and dropped once it ends.
inline constexpr const char* kRestoreMarkTable = "QuellinRestoreMark";

// The engine of a connection text; throws db::DbError for a malformed text
// or a driver the tool cannot back up.
std::unique_ptr<Engine> engineFor(const std::string& connectString);

// The first line of `pg_dump --version` of this machine's client, checked
// against the server's major version; empty when they fit, else why not.
std::string pgClientMismatch(int clientMajor, long long serverVersionNum);

}  // namespace lumora::backup
