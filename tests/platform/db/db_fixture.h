// A fresh database file in a folder of its own for each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/db/db.h"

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

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> n{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("lumora-db-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::remove_all(dir_);
    ConnectionText t;
    t.driver = "sqlite";
    t.server = dir_.string();
    t.database = "LumoraOA";
    text_ = t.str();
    conn_ = open();
  }
  void TearDown() override {
    conn_.reset();
    setDatabaseClock({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::unique_ptr<Connection> open() { return defaultFactory()->open(text_); }
  Connection& db() { return *conn_; }
  void exec(std::string_view sql, const std::vector<Value>& params = {}) {
    conn_->execute(sql, params);
  }

  std::filesystem::path dir_;
  std::string text_;
  std::unique_ptr<Connection> conn_;
};

}  // namespace lumora::db::testing
