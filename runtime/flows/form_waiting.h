// The waiting counts of the application tables: per table and WorkStag,
// how many rows stand there, kept in OA_FormWaiting by every writer of a
// row's WorkStag in the writer's own transaction, so that the polls read a
// few count rows instead of stepping the waiting rows. WorkStag in the
// tables stays the stored truth; rebuild() recounts from it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/flows/namespace.h"

namespace lumora::runtime::flows::waiting {

// The number of a table whose rows are counted: the application tables
// made at run time (db::userTableName); the fixed vehicle and room tables
// are not counted.
std::optional<long long> countedNumber(const std::string& table);

// A stored WorkStag as moveRow takes it: nullopt for NULL (never counted).
std::optional<long long> stageOf(const Value& stored);

// One row of `table` moved from stage `from` to stage `to`; nullopt on a
// side means the row was not there before (a new row) or is no longer
// there (a deleted row). Tables that are not counted are left alone.
void moveRow(db::Connection& db, const std::string& table, std::optional<long long> from,
             std::optional<long long> to);

// The counts of a dropped table.
void forgetTable(db::Connection& db, const std::string& table);

// The numbers of the application tables that exist with a WorkStag column:
// those of the type-A definitions and those bound to a process set.
std::vector<long long> countedTables(db::Connection& db);

// Every count recounted from the tables, in one transaction.
void rebuild(db::Connection& db);

// The stored counts of the tables numbered `tables`: number -> stage ->
// rows (counts of 0 left out).
std::map<long long, std::map<long long, long long>> countsOf(db::Connection& db, const std::vector<long long>& tables);

}  // namespace lumora::runtime::flows::waiting
