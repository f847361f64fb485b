// The fixed schema: table files in the neutral form of schema/*.sql, parsed
// once and rendered for each engine. applySchema creates what is missing and
// brings an older database forward (new tables, new columns, new indexes,
// whole-number columns now declared BIGINT widened), keeping its rows; the first rows of a table are inserted only when the
// table is created.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/db.h"

namespace lumora::db {

struct IndexDef {
  std::string name;
  std::string table;
  std::vector<std::string> columns;
  // The columns written DESC, by position; a list that orders one column
  // down and its tie-break up needs the index in that same order.
  std::vector<bool> descending;
  bool unique = false;
};

struct TableDef {
  std::string name;
  std::vector<ColumnDef> columns;
  std::vector<std::string> seedSql;  // INSERT statements run when the table is created
};

struct SchemaDef {
  std::vector<TableDef> tables;
  std::vector<IndexDef> indexes;
  int version = 0;  // the highest "-- version N" line found
};

// Parses every *.sql file of the folder, in name order. Throws DbError with
// the file and line on a statement it does not understand.
SchemaDef loadSchema(const std::filesystem::path& folder);
SchemaDef parseSchema(std::string_view text, std::string_view fileName = "schema");

// A step that brings the rows of an older database forward (filling a new
// table from the rows already stored). It runs when the stored version is
// below `version` (a new database included), after the tables and indexes
// are made and in the same transaction.
struct Migration {
  int version = 0;
  std::function<void(Connection&)> run;
};

// Creates and migrates; records the version in the table OA_SchemaVersion.
// One transaction, which hosts starting together take in turn.
void applySchema(Connection& conn, const SchemaDef& schema,
                 const std::vector<Migration>& migrations = {});

// The folder the build put the schema files in (the source tree's schema/),
// or the one LUMORA_SCHEMA_DIR names; throws sys::SettingRefused for a value
// it cannot take, a folder that is not there or cannot be read among them.
std::filesystem::path defaultSchemaDir();

}  // namespace lumora::db
