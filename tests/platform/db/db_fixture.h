// A fresh database for each test: a file in a folder of its own, or, with
// LUMORA_TEST_DB=postgresql, a database on the test server copied from an
// empty prepared template.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/db/db.h"
#ifdef LUMORA_WITH_POSTGRESQL
#include "platform/db/pg_driver.h"
#endif

namespace lumora::db::testing {

// A column for createTable and friends.
inline ColumnDef col(std::string name, ColumnType type, int width = 0,
                     std::optional<std::string> defaultSql = std::nullopt, bool unique = false) {
  ColumnDef c;
  c.name = std::move(name);
  c.type = type;
  c.width = width;
  c.defaultSql = std::move(defaultSql);
  c.unique = unique;
  return c;
}

// After SetUp, conn_ is open and text_ leads any further open() to the same database. A derived
// fixture with its own SetUp calls this one first, since db() dereferences conn_.
class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> n{0};
    // The process id and this count together keep names apart, both between tests of one process
    // and between test processes running at once.
    const int id = ++n;
    dir_ = std::filesystem::temp_directory_path() /
           ("lumora-db-" + std::to_string(::getpid()) + "-" + std::to_string(id));
    std::filesystem::remove_all(dir_);
    ConnectionText t;
    t.driver = "sqlite";
    t.server = dir_.string();
    t.database = "LumoraOA";
#ifdef LUMORA_WITH_POSTGRESQL
    if (const auto server = pg::testServerFromEnvironment()) {
      // Static, so the template is prepared once per process and later tests only copy it. Its
      // name carries the setup version, so a new version gets a template of its own.
      static const std::string base = pg::ensureTemplate(
          *server, "lumora_base_v" + std::to_string(pg::setupVersion()), [](Connection&) {});
      t = *server;
      t.database = "lumora_dbt_" + std::to_string(::getpid()) + "_" + std::to_string(id);
      pg::runOnServer(*server,
                      "CREATE DATABASE " + t.database + " TEMPLATE " + base + " STRATEGY FILE_COPY");
      // Set only after the copy is made: if creating it throws, TearDown finds no server database
      // to drop.
      pgServer_ = *server;
    }
#endif
    database_ = t.database;
    text_ = t.str();
    conn_ = open();
  }
  void TearDown() override {
    conn_.reset();
    // The clock outlives the connection, so a time pinned by one test would otherwise reach the
    // next.
    setDatabaseClock({});
    std::error_code ec;
    // With an error code this overload reports a failed removal there instead of throwing out of
    // TearDown.
    std::filesystem::remove_all(dir_, ec);
#ifdef LUMORA_WITH_POSTGRESQL
    if (pgServer_) {
      pg::closeIdle(database_);
      // FORCE ends sessions still connected to the database, which would otherwise make the drop
      // fail.
      pg::runOnServer(*pgServer_, "DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    }
#endif
  }
  bool onPostgres() const { return pgServer_.has_value(); }
  bool indexExists(const std::string& name) {
    // PostgreSQL folds unquoted names to lower case, so the name is lowered before comparing;
    // SQLite keeps it as it was written.
    const std::string sql = onPostgres()
                                ? "SELECT COUNT(*) FROM pg_indexes WHERE indexname = lower(?)"
                                : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?";
    return conn_->scalar(sql, {name}).toInt64() == 1;
  }
  std::unique_ptr<Connection> open() { return defaultFactory()->open(text_); }
  // The reference is good only until conn_ is reset or replaced.
  Connection& db() { return *conn_; }
  void exec(std::string_view sql, const std::vector<Value>& params = {}) {
    conn_->execute(sql, params);
  }

  std::filesystem::path dir_;
  std::string database_;
  std::optional<ConnectionText> pgServer_;  // set when the test runs on PostgreSQL
  std::string text_;
  std::unique_ptr<Connection> conn_;
};

}  // namespace lumora::db::testing
