// The embedded engine behind "driver={sqlite}": opens pooled SQLite handles
// with the system's collation and SQL functions. Used by the connection
// factory only; nothing outside platform/db includes this.
#pragma once

#include <memory>
#include <string>

#include "platform/db/db.h"

namespace lumora::db {

// A Connection on the file at path (created with its folder when missing),
// from the process-wide pool of idle handles.
std::unique_ptr<Connection> openSqliteConnection(const std::string& path);

}  // namespace lumora::db
