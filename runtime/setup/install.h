// Setting up a data folder: the embedded database made from the schema, the
// first "sa" account and the connection text in the registry store.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/store_mark.h"
#include "platform/db/db.h"
#include "runtime/frame/page_registry.h"
#include "runtime/setup/namespace.h"

namespace lumora::runtime::setup {

// The embedded default's connection text for a data folder and database.
std::string embeddedConnectString(const std::filesystem::path& dataDir,
                                  const std::string& database = "LumoraOA");

// Creates or migrates the schema; `uploadFolder` is the installation's
// upload folder, whose earlier pictures an upgrade gives their uploaders,
// and `pages` the modules' rules of who reads their records, by which an
// upgrade judges the pictures stored bodies show.
void prepareDatabase(db::Connection& conn, const std::filesystem::path& uploadFolder = {},
                     const PageRegistry* pages = nullptr);

// Whether the login form would let the password through: letters, digits
// and "_" only. A password it refuses could never be typed in to sign in.
bool isLoginFormPassword(std::string_view password);

// Creates the "sa" account when missing. Its password is `password` when
// given, else a generated one. Returns the password used when the account
// was created now, nullopt when it existed.
std::optional<std::string> ensureSaAccount(db::Connection& conn,
                                           const std::optional<std::string>& password);

// Marks the database `database` as served by the hosts of the registry
// store `owner` (its config::storeId and path), refreshed now
// (config::writeMark).
void markStore(db::Connection& conn, const config::PlaceOwner& owner, const std::string& database);

// The sample database that the set-up tool offers besides the production one.
inline constexpr const char* kSampleDatabase = "LumoraOASample";

// The folder of the sample organisation's files (schema/sample).
std::filesystem::path sampleDataDir();

// Fills a new database with the sample organisation: the *.sql files of
// sampleDataDir() in name order, plain INSERTs, in one transaction; the
// data tables of sample forms (OA_Lumora_ + number) as CREATE TABLE and
// CREATE INDEX in the neutral form of the schema files. Tokens the files
// carry: {{password}} a hash of `password` (a fresh salt per account),
// {{now}} and {{now+N}}/{{now-N}} the database clock's time N days on,
// {{midnight+N}} that day at midnight, {{y+N}}, {{m+N}}, {{d+N}} the year,
// month and day of that day, and {{date+N}} that day as the text
// "2026-01-05" and {{day+N}} as "20260105", {{stamp+N}} that time as a short
// message writes it ("2026-1-5 9：07"), and {{cr}} a carriage return.
// Throws db::DbError (nothing kept) when a statement fails.
void loadSampleData(db::Connection& conn, const std::string& password);

}  // namespace lumora::runtime::setup
