// Setting up a data folder: the embedded database made from the schema, the
// first "sa" account and the connection text in the registry store.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/db/db.h"

namespace lumora::runtime {

// The embedded default's connection text for a data folder and database.
std::string embeddedConnectString(const std::filesystem::path& dataDir,
                                  const std::string& database = "LumoraOA");

// Creates or migrates the schema.
void prepareDatabase(db::Connection& conn);

// Creates the "sa" account when missing. Its password is `password` when
// given, else a generated one. Returns the password used when the account
// was created now, nullopt when it existed.
std::optional<std::string> ensureSaAccount(db::Connection& conn,
                                           const std::optional<std::string>& password);

}  // namespace lumora::runtime
