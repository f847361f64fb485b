// A fresh installation per test: a system folder with its upload folder and
// registry store, and two databases on the engine under test (SQLite files,
// or with LUMORA_TEST_DB=postgresql two databases of the test server).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "backup/archive.h"
#include "backup/core.h"
#include "config/quellin.h"
#include "platform/db/db.h"
#include "platform/db/sqlite_copy.h"
#include "platform/sys/registry.h"
#include "platform/sys/restore_room.h"
#include "tests/backup/hosts_account.h"
#include "tests/support/temp_folder.h"
#ifdef LUMORA_WITH_POSTGRESQL
#include "platform/db/pg_driver.h"
#endif

namespace lumora::backup::testing_backup {

namespace fs = std::filesystem;

inline void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every regular file below a folder with its SHA-256, by relative name.
// Every file below the folder but the record of the hosts' store that a
// host keeps at an upload folder's top, which no backup or restore touches.
inline std::map<std::string, std::string> hashesBelow(const fs::path& folder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path() != folder / std::string(sys::kPlaceOwnerName))
      out[e.path().lexically_relative(folder).generic_string()] = sha256OfFile(e.path());
  return out;
}

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> n{0};
    id_ = ++n;
    where_.systemFolder = tmp_.path() / "Lumora";
    where_.registryRoot = where_.systemFolder / "registry";
    where_.uploadFolder = where_.systemFolder / "file";
    fs::create_directories(where_.uploadFolder);
    fs::create_directories(where_.registryRoot);
    options_.programSchemaVersion = 50;
    db::ConnectionText t;
    t.driver = "sqlite";
    t.server = where_.systemFolder.string();
    t.database = "LumoraOA";
#ifdef LUMORA_WITH_POSTGRESQL
    if (const auto server = db::pg::testServerFromEnvironment()) {
      pg_ = *server;
      t = *server;
      const std::string base = "lumora_bk_" + std::to_string(::getpid()) + "_" + std::to_string(id_);
      options_.databases = {{base + "_oa", "QuellinOA.backup"}, {base + "_sample", "QuellinOASample.backup"}};
      t.database = options_.databases[0].database;
    }
#endif
    text_ = t;
    config::quellin(where_.registryRoot).writeConnectString(t.str());
    sys::RegistryStore(where_.registryRoot)
        .write(std::string(config::kQuellinKey) + "syspath", where_.systemFolder.string());
    // An empty hosts list: a restore signals no server of this machine.
    writeFile(where_.registryRoot / "hosts", "");
  }

  void TearDown() override {
#ifdef LUMORA_WITH_POSTGRESQL
    if (pg_)
      for (const auto& d : options_.databases) dropDatabase(d.database);
#endif
  }

  bool onPostgres() const { return pg_.has_value(); }
  const std::string& dbName(int i) const { return options_.databases[i].database; }

  std::string textFor(int i) const {
    db::ConnectionText t = text_;
    t.database = dbName(i);
    return t.str();
  }
  std::unique_ptr<db::Connection> open(int i) { return db::defaultFactory()->open(textFor(i)); }

  // A database with a table of rows and a schema version.
  void makeDatabase(int i, int rows, long long version = 7) {
#ifdef LUMORA_WITH_POSTGRESQL
    if (pg_) db::pg::runOnServer(*pg_, "CREATE DATABASE " + dbName(i) + " TEMPLATE template0");
#endif
    auto c = open(i);
    db::ColumnDef key{"ID", db::ColumnType::Identity};
    db::ColumnDef name{"Name", db::ColumnType::VarChar, 50};
    c->createTable("BK_Item", {key, name});
    db::ColumnDef v{"Version", db::ColumnType::Int};
    c->createTable("OA_SchemaVersion", {v});
    c->execute("INSERT INTO OA_SchemaVersion (Version) VALUES (?)", {Value(version)});
    addRows(i, rows, "row");
  }
  void addRows(int i, int rows, const std::string& prefix) {
    auto c = open(i);
    auto tx = c->begin();
    for (int r = 0; r < rows; ++r)
      c->execute("INSERT INTO BK_Item (Name) VALUES (?)", {Value(prefix + std::to_string(r))});
    tx.commit();
  }
  void dropDatabase(const std::string& name) {
#ifdef LUMORA_WITH_POSTGRESQL
    if (pg_) {
      db::pg::closeIdle(name);
      db::pg::runOnServer(*pg_, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
      return;
    }
#endif
    for (const char* suffix : {".db", ".db-wal", ".db-shm"}) fs::remove(where_.systemFolder / (name + suffix));
  }
  // The rows of a database as their count and a digest: what a restore
  // must bring back, short enough for a failure's report.
  std::string rowsOf(int i) {
    auto c = open(i);
    std::string all;
    long long n = 0;
    for (const auto& r : c->query("SELECT ID, Name FROM BK_Item ORDER BY ID")) {
      all += r["ID"].toText() + ":" + r["Name"].toText() + "\n";
      ++n;
    }
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(all.data()), all.size());
    char hex[17];
    for (int k = 0; k < 8; ++k) std::snprintf(hex + 2 * k, 3, "%02x", out[k]);
    return std::to_string(n) + " rows " + hex;
  }
  // Whether the engine finds the database whole.
  std::string integrityOf(int i) {
    if (onPostgres()) return open(i)->scalar("SELECT COUNT(*) FROM BK_Item").toText().empty() ? "empty" : "ok";
    return db::sqliteCheck((where_.systemFolder / (dbName(i) + ".db")).string());
  }
  std::string storedConnectString() { return config::quellin(where_.registryRoot).ConnectString(); }

  fs::path archivePath() const { return tmp_.path() / "out" / "Quellin系统备份.tar.zst"; }
  Outcome backup() {
    fs::create_directories(archivePath().parent_path());
    return runBackup(where_, archivePath(), options_);
  }
  Outcome restore(std::vector<std::string>* statuses = nullptr, const fs::path& from = {}) {
    return runRestore(
        where_, from.empty() ? archivePath() : from,
        [&](std::string_view s) {
          if (statuses) statuses->emplace_back(s);
        },
        options_);
  }

  // `run` in a child of ours, killed (-9) when it reaches the hook's `step`.
  void killAt(const std::string& step, const std::function<void()>& run) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      options_.hook = [&](std::string_view at) {
        if (at != step) return;
        (void)!::write(ready[1], "x", 1);
        for (;;) ::pause();  // killed here, in the middle of the change
      };
      run();
      ::_exit(3);
    }
    ::close(ready[1]);
    char got = 0;
    ASSERT_EQ(::read(ready[0], &got, 1), 1) << "the run never reached " << step;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
  }

  // The tool's command-line mode in a process of its own, killed by itself
  // at `killAt` ("-": never).
  struct ToolRun {
    int status = 0;
    std::string out, err;
    bool killed() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
    int exit() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
  };
  // `inChild` runs in the tool's process before it starts.
  ToolRun runTool(const std::string& killAt, const std::vector<std::string>& flags,
                  const std::function<void()>& inChild = {}) {
    const fs::path out = tmp_.path() / "tool.out", err = tmp_.path() / "tool.err";
    std::vector<std::string> args = {reached(BACKUP_TOOL_RUNNER_PATH), where_.registryRoot.string(), dbName(0),
                                     dbName(1), killAt, "--"};
    args.insert(args.end(), flags.begin(), flags.end());
    ToolRun r;
    const pid_t child = ::fork();
    if (child == 0) {
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(o, 1);
      ::dup2(e, 2);
      if (inChild) inChild();
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::waitpid(child, &r.status, 0);
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
  }
  testsupport::TempFolder tmp_;
  Installation where_;
  Options options_;
  db::ConnectionText text_;
  std::optional<db::ConnectionText> pg_;
  int id_ = 0;
};

// Both databases with rows and two upload files, one of them in a mail's
// folder of an account.
class Installed : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    makeDatabase(0, 20);
    makeDatabase(1, 5);
    writeFile(where_.uploadFolder / "20260101120000.doc", "document");
    writeFile(where_.uploadFolder / "zhangwei" / "17" / "附件.txt", "mail attachment");
  }
};

}  // namespace lumora::backup::testing_backup
