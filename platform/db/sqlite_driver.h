// The embedded engine behind "driver={sqlite}": opens pooled SQLite handles
// with the system's collation and SQL functions. Used by the connection
// factory only; nothing outside platform/db includes this.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/db/db.h"

struct sqlite3;

namespace lumora::db {

// A Connection on the file at path (created with its folder when missing),
// from the process-wide pool of idle handles.
std::unique_ptr<Connection> openSqliteConnection(const std::string& path);

// The system's collation and SQL functions on a handle of our own (the
// backup's copies), so that its checks read the schema's columns.
void registerSqliteFunctions(sqlite3* db);

// A Connection of its own on the file at path, outside the pool: read-only,
// its journal mode left as it is (the backup's copy, read as it was written).
std::unique_ptr<Connection> openSqliteFileReadOnly(const std::string& path);

// How many embedded handles are open, in use or idle.
std::size_t embeddedHandleCount();

// How many of this process's writes to the file at path wait their turn
// at its write lock.
std::size_t embeddedWritersWaiting(const std::string& path);

// Closes the idle embedded handles beyond the few a quiet server keeps; or
// only those that have lain idle past the linger (closeLingeringHandles).
void releaseIdleEmbeddedHandles();
void closeLingeringEmbeddedHandles();

}  // namespace lumora::db
