// The installation steps that run.sh performs through the server binary.
#include "runtime/install.h"

#include "platform/db/schema.h"
#include "runtime/password.h"

namespace lumora::runtime {

std::string embeddedConnectString(const std::filesystem::path& dataDir,
                                  const std::string& database) {
  db::ConnectionText t;
  t.driver = "sqlite";
  // Made absolute so the text names the same folder whatever the working directory is later:
  // "data/../db" under /srv becomes /srv/db.
  t.server = std::filesystem::absolute(dataDir).lexically_normal().string();
  t.database = database;
  return t.str();
}

void prepareDatabase(db::Connection& conn) {
  // The schema is read once per process, on the first call; if loading throws, the next call tries
  // again.
  static const db::SchemaDef schema = db::loadSchema(db::defaultSchemaDir());
  db::applySchema(conn, schema);
}

std::optional<std::string> ensureSaAccount(db::Connection& conn,
                                           const std::optional<std::string>& password) {
  if (!conn.query("SELECT UserName FROM ZQ_UserInfor WHERE UserName = ?", {"sa"}).eof())
    return std::nullopt;
  // Only the hash goes into the row, so the returned clear text is the caller's one chance to show
  // a generated password.
  const std::string pw = password.value_or(randomPassword());
  conn.execute(
      "INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, TureName, Duty)"
      " VALUES (?, ?, ?, ?, ?)",
      {"sa", hashPassword(pw), "1", "系统管理员", ""});
  return pw;
}

}  // namespace lumora::runtime
