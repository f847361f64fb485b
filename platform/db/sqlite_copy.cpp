// The backup API of SQLite for the backup tool.
#include "platform/db/sqlite_copy.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/db/db.h"
#include "platform/db/sqlite_driver.h"

namespace lumora::db {
namespace {

struct Handle {
  sqlite3* db = nullptr;
  ~Handle() { sqlite3_close_v2(db); }
};

// Messages name no path: the caller knows which file it gave.
[[noreturn]] void failWith(sqlite3* db, const std::string& what) {
  throw DbError(kProviderError, what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// The system's error behind a failure of the file the copy writes; 0 when
// it is none of that file's (a lock, a read of the source).
int writeError(sqlite3* dst, int rc) {
  switch (rc & 0xff) {
    case SQLITE_FULL:
      return ENOSPC;  // the engine keeps no errno for a full disk
    case SQLITE_IOERR:
      if (rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ) return 0;
      [[fallthrough]];
    case SQLITE_CANTOPEN: {
      const int error = dst ? sqlite3_system_errno(dst) : 0;
      return error != 0 ? error : EIO;
    }
  }
  return 0;
}

// A failure of the destination's file is told apart, with its errno.
[[noreturn]] void failWriting(sqlite3* dst, int rc, const std::string& what) {
  const std::string said = what + ": " + (dst ? sqlite3_errmsg(dst) : sqlite3_errstr(rc));
  if (const int error = writeError(dst, rc); error != 0) throw CopyFileError(said, error);
  throw DbError(kProviderError, said);
}

void openFile(Handle& h, const std::string& path, int flags) {
  if (const int rc = sqlite3_open_v2(path.c_str(), &h.db, flags, nullptr); rc != SQLITE_OK) {
    // A file made here that cannot be made is the destination's failure.
    if (flags & SQLITE_OPEN_CREATE) failWriting(h.db, rc, "The database could not be opened");
    failWith(h.db, "The database could not be opened");
  }
  sqlite3_busy_timeout(h.db, 10000);
  sqlite3_extended_result_codes(h.db, 1);
  registerSqliteFunctions(h.db);
}

void copyAll(sqlite3* src, sqlite3* dst, const std::function<void(int, int)>& progress,
             int pagesPerStep) {
  sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
  if (!b) failWith(dst, "The copy could not start");
  int rc = SQLITE_OK;
  int busyRounds = 0;
  try {
    for (;;) {
      rc = sqlite3_backup_step(b, pagesPerStep);
      if (rc == SQLITE_DONE) break;
      // A lock held longer than a minute is a failure, not a wait.
      if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++busyRounds < 3000) {
        sqlite3_sleep(20);
        continue;
      }
      if (rc != SQLITE_OK) break;
      if (progress) progress(sqlite3_backup_remaining(b), sqlite3_backup_pagecount(b));
    }
  } catch (...) {
    sqlite3_backup_finish(b);  // rolls the destination's transaction back
    throw;
  }
  const int finish = sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) {
    if (const int error = writeError(dst, rc); error != 0)
      throw CopyFileError(std::string("The copy failed: ") + sqlite3_errstr(rc), error);
    throw DbError(kProviderError, std::string("The copy failed: ") + sqlite3_errstr(rc));
  }
  if (finish != SQLITE_OK) failWriting(dst, finish, "The copy failed");
}

}  // namespace

void sqliteOnlineCopy(const std::string& from, const std::string& to) {
  Handle src, dst;
  openFile(src, from, SQLITE_OPEN_READONLY);
  openFile(dst, to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // One step: the source's read transaction covers the whole copy, so a
  // writer meanwhile neither restarts it nor shows in it.
  copyAll(src.db, dst.db, {}, -1);
  char* err = nullptr;
  // The copy is a file of its own: no -wal beside it.
  if (const int rc = sqlite3_exec(dst.db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, &err); rc != SQLITE_OK) {
    sqlite3_free(err);
    failWriting(dst.db, rc, "The copy could not be closed");
  }
}

std::string sqliteCheck(const std::string& path) {
  {
    std::ifstream in(path, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    if (!in || std::memcmp(header, "SQLite format 3", 16) != 0) return "not an SQLite database";
  }
  Handle h;
  try {
    openFile(h, path, SQLITE_OPEN_READONLY);
  } catch (const DbError& e) {
    return e.what();
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h.db, "PRAGMA integrity_check(20)", -1, &st, nullptr) != SQLITE_OK)
    return sqlite3_errmsg(h.db);
  std::string out;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (!out.empty()) out += "; ";
    out += text ? text : "";
  }
  if (rc != SQLITE_DONE) out = sqlite3_errmsg(h.db);
  sqlite3_finalize(st);
  return out;
}

std::unique_ptr<Connection> sqliteCopyReader(const std::string& path) { return openSqliteFileReadOnly(path); }

std::optional<long long> sqliteSchemaVersion(const std::string& path) {
  Handle h;
  openFile(h, path, SQLITE_OPEN_READONLY);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h.db, "SELECT MAX(Version) FROM OA_SchemaVersion", -1, &st, nullptr) !=
      SQLITE_OK)
    return std::nullopt;  // no such table: made before versions were kept
  std::optional<long long> v;
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
    v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return v;
}

void sqliteCopyInto(const std::string& from, const std::string& live,
                    const std::function<void(int, int)>& progress) {
  Handle src, dst;
  openFile(src, from, SQLITE_OPEN_READONLY);
  openFile(dst, live, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // The hosts' handles use WAL; keep the live file in it.
  sqlite3_exec(dst.db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  copyAll(src.db, dst.db, progress, 32);
}

}  // namespace lumora::db
