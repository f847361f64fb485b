// The engines of the backup tool: SQLite through the backup API of the
// driver, PostgreSQL through Debian's pg_dump and pg_restore.
#include "backup/engines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <system_error>
#include <fstream>
#include <regex>

#include "backup/process.h"
#include "config/lock_wait.h"
#include "config/quellin.h"
#include "config/store_mark.h"
#include "config/tool_command.h"
#include "platform/sys/account_files.h"
#include "platform/db/sqlite_copy.h"
#include "platform/sys/random.h"
#include "platform/sys/registry_restarts.h"
#ifdef LUMORA_WITH_POSTGRESQL
#include "platform/db/pg_driver.h"
#endif

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& why) { throw db::DbError(db::kProviderError, why); }

// Marks are our own lower-case hex, so they may stand in a script.
bool isMark(const std::string& mark) {
  return !mark.empty() && mark.size() <= 64 && mark.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// What both engines share: the connection text, and the mark row of a live
// database read and dropped through the driver.
class DriverEngine : public Engine {
 public:
  bool hasMark(const std::string& database, const std::string& mark) override { return holdsMark(database, &mark); }
  bool hasAnyMark(const std::string& database) override { return holdsMark(database, nullptr); }
  std::vector<std::string> storeMarks(const std::string& database) override {
    std::vector<std::string> out;
    if (!exists(database)) return out;  // opening it could make it
    return told(database, [&] {
      auto conn = db::defaultFactory()->open(textOf(database).str());
      if (!conn->tableExists(config::kStoreMarkTable)) return out;
      for (const db::Row& r : conn->query(std::string("SELECT StoreID FROM ") + config::kStoreMarkTable))
        out.push_back(r["StoreID"].toText());
      return out;
    });
  }
  void dropMarks(const std::string& database) override {
    if (!exists(database)) return;
    told(database, [&] {
      auto conn = db::defaultFactory()->open(textOf(database).str());
      if (conn->tableExists(kRestoreMarkTable)) conn->dropTable(kRestoreMarkTable);
    });
  }

 protected:
  explicit DriverEngine(db::ConnectionText t) : t_(std::move(t)) {}
  db::ConnectionText textOf(const std::string& database) const {
    db::ConnectionText t = t_;
    t.database = database;
    return t;
  }
  // `work` on the database, a lock waited on past the bound told with the
  // table and the session that holds it.
  template <class Work>
  auto told(const std::string& database, Work&& work) -> decltype(work()) {
    return config::toldLockWaits(textOf(database).str(), std::forward<Work>(work));
  }
  db::ConnectionText t_;

 private:
  // The mark `mark`, or any mark when it is null.
  bool holdsMark(const std::string& database, const std::string* mark) {
    if (!exists(database)) return false;  // opening it could make it
    return told(database, [&] {
      auto conn = db::defaultFactory()->open(textOf(database).str());
      if (!conn->tableExists(kRestoreMarkTable)) return false;
      const std::string select = std::string("SELECT RestoreID FROM ") + kRestoreMarkTable;
      return mark ? !conn->query(select + " WHERE RestoreID = ?", {Value(*mark)}).eof() : !conn->query(select).eof();
    });
  }
};

// A file a restore's step writes beside its staged copies, made the
// account's (sys::giveToAccount) before a program writes it, so that a
// cut run by root leaves none of root's; emptied when `empty`.
void madeForAccount(const fs::path& file, bool empty) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (empty ? O_TRUNC : 0), 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "Cannot create " + file.string());
  try {
    sys::giveToAccount(file, 0600, fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

// A copy of the embedded engine changed in place: a scratch database
// beside it attaches it, since the copy's name is no database name that a
// connection text can give.
class AttachedCopy {
 public:
  explicit AttachedCopy(const fs::path& copy) {
    db::ConnectionText t;
    t.driver = "sqlite";
    t.server = copy.parent_path().string();
    t.database = "restore-mark";
    // Its journal files follow the file's owner.
    madeForAccount(copy.parent_path() / "restore-mark.db", false);
    conn_ = db::defaultFactory()->open(t.str());
    conn_->execute("ATTACH DATABASE ? AS quellin_copy", {Value(copy.string())});
  }
  ~AttachedCopy() {
    // The scratch handle goes back to its pool: without the copy.
    if (conn_) conn_->execute("DETACH DATABASE quellin_copy");
  }
  AttachedCopy(const AttachedCopy&) = delete;
  AttachedCopy& operator=(const AttachedCopy&) = delete;
  db::Connection& operator*() { return *conn_; }

 private:
  std::unique_ptr<db::Connection> conn_;
};

// A view that is a connection held, and a step run when it goes.
class HeldView final : public CopyView {
 public:
  HeldView(std::unique_ptr<db::Connection> conn, std::function<void(db::Connection&)> end = {})
      : conn_(std::move(conn)), end_(std::move(end)) {}
  ~HeldView() override {
    if (!end_) return;
    try {
      end_(*conn_);
    } catch (const std::exception&) {
      // the connection goes with its transaction
    }
  }
  db::Connection& connection() override { return *conn_; }

 private:
  std::unique_ptr<db::Connection> conn_;
  std::function<void(db::Connection&)> end_;
};

// The names of what a sign-in proves, as a condition on ValueName with
// one LIKE pattern bound for each prefix.
std::string signInValuesSql(std::vector<Value>& params) {
  std::string sql;
  for (std::string_view prefix : config::kSignInValuePrefixes) {
    sql += sql.empty() ? "(ValueName LIKE ?" : " OR ValueName LIKE ?";
    params.emplace_back(std::string(prefix) + "%");
  }
  return sql + ")";
}

// A fresh restore mark: every session is judged again at its next request.
std::string freshRestoreMark() { return sys::randomHex(12); }

class SqliteEngine final : public DriverEngine {
 public:
  explicit SqliteEngine(db::ConnectionText t) : DriverEngine(std::move(t)) {}
  std::string name() const override { return "sqlite"; }
  bool exists(const std::string& database) override {
    std::error_code ec;
    return fs::is_regular_file(pathOf(database), ec);
  }
  void backupTo(const std::string& database, const fs::path& to) override {
    try {
      db::sqliteOnlineCopy(pathOf(database), to.string());
    } catch (const db::CopyFileError& e) {
      throw CopyUnwritten(e.what(), to, e.error());
    }
    const std::string check = db::sqliteCheck(to.string());
    if (check != "ok") fail("The copy of " + database + " failed its integrity check: " + check);
  }
  std::unique_ptr<CopyView> backupViewed(const std::string& database, const fs::path& to) override {
    backupTo(database, to);
    return std::make_unique<HeldView>(db::sqliteCopyReader(to.string()));
  }
  std::optional<long long> schemaVersion(const std::string& database) override {
    return db::sqliteSchemaVersion(pathOf(database));
  }
  std::string checkBackup(const fs::path& file) override {
    const std::string check = db::sqliteCheck(file.string());
    return check == "ok" ? std::string() : check;
  }
  // The mark goes into the copy first, so the copy's one transaction into
  // the live file brings it; a copy marked by an earlier attempt keeps its row.
  void restoreFrom(const std::string& database, const fs::path& file, const std::string& mark,
                   const config::PlaceOwner& owner, const std::function<void()>& started) override {
    if (!isMark(mark) || !isMark(owner.storeId)) fail("The restore's mark is not one of ours");
    {
      AttachedCopy copy(file);
      (*copy).execute(std::string("CREATE TABLE IF NOT EXISTS quellin_copy.") + kRestoreMarkTable +
                      " (RestoreID VARCHAR(64) PRIMARY KEY)");
      (*copy).execute(std::string("INSERT OR IGNORE INTO quellin_copy.") + kRestoreMarkTable +
                          " (RestoreID) VALUES (?)",
                      {Value(mark)});
      const std::string stores = std::string("quellin_copy.") + config::kStoreMarkTable;
      (*copy).execute("CREATE TABLE IF NOT EXISTS " + stores + " (StoreID VARCHAR(64) NOT NULL)");
      // Refreshed now, so that no one takes the mark for an earlier build's,
      // with the columns an archive of an earlier schema lacks.
      std::vector<std::string> columns;
      for (const db::Row& r : (*copy).query(std::string("PRAGMA quellin_copy.table_info(") + config::kStoreMarkTable + ")"))
        columns.push_back(r["name"].toText());
      for (const auto& [name, type] : {std::pair{config::kMarkRefreshColumn, "DATETIME"},
                                       std::pair{config::kMarkUniversalColumn, "DATETIME"},
                                       std::pair{config::kPlaceColumn, "VARCHAR(1000)"},
                                       std::pair{config::kMarkedInColumn, "VARCHAR(200)"}})
        if (std::none_of(columns.begin(), columns.end(), [&](const std::string& c) { return iequals(c, name); }))
          (*copy).execute("ALTER TABLE " + stores + " ADD COLUMN " + name + " " + type);
      (*copy).execute("DELETE FROM " + stores);
      (*copy).execute("INSERT INTO " + stores +
                          " (StoreID, RefreshTime, RefreshUtc, StorePlace, MarkedIn) VALUES (?, oa_now(), oa_utcnow(), ?, ?)",
                      {Value(owner.storeId), Value(owner.store.string()), Value(database)});
      keepSignIns(*copy, database);
    }
    bool told = false;
    db::sqliteCopyInto(file.string(), pathOf(database), [&](int, int) {
      if (!told && started) started();
      told = true;
    });
  }
  void clearBackupMark(const fs::path& file) override {
    AttachedCopy copy(file);
    (*copy).execute(std::string("DROP TABLE IF EXISTS quellin_copy.") + kRestoreMarkTable);
  }

 private:
  std::string pathOf(const std::string& database) const { return db::sqlitePathFor(textOf(database)); }

  // What the live database knows of sign-ins goes into the copy in place
  // of the archive's, with a new restore mark: a revoked pass stays
  // revoked, a later one holds, and every session is judged again. An
  // account whose password or state the restore changes takes a new
  // generation (config::kSignInAccounts). A copy of a schema before the
  // shared values' fade times takes none of the live values; one without
  // the shared values, nothing.
  void keepSignIns(db::Connection& copy, const std::string& database) {
    const auto has = [&](std::string_view schema, std::string_view table) {
      return !copy.query("SELECT name FROM " + std::string(schema) +
                             ".sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                         {Value(std::string(table))})
                  .eof();
    };
    if (!has("quellin_copy", "OA_SharedValue")) return;
    bool fades = false;
    for (const db::Row& r : copy.query("SELECT name FROM pragma_table_info('OA_SharedValue', 'quellin_copy')"))
      fades = fades || iequals(r["name"].toText(), "FadeTime");
    if (exists(database)) {
      copy.execute("ATTACH DATABASE ? AS quellin_live", {Value(pathOf(database))});
      try {
        std::vector<Value> params;
        const std::string names = signInValuesSql(params);
        if (fades && has("quellin_live", "OA_SharedValue"))
          copy.execute(
              "INSERT OR REPLACE INTO quellin_copy.OA_SharedValue (ValueName, ValueText, Revision, ChangeTime,"
              " FadeTime) SELECT ValueName, ValueText, Revision, ChangeTime, FadeTime"
              " FROM quellin_live.OA_SharedValue WHERE " + names,
              params);
        const Value version = has("quellin_copy", "OA_SchemaVersion")
                                  ? copy.scalar("SELECT MAX(Version) FROM quellin_copy.OA_SchemaVersion")
                                  : Value::null();
        const bool every = version.isNull() || version.isEmpty() || version.toInt64() < config::kSignInsKeptSchema;
        const Value now(db::databaseNow());
        for (const config::SignInAccounts& accounts : config::kSignInAccounts) {
          const std::string table(accounts.table);
          const bool inCopy = has("quellin_copy", table);
          const std::string generation = "INSERT OR REPLACE INTO quellin_copy.OA_SharedValue (ValueName, ValueText,"
                                         " Revision, ChangeTime) SELECT ? || lower(rtrim(a.UserName)),"
                                         " lower(hex(randomblob(12))), 0, ? FROM ";
          const Value prefix{std::string(accounts.prefix)};
          if (has("quellin_live", table))
            copy.execute(generation + "quellin_live." + table + " a" +
                             (inCopy && !every ? " WHERE NOT EXISTS (SELECT 1 FROM quellin_copy." + table +
                                                     " c WHERE c.UserName = a.UserName AND c.UserPassWord IS"
                                                     " a.UserPassWord AND c.AccountState IS a.AccountState)"
                                               : std::string()),
                         {prefix, now});
          if (inCopy && every) copy.execute(generation + "quellin_copy." + table + " a", {prefix, now});
        }
      } catch (...) {
        copy.execute("DETACH DATABASE quellin_live");
        throw;
      }
      copy.execute("DETACH DATABASE quellin_live");
    }
    copy.execute(
        "INSERT OR REPLACE INTO quellin_copy.OA_SharedValue (ValueName, ValueText, Revision, ChangeTime)"
        " VALUES (?, ?, 0, ?)",
        {Value(std::string(config::kSignInsRestoredValue)), Value(freshRestoreMark()), Value(db::databaseNow())});
  }
};

#ifdef LUMORA_WITH_POSTGRESQL

// The password for a child: a passfile of our own, mode 0600, removed when
// this ends; its name goes into the child's environment, never its argv.
class PassFile {
 public:
  explicit PassFile(const std::string& password) {
    if (password.empty()) return;
    char name[] = "/tmp/quellin-pgpass.XXXXXX";
    const int fd = ::mkstemp(name);  // mkstemp makes it 0600
    if (fd < 0) fail("The password file could not be made");
    path_ = name;
    // host:port:database:user:password, ':' and '\' escaped
    std::string escaped;
    for (const char c : password) {
      if (c == ':' || c == '\\') escaped += '\\';
      escaped += c;
    }
    const std::string line = "*:*:*:*:" + escaped + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    if (!written) fail("The password file could not be written");
  }
  ~PassFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  std::vector<std::string> environment() const {
    if (path_.empty()) return {"PGPASSWORD="};
    return {"PGPASSFILE=" + path_, "PGPASSWORD="};
  }

 private:
  std::string path_;
};

// Every schema but the system's goes, with what is in it; public comes
// back empty, as a new database has it.
constexpr const char* kEmptyDatabase =
    "DO $$\n"
    "DECLARE s text;\n"
    "BEGIN\n"
    "  FOR s IN SELECT nspname FROM pg_namespace\n"
    "           WHERE nspname NOT IN ('pg_catalog', 'information_schema')\n"
    "             AND nspname NOT LIKE 'pg\\_%' LOOP\n"
    "    EXECUTE format('DROP SCHEMA %I CASCADE', s);\n"
    "  END LOOP;\n"
    "  CREATE SCHEMA public;\n"
    "END $$;\n";

// The sessions of the database that this role may end (its own roles',
// or any but a superuser's with pg_signal_backend; every one for a
// superuser); one it may not end is waited on as any lock, within the
// bound.
constexpr const char* kEndSessions =
    "SELECT pg_terminate_backend(a.pid) FROM pg_stat_activity a JOIN pg_roles r ON r.oid = a.usesysid"
    " WHERE a.datname = ? AND a.pid <> pg_backend_pid()"
    " AND (pg_has_role(a.usesysid, 'USAGE') OR pg_has_role('pg_signal_backend', 'USAGE'))"
    " AND (NOT r.rolsuper OR (SELECT rolsuper FROM pg_roles WHERE rolname = current_user))";

// What pg_dump said of its failure: its "error:" line, with the server's
// own message when a detail gives one; the last line is often only the
// command it was running. How it ended when it said no such line.
std::string dumpFailure(const ChildResult& r) {
  std::string error, server;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (error.empty() && line.find(": error: ") != std::string::npos) error = line;
    if (const auto at = line.find("detail: Error message from server: "); at != std::string::npos && server.empty())
      server = line.substr(at + std::string_view("detail: ").size());
  }
  if (error.empty()) return "pg_dump: " + r.reason();
  return server.empty() ? error : error + " " + server;
}

// The system's error of pg_dump's own output file (its message ends with
// the error's text), 0 when the failure was not that file's.
int outputFileError(const std::string& said) {
  if (said.find("output file") == std::string::npos) return 0;
  for (const int error : {ENOSPC, EDQUOT, EROFS, EACCES, EPERM, EIO})
    if (said.ends_with(std::strerror(error))) return error;
  return 0;
}

// The tables of the LOCK TABLE a failing pg_dump was running ("Query was:
// LOCK TABLE lumora.bk_item IN ACCESS SHARE MODE"): what it waited on.
std::vector<std::string> lockedTablesOf(const std::string& output) {
  std::vector<std::string> out;
  static constexpr std::string_view kLock = "LOCK TABLE ";
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find(kLock);
    if (at == std::string::npos) continue;
    std::string list = line.substr(at + kLock.size());
    if (const auto mode = list.find(" IN "); mode != std::string::npos) list.resize(mode);
    std::istringstream names(list);
    for (std::string name; std::getline(names, name, ',');) {
      while (!name.empty() && name.front() == ' ') name.erase(0, 1);
      if (name.rfind("ONLY ", 0) == 0) name.erase(0, 5);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (!name.empty()) out.push_back(name);
    }
  }
  return out;
}

// A database name as a statement's identifier.
std::string quotedName(const std::string& name) {
  std::string out = "\"";
  for (const char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The last line of a program's words (its codes and location lines gone),
// or how it ended.
std::string lastLineOf(const std::string& words, const ChildResult& r) {
  std::string last;
  std::istringstream lines(words);
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) last = line;
  }
  return last.empty() ? r.reason() : last;
}

int clientMajor(const std::string& program) {
  const ChildResult r = runChild({program, "--version"});
  std::smatch m;
  static const std::regex version(R"(\(PostgreSQL\) (\d+))");
  if (!r.ok() || !std::regex_search(r.output, m, version))
    fail(program + " is not installed (Debian package postgresql-client)");
  return std::stoi(m[1]);
}

class PgEngine final : public DriverEngine {
 public:
  explicit PgEngine(db::ConnectionText t) : DriverEngine(std::move(t)), login_(db::pg::loginOf(t_)) {}
  std::string name() const override { return "postgresql"; }
  // Asked of the database itself, as every look of the tool: a role the
  // server allows only its own database is judged there.
  bool exists(const std::string& database) override { return config::databaseExists(textOf(database).str()); }
  void backupTo(const std::string& database, const fs::path& to) override { dump(database, to, ""); }
  // The dump is taken in the snapshot of a transaction of ours, which the
  // view goes on reading in.
  std::unique_ptr<CopyView> backupViewed(const std::string& database, const fs::path& to) override {
    auto view = told(database, [&] {
      auto conn = db::defaultFactory()->open(textOf(database).str());
      conn->execute("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
      return std::make_unique<HeldView>(std::move(conn), [](db::Connection& c) { c.execute("ROLLBACK"); });
    });
    const std::string snapshot = told(database, [&] { return view->connection().scalar("SELECT pg_export_snapshot()").toText(); });
    dump(database, to, snapshot);
    return view;
  }
  std::optional<long long> schemaVersion(const std::string& database) override {
    return told(database, [&]() -> std::optional<long long> {
      auto conn = db::defaultFactory()->open(textOf(database).str());
      if (!conn->tableExists("OA_SchemaVersion")) return std::nullopt;
      const Value v = conn->scalar("SELECT MAX(Version) FROM OA_SchemaVersion");
      if (v.isNull() || v.isEmpty()) return std::nullopt;
      return v.toInt64();
    });
  }
  // As createdb makes it: over the server's postgres, and where that
  // cannot be reached, over template1; the role is its owner.
  std::optional<std::string> makeMissing(const std::string& database) override {
    if (exists(database)) return std::nullopt;
    std::string why;
    for (const char* over : {"postgres", "template1"}) {
      try {
        db::pg::runOnDatabase(textOf(over), "CREATE DATABASE " + quotedName(database) + " TEMPLATE template0");
        return std::nullopt;
      } catch (const db::pg::StatementRefused& e) {
        // Made meanwhile by another; else refused to this role, and
        // createdb goes no further.
        if (exists(database)) return std::nullopt;
        why += std::string(why.empty() ? "" : "；") + "数据库服务器在 " + over + " 上拒绝创建它：" + sys::oneLine(e.what());
        break;
      } catch (const db::DbError& e) {
        why += std::string(why.empty() ? "" : "；") + "无法连接 " + over + "：" + sys::oneLine(e.what());
      }
    }
    std::string command = "createdb";
    if (!login_.host.empty()) command += " -h " + config::shellWord(login_.host);
    if (!login_.port.empty()) command += " -p " + config::shellWord(login_.port);
    if (!login_.user.empty()) command += " -O " + config::shellWord(login_.user);
    command += " " + config::shellWord(database);
    const std::string who = login_.user.empty() ? "本程序" : "本程序的用户 " + login_.user + " ";
    return config::commandStep("数据库服务器 " + t_.server + " 上没有数据库 " + database + "，" + who +
                                   "无法创建它（" + why + "），没有还原任何内容。请数据库服务器的管理员创建它，"
                                   "之后再运行同一个还原（--restore）；管理员可以运行",
                               command);
  }
  std::string checkBackup(const fs::path& file) override {
    const ChildResult r = runChild({"pg_restore", "--list", file.string()});
    return r.ok() ? std::string() : "pg_restore --list: " + r.reason();
  }
  void restoreFrom(const std::string& database, const fs::path& file, const std::string& mark,
                   const config::PlaceOwner& owner, const std::function<void()>& started) override {
    if (!isMark(mark) || !isMark(owner.storeId)) fail("The restore's mark is not one of ours");
    if (const auto missing = makeMissing(database)) fail(*missing);
    checkClient("pg_restore", database);
    checkClient("psql", database);
    // The hosts' sessions go, so the restore's DROPs do not wait on them;
    // our own session is the one doing it.
    db::pg::closeIdle(database);
    told(database, [&] {
      db::defaultFactory()
          ->open(textOf(database).str())
          ->query(kEndSessions, {Value(database)});
    });
    // The dump as SQL, run by psql in one transaction behind a prelude that
    // empties the database: objects made since the backup (tables of a
    // newer schema that use our functions) would stop pg_restore --clean
    // from dropping what the dump brings again.
    const fs::path script = file.string() + ".sql";
    for (const char* end : {".sql", ".prelude.sql", ".mark.sql"}) madeForAccount(file.string() + end, true);
    const ChildResult sql =
        runChild({"pg_restore", "--no-owner", "--exit-on-error", "--file=" + script.string(), file.string()});
    if (!sql.ok()) fail("pg_restore " + database + ": " + sql.reason());
    const fs::path prelude = file.string() + ".prelude.sql";
    {
      std::ofstream out(prelude);
      // The restore's one transaction waits on another session's lock at
      // most the run's bound, as every statement of the tool.
      if (const long long bound = config::lockWaitMs(); bound > 0)
        out << "SET LOCAL lock_timeout = " << bound << ";\n";
      out << liveAccountsSql() << kEmptyDatabase;
    }
    // What the live database knows of sign-ins, read before it is emptied.
    const std::string signIns = told(database, [&] { return keptSignIns(database); });
    // The mark, last in the same transaction, in the schema the pages'
    // connections read; unquoted, so the server folds its name to lower case.
    const fs::path marking = file.string() + ".mark.sql";
    {
      std::ofstream out(marking);
      out << signIns << changedSignInsSql() << "CREATE SCHEMA IF NOT EXISTS lumora;\n"
          << "CREATE TABLE IF NOT EXISTS lumora." << kRestoreMarkTable
          << " (restoreid varchar(64) PRIMARY KEY);\n"
          << "INSERT INTO lumora." << kRestoreMarkTable << " (restoreid) VALUES ('" << mark
          << "') ON CONFLICT DO NOTHING;\n"
          << "CREATE TABLE IF NOT EXISTS lumora." << config::kStoreMarkTable << " (storeid varchar(64) NOT NULL);\n"
          << "ALTER TABLE lumora." << config::kStoreMarkTable << " ADD COLUMN IF NOT EXISTS refreshtime timestamp(0),"
          << " ADD COLUMN IF NOT EXISTS refreshutc timestamp(0), ADD COLUMN IF NOT EXISTS storeplace varchar(1000),"
          << " ADD COLUMN IF NOT EXISTS markedin varchar(200);\n"
          << "DELETE FROM lumora." << config::kStoreMarkTable << ";\n"
          << "INSERT INTO lumora." << config::kStoreMarkTable
          << " (storeid, refreshtime, refreshutc, storeplace, markedin) VALUES ('" << owner.storeId
          << "', localtimestamp(0), (now() AT TIME ZONE 'UTC')::timestamp(0), :'storeplace', :'markedin');\n";
    }
    PassFile pass(login_.password);
    // Verbose, so that its failure carries the server's code.
    std::vector<std::string> args = {"psql", "--no-psqlrc", "--quiet", "--single-transaction", "--no-password",
                                     "--set=ON_ERROR_STOP=1", "--set=VERBOSITY=verbose",
                                     "--set=storeplace=" + owner.store.string(),
                                     "--set=markedin=" + database, "--file=" + prelude.string(),
                                     "--file=" + script.string(), "--file=" + marking.string()};
    const ChildResult r = runChild(withLogin(args, database), pass.environment(), started);
    std::error_code ec;
    fs::remove(script, ec);
    fs::remove(prelude, ec);
    fs::remove(marking, ec);
    if (r.ok()) return;
    const db::pg::Refusal said = db::pg::readRefusal(r.output);
    if (std::find(said.attemptStates.begin(), said.attemptStates.end(), db::pg::kLockNotGranted) !=
        said.attemptStates.end())
      throw config::LockWaited(db::kProviderError, config::lockWaitWords(textOf(database).str()), said.attemptStates);
    fail("pg_restore " + database + ": " + lastLineOf(said.words, r));
  }

 private:
  // What the live database knows of sign-ins, as a script that puts it in
  // place of the archive's, with a new restore mark: a revoked pass stays
  // revoked, a later one holds, and every session is judged again. The
  // texts go in as hex, so no value can end its literal; a restored
  // schema before the shared values' fade times takes none of them.
  std::string keptSignIns(const std::string& database) {
    const auto hexText = [](const std::string& text) {
      static constexpr char kDigits[] = "0123456789abcdef";
      std::string hex;
      for (const unsigned char c : text) hex += {kDigits[c >> 4], kDigits[c & 15]};
      return "convert_from(decode('" + hex + "', 'hex'), 'UTF8')";
    };
    const auto timeOf = [](const Value& v) {
      return v.isNull() ? std::string("NULL") : "'" + v.toDate().iso() + "'::timestamp";
    };
    std::vector<std::string> rows = {"(" + hexText(std::string(config::kSignInsRestoredValue)) + ", " +
                                     hexText(freshRestoreMark()) + ", 0, " + timeOf(Value(db::databaseNow())) +
                                     ", NULL)"};
    if (exists(database)) {
      auto conn = db::defaultFactory()->open(textOf(database).str());
      if (conn->tableExists("OA_SharedValue")) {
        std::vector<Value> params;
        const std::string names = signInValuesSql(params);
        for (const db::Row& r : conn->query(
                 "SELECT ValueName, ValueText, Revision, ChangeTime, FadeTime FROM OA_SharedValue WHERE " + names,
                 params))
          rows.push_back("(" + hexText(r["ValueName"].toText()) + ", " +
                         (r["ValueText"].isNull() ? std::string("NULL") : hexText(r["ValueText"].toText())) + ", " +
                         std::to_string(r["Revision"].toInt64()) + ", " + timeOf(r["ChangeTime"]) + ", " +
                         timeOf(r["FadeTime"]) + ")");
      }
    }
    std::string values;
    for (const std::string& row : rows) values += (values.empty() ? "" : ",\n") + row;
    return "DO $quellin_sign_ins$\n"
           "BEGIN\n"
           "  IF EXISTS (SELECT 1 FROM information_schema.columns WHERE table_schema = 'lumora'"
           " AND table_name = 'oa_sharedvalue' AND column_name = 'fadetime') THEN\n"
           "    CREATE TEMP TABLE quellin_kept (valuename text, valuetext text, revision bigint,"
           " changetime timestamp, fadetime timestamp) ON COMMIT DROP;\n"
           "    INSERT INTO quellin_kept VALUES\n" +
           values +
           ";\n"
           "    DELETE FROM lumora.oa_sharedvalue v USING quellin_kept k"
           " WHERE lower(v.valuename::text) = lower(k.valuename);\n"
           "    INSERT INTO lumora.oa_sharedvalue (valuename, valuetext, revision, changetime, fadetime)"
           " SELECT valuename, valuetext, revision, changetime, fadetime FROM quellin_kept;\n"
           "  END IF;\n"
           "END $quellin_sign_ins$;\n";
  }
  // The live accounts' passwords and states, read into a table of the
  // restore's own session before the database is emptied.
  static std::string liveAccountsSql() {
    std::string sql =
        "CREATE TEMP TABLE quellin_accounts (prefix text, username text, userpassword text, accountstate text)"
        " ON COMMIT DROP;\n"
        "DO $quellin_accounts$\n"
        "BEGIN\n";
    for (const config::SignInAccounts& accounts : config::kSignInAccounts) {
      const std::string table = "lumora." + toLowerAscii(accounts.table);
      sql += "  IF to_regclass('" + table + "') IS NOT NULL THEN\n"
             "    INSERT INTO quellin_accounts SELECT '" + std::string(accounts.prefix) +
             "', username, userpassword, accountstate FROM " + table + ";\n"
             "  END IF;\n";
    }
    return sql + "END $quellin_accounts$;\n";
  }
  // After the kept sign-ins: every account whose password or state the
  // restore changed (or, from an archive of a schema before sign-ins were
  // kept with the accounts, every account) takes a new generation. The
  // restored tables are read by statements made at run time, so that an
  // archive without one still restores.
  static std::string changedSignInsSql() {
    const auto key = [](const std::string& column) {
      return "translate(rtrim(" + column + "), ''ABCDEFGHIJKLMNOPQRSTUVWXYZ'', ''abcdefghijklmnopqrstuvwxyz'')";
    };
    std::string sql =
        "DO $quellin_changed$\n"
        "DECLARE every boolean;\n"
        "BEGIN\n"
        "  IF to_regclass('lumora.oa_sharedvalue') IS NULL THEN RETURN; END IF;\n"
        "  every := to_regclass('lumora.oa_schemaversion') IS NULL;\n"
        "  IF NOT every THEN\n"
        "    EXECUTE 'SELECT COALESCE(max(version), 0) < " + std::to_string(config::kSignInsKeptSchema) +
        " FROM lumora.oa_schemaversion' INTO every;\n"
        "  END IF;\n"
        "  CREATE TEMP TABLE quellin_changed (valuename text) ON COMMIT DROP;\n";
    for (const config::SignInAccounts& accounts : config::kSignInAccounts) {
      const std::string table = "lumora." + toLowerAscii(accounts.table);
      const std::string prefix(accounts.prefix);
      sql += "  IF to_regclass('" + table + "') IS NULL THEN\n"
             "    EXECUTE 'INSERT INTO quellin_changed SELECT prefix || " + key("username") +
             " FROM quellin_accounts WHERE prefix = ''" + prefix + "''';\n"
             "  ELSE\n"
             "    EXECUTE 'INSERT INTO quellin_changed SELECT l.prefix || " + key("l.username") +
             " FROM quellin_accounts l WHERE l.prefix = ''" + prefix + "'' AND ($1 OR NOT EXISTS (SELECT 1 FROM " +
             table + " a WHERE a.username = l.username AND a.userpassword IS NOT DISTINCT FROM l.userpassword"
             " AND a.accountstate IS NOT DISTINCT FROM l.accountstate))' USING every;\n"
             "    IF every THEN\n"
             "      EXECUTE 'INSERT INTO quellin_changed SELECT ''" + prefix + "'' || " + key("username") +
             " FROM " + table + "';\n"
             "    END IF;\n"
             "  END IF;\n";
    }
    return sql +
           "  DELETE FROM lumora.oa_sharedvalue v USING quellin_changed c"
           " WHERE lower(v.valuename::text) = lower(c.valuename);\n"
           "  INSERT INTO lumora.oa_sharedvalue (valuename, valuetext, revision, changetime)"
           " SELECT valuename, substr(md5(random()::text || clock_timestamp()::text || valuename), 1, 24),"
           " 0, localtimestamp(0) FROM (SELECT DISTINCT valuename FROM quellin_changed) c;\n"
           "END $quellin_changed$;\n";
  }
  std::vector<std::string> withLogin(std::vector<std::string> args, const std::string& database,
                                     const std::string& file = {}) const {
    if (!login_.host.empty()) args.push_back("--host=" + login_.host);
    if (!login_.port.empty()) args.push_back("--port=" + login_.port);
    if (!login_.user.empty()) args.push_back("--username=" + login_.user);
    args.push_back("--dbname=" + database);
    if (!file.empty()) args.push_back(file);
    return args;
  }
  void dump(const std::string& database, const fs::path& to, const std::string& snapshot) {
    checkClient("pg_dump", database);
    PassFile pass(login_.password);
    std::vector<std::string> args = {"pg_dump", "--format=custom", "--no-password"};
    if (!snapshot.empty()) args.push_back("--snapshot=" + snapshot);
    // Its table locks wait on another session's at most the run's bound.
    if (const long long bound = config::lockWaitMs(); bound > 0)
      args.push_back("--lock-wait-timeout=" + std::to_string(bound));
    const auto started = std::chrono::steady_clock::now();
    // The dump comes through a pipe into the copy, each write of ours a
    // call counted in its folder and pushed to the disk as it goes.
    std::optional<PushedFile> copy;
    ChildResult r;
    try {
      copy.emplace(to);
      r = runChild(withLogin(args, database), pass.environment(), {}, [&](std::string_view piece) { copy->write(piece); });
      if (r.ok()) copy->close();
    } catch (const ArchiveUnwritten& e) {
      throw CopyUnwritten(e.what(), e.file(), e.error());
    }
    if (r.ok()) return;
    // Its timeout is the lock's statement's alone: a LOCK TABLE that failed
    // once the bound had passed waited it, on the session that holds the
    // table still.
    if (const long long bound = config::lockWaitMs();
        bound > 0 && std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(bound))
      for (const std::string& table : lockedTablesOf(r.output))
        if (auto held = config::heldLockWords(textOf(database).str(), table)) fail(*held);
    const std::string said = dumpFailure(r);
    if (const int error = outputFileError(said); error != 0) throw CopyUnwritten(said, to, error);
    fail(said);
  }
  // The server's version, asked on a connection to the database the
  // program is for.
  void checkClient(const std::string& program, const std::string& database) {
    const long long server = told(database, [&] {
      return std::atoll(db::defaultFactory()
                            ->open(textOf(database).str())
                            ->scalar("SELECT current_setting('server_version_num')")
                            .toText()
                            .c_str());
    });
    const std::string mismatch = pgClientMismatch(clientMajor(program), server);
    if (!mismatch.empty()) fail(program + ": " + mismatch);
  }
  db::pg::ServerLogin login_;
};
#endif

}  // namespace

std::string pgClientMismatch(int clientMajor, long long serverVersionNum) {
  const long long serverMajor = serverVersionNum / 10000;
  if (serverMajor <= 0) return "the server's version is unknown";
  if (clientMajor < serverMajor)
    return "the client (" + std::to_string(clientMajor) + ") is older than the server (" +
           std::to_string(serverMajor) + ")";
  return {};
}

std::unique_ptr<Engine> engineFor(const std::string& connectString) {
#ifdef LUMORA_WITH_POSTGRESQL
  // The tool tells its own administrator what refused it, by name; and no
  // statement of it waits on another session's lock past the tellers'
  // bound, unless a run has set its own.
  db::pg::nameInRefusals(true);
  static std::optional<config::LockWaitBound> tellers;
  if (config::lockWaitMs() == 0 && !tellers) tellers.emplace(config::kLookLockWaitSeconds);
#endif
  const db::ConnectionText t = db::ConnectionText::parse(connectString);
  if (t.driver == "sqlite") return std::make_unique<SqliteEngine>(t);
#ifdef LUMORA_WITH_POSTGRESQL
  if (t.driver == "postgresql") return std::make_unique<PgEngine>(t);
#endif
  fail(t.driver.empty() ? "The connection text names no database driver"
                        : "No database driver named \"" + t.driver + "\"");
}

}  // namespace lumora::backup
