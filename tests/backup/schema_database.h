// The least a backup takes for an installation's database: the database
// the connection text names, holding the schema's version table.
#pragma once

#include <string>

#include "platform/db/db.h"

namespace lumora::backup::testing_backup {

inline void makeSchemaDatabase(const std::string& connectString, long long version = 1) {
  auto db = db::defaultFactory()->open(connectString);
  if (!db->tableExists("OA_SchemaVersion"))
    db->createTable("OA_SchemaVersion", {db::ColumnDef{"Version", db::ColumnType::Int}});
  db->execute("INSERT INTO OA_SchemaVersion (Version) VALUES (?)", {Value(version)});
}

}  // namespace lumora::backup::testing_backup
