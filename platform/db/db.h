// The database access layer: a connection opened from the connection text,
// statements with bound variant parameters, fully read recordsets (so the row
// count is known before the first row is read), updatable rows, transactions
// and run-time schema changes. Pages reach it through PageContext; no page
// includes an engine header.
#pragma once

#include <atomic>
#include <cstdint>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace lumora::db {

// ADO's generic provider error number, used for every engine failure.
inline constexpr long kProviderError = -2147217900;
// "Either BOF or EOF is True, or the current record has been deleted."
inline constexpr long kNoCurrentRecord = 3021;
// A field name the recordset does not have.
inline constexpr long kNoSuchField = 3265;
// The optimistic check of an update found the row changed or gone.
inline constexpr long kRowChanged = -2147217864;
// set/addNew/update on a recordset that was not opened for update.
inline constexpr long kNotUpdatable = 3251;

// A database failure: the page's error report shows its description, which
// never holds the connection text.
class DbError : public VbError {
 public:
  using VbError::VbError;
  // A server's refusal with the SQLSTATE of each attempt the client made
  // for one connection, in order (SSL, then without): the five characters
  // the server gives in every language ("28P01": the password refused).
  DbError(long number, std::string description, std::vector<std::string> attemptStates)
      : VbError(number, std::move(description)), attempts_(std::move(attemptStates)) {}
  const std::vector<std::string>& attemptStates() const { return attempts_; }
  bool anyAttempt(std::string_view state) const {
    for (const std::string& s : attempts_)
      if (s == state) return true;
    return false;
  }
  // The code the connection's failure is judged by, the attempt that went
  // furthest in the server's order: 28P01 where any attempt's password was
  // refused; else the last attempt's that was not refused as a 28000 (an
  // attempt refused by pg_hba.conf tried no password), else 28000. Empty
  // when the failure carries none (no server answered, or the engine
  // gives none).
  std::string sqlState() const {
    if (anyAttempt("28P01")) return "28P01";
    for (auto s = attempts_.rbegin(); s != attempts_.rend(); ++s)
      if (*s != "28000") return *s;
    return attempts_.empty() ? std::string() : attempts_.back();
  }

 private:
  std::vector<std::string> attempts_;
};

// "driver={sqlite};server=<folder>;database=LumoraOA;uid=;pwd=" and the
// other five-part forms. Keys are case-insensitive; values may be quoted
// with braces ("pwd={a;b=c}"), which is how ";" and "=" survive.
struct ConnectionText {
  std::string driver;  // lower-cased, without braces: "sqlite", "postgresql", "sql server"
  std::string server;
  std::string database;
  std::string uid;
  std::string pwd;
  static ConnectionText parse(std::string_view text);  // throws DbError on a malformed text
  std::string str() const;  // the five-part form, values braced when needed
};

// One row's field values, by name (case-insensitive) and by index.
class Row {
 public:
  Row(std::shared_ptr<const std::vector<std::string>> names, std::vector<Value> values);
  const Value& operator[](std::string_view name) const;  // throws DbError 3265 when absent
  const Value& operator[](int index) const;
  bool has(std::string_view name) const;
  int size() const { return static_cast<int>(values_.size()); }
  const std::vector<Value>& values() const { return values_; }

 private:
  friend class Recordset;
  std::shared_ptr<const std::vector<std::string>> names_;
  std::vector<Value> values_;
};

class Connection;

// A materialised result with a cursor. Iterating with a range-for walks all
// rows regardless of the cursor.
class Recordset {
 public:
  Recordset() = default;

  bool eof() const;
  bool bof() const;
  void moveNext();
  void moveFirst();
  // Moves the cursor n rows from the current one (n may be 0 or negative);
  // beyond the end is EOF.
  void move(long long n);
  long long recordCount() const;
  int fieldCount() const;
  std::string fieldName(int index) const;
  bool hasField(std::string_view name) const;

  // The current row's field; DbError 3021 at BOF/EOF, 3265 for an unknown name.
  const Value& operator[](std::string_view name) const;
  const Value& operator[](int index) const;
  const Row& row() const;
  // GetChunk: at most max bytes of a byte (or text) field.
  Bytes getChunk(std::string_view name, std::size_t max) const;

  // Updatable recordsets (from Connection::openForUpdate) only:
  // addNew starts a new row at the end; set changes a field of the current
  // or new row; update writes it (INSERT or UPDATE by key). An UPDATE whose
  // row was changed or removed since it was read fails with kRowChanged.
  void addNew();
  void set(std::string_view name, Value v);
  void update();
  // The key of the row that update() inserted last.
  Value newKey() const;
  // Whether an addNew or a set waits for update().
  bool editing() const { return pending_.has_value(); }

  std::vector<Row>::const_iterator begin() const { return rows_.begin(); }
  std::vector<Row>::const_iterator end() const { return rows_.end(); }

 private:
  friend class Connection;
  std::shared_ptr<const std::vector<std::string>> names_;
  std::vector<Row> rows_;
  long long pos_ = 0;
  // update support
  void requireCurrent() const;
  void requireUpdatable() const;
  void flushEdit();  // an edit left pending is written before the cursor moves
  Connection* conn_ = nullptr;
  std::string table_;
  std::string locatorSql_;         // how the driver finds a row again (rowid, key)
  std::vector<Value> locators_;    // per row, parallel to rows_
  std::optional<Row> pending_;     // the new row or the changed copy of the current row
  std::vector<bool> dirty_;        // fields of pending_ that set() changed
  bool pendingIsNew_ = false;
  Value newKey_;
};

// Column types of the neutral schema; each driver renders them.
enum class ColumnType { Identity, Int, BigInt, Float, VarChar, Text, DateTime, Image, Bit };

struct ColumnDef {
  std::string name;
  ColumnType type = ColumnType::Text;
  int width = 0;                    // VarChar
  bool notNull = false;
  bool unique = false;
  std::optional<std::string> defaultSql;  // neutral default: a number, 'text', NOW
};

// A statement refused by Connection::queryReadOnly before it ran: more than
// one statement, not a SELECT, or one that would change or reach outside
// the data (SQLite: the authorizer; PostgreSQL: a read-only transaction).
class ReadOnlyRefused : public DbError {
 public:
  using DbError::DbError;
};

class Transaction;

// The engine behind a connection; one implementation per database.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual std::string name() const = 0;  // "sqlite", "postgresql"
  // Runs one statement; fills names and rows for a query. Returns rows changed.
  virtual long long run(std::string_view sql, const std::vector<Value>& params,
                        std::vector<std::string>* names, std::vector<std::vector<Value>>* rows) = 0;
  // Runs a query and hands each row to `each` as it is read; the values
  // hold only during the call. This one reads the result whole first.
  using EachRow = std::function<void(const std::vector<Value>& row)>;
  virtual void eachRow(std::string_view sql, const std::vector<Value>& params, const EachRow& each);
  virtual Value lastInsertId(std::string_view table) = 0;
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  // Identifier quoting and DDL rendering of the neutral types.
  virtual std::string quoteIdent(std::string_view name) const = 0;
  virtual std::string columnSql(const ColumnDef& c) const = 0;
  virtual std::vector<std::string> columnsOf(std::string_view table) = 0;  // empty when no table
  virtual std::string keyColumnOf(std::string_view table) = 0;           // "" when none
  // Schema changes that an engine cannot always do with one ALTER (SQLite
  // rebuilds the table, keeping rows, indexes and the identity counter).
  virtual void addColumn(std::string_view table, const ColumnDef& c) = 0;
  virtual void alterColumnType(std::string_view table, const ColumnDef& c) = 0;
  // Renames a column, keeping its type, values and constraints; a change of
  // letter case alone is a rename too.
  virtual void renameColumn(std::string_view table, std::string_view from, std::string_view to) = 0;
  // Runs one statement that an administrator typed, only when it is a single
  // SELECT that cannot change anything; throws ReadOnlyRefused otherwise.
  virtual void queryReadOnly(std::string_view sql, std::vector<std::string>* names,
                             std::vector<std::vector<Value>>* rows) = 0;
  // The expression an updatable recordset selects to find its rows again;
  // after an insert, lastInsertId() gives the new row's value of it.
  virtual std::string rowLocatorSql(std::string_view table) = 0;
  // A condition true when the column still holds the value read (Null
  // included, letter case counted), with one '?' bound to original.
  virtual std::string sameValueSql(std::string_view quotedColumn, const Value& original) const = 0;
  // Appended to the UPDATE of an updatable recordset when the row locator
  // changes with each write (PostgreSQL's ctid): returns the new one.
  virtual std::string locatorReturningSql(std::string_view table) { return {}; }
  // CREATE TABLE from neutral columns (an engine may add indexes, notes).
  virtual void createTable(std::string_view table, const std::vector<ColumnDef>& columns);
  // Brings a whole-number column that an older schema declared narrower to
  // the width the schema now declares (BigInt), keeping its values and
  // indexes; nothing when it is as wide already or the engine stores every
  // whole number in 64 bits.
  virtual void widenColumn(std::string_view table, const ColumnDef& c) {}
  // One column of a schema index as the engine indexes it, so that the
  // index serves the engine's text comparison.
  virtual std::string indexColumnSql(std::string_view table, std::string_view column) {
    return quoteIdent(column);
  }
  // What a schema index over the declared `columns` carries beside its
  // keys (" INCLUDE (...)"), so that a query reading only them can answer
  // from the index alone; "" for nothing.
  virtual std::string indexIncludeSql(const std::vector<ColumnDef>& columns) { return {}; }
  // Whether the index `name` exists, built without the `include` that the
  // engine now gives it: an older form, to be built again.
  virtual bool indexLacks(std::string_view name, std::string_view include) { return false; }
  // Holds the lock `key` until the open transaction ends; another
  // transaction that asks for the same key waits. An engine whose writing
  // transaction already keeps every other writer out (SQLite) needs none.
  virtual void lockUntilCommit(long long key) {}
  // Brings the planner's figures of the table up to its rows, those of the
  // open transaction included; an engine that plans without them needs none.
  virtual void refreshStatistics(std::string_view table) {}
  // Lets go of what the engine keeps in this process for later statements
  // (prepared statements, the database's pages read); an engine that keeps
  // none there needs nothing.
  virtual void releaseMemory() {}
};

class Connection {
 public:
  explicit Connection(std::unique_ptr<Driver> driver);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs a query; every value is bound to a '?' in order.
  Recordset query(std::string_view sql, const std::vector<Value>& params = {});
  // Runs a query and calls each(row) for every row as the engine reads it,
  // with no result held: for a page that reads a table whole. The row's
  // values hold only during the call, and `each` runs no statement on this
  // connection (the engine's cursor is still open).
  void eachRow(std::string_view sql, const std::vector<Value>& params, const Driver::EachRow& each);
  // The first row's first field, or Empty when there is no row.
  Value scalar(std::string_view sql, const std::vector<Value>& params = {});
  // Runs a statement; returns the rows affected.
  long long execute(std::string_view sql, const std::vector<Value>& params = {});
  // SELECT * FROM table [WHERE where] [ORDER BY ...]: an updatable recordset.
  // `where` is page SQL with '?' placeholders; table is a fixed name or one
  // made by userTableName().
  Recordset openForUpdate(std::string_view table, std::string_view where = {},
                          const std::vector<Value>& params = {});
  // The key the last INSERT into table created (the key of this insert).
  Value lastInsertId(std::string_view table);

  // Text SQL that an administrator stored (a list's option source): run
  // alone, read-only, without parameters. Throws ReadOnlyRefused when the
  // statement is not one plain SELECT, DbError when it fails as a query.
  // Not inside a transaction (PostgreSQL needs its own read-only one).
  Recordset queryReadOnly(std::string_view sql);

  // RAII transaction: rolls back unless committed.
  Transaction begin();
  // Inside an open transaction: makes every other transaction that holds
  // the same text under the same scope wait until this one ends, so that a
  // test for a value and the write that relies on it are not split by a
  // writer of that value. Texts are the same as the database compares them
  // (letter case and trailing blanks ignored).
  void holdUntilCommit(std::string_view scope, std::string_view text);
  // As holdUntilCommit for each of the texts, taken in one order whatever
  // the order given, so that two transactions that hold several never wait
  // on each other.
  void holdAllUntilCommit(std::string_view scope, const std::vector<std::string>& texts);
  // An SQL condition that the text expression holds the part expression,
  // ASCII letters compared without case: a test of stored lists that, not
  // being a LIKE, a PostgreSQL connection keeps planned, and that costs no
  // pattern translation per row.
  std::string holdsTextSql(std::string_view text, std::string_view part) const;
  // "column IN (?, ?, ...)" for n texts, by the database's comparison of
  // text, in a form each engine looks up by the column's index at once: the
  // server engine takes the list as one array, which it plans as one look-up
  // of the index where it would plan n terms of its comparison functions.
  std::string textInSql(std::string_view column, std::size_t n) const;
  // Inside a transaction that fills the table: the planner learns its rows
  // as they now stand, so that look-ups on it keep to their indexes.
  void refreshStatistics(std::string_view table);
  // After work no page does (an upgrade's steps): what the engine kept for
  // it in this process goes, so that the host is no larger for it.
  void releaseMemory();

  // Run-time schema (the user-defined tables): names are quoted by the layer.
  void createTable(std::string_view table, const std::vector<ColumnDef>& columns);
  void addColumn(std::string_view table, const ColumnDef& column);
  void alterColumnType(std::string_view table, const ColumnDef& column);
  void dropColumn(std::string_view table, std::string_view column);
  void renameColumn(std::string_view table, std::string_view from, std::string_view to);
  void dropTable(std::string_view table);
  bool tableExists(std::string_view table);
  std::vector<std::string> columnsOf(std::string_view table);

  // Hands the engine handle back to its pool while the caller waits on
  // slow work (a password hash), so that a storm of waiting pages does not
  // hold a handle each. Only with no transaction open, so that what was
  // written has committed; the key of an insert before it goes with the
  // handle, and lastInsertId fails until the next write. The next
  // statement takes a handle again, waiting at the bound
  // (setConnectionBound) like any page. False when the connection keeps
  // its handle.
  bool handBack();
  // Whether it holds no handle now: handed back, to take one at its next
  // statement.
  bool handedBack() const { return !driver_; }
  // How a pool takes a handle back early and hands one out again.
  struct HandBackHooks {
    std::function<void(std::unique_ptr<Driver>)> give;
    std::function<std::unique_ptr<Driver>()> take;
  };
  void setHandBackHooks(HandBackHooks hooks) { handBack_ = std::move(hooks); }

  Driver& driver() { return engineHandle(); }
  std::string engine() const { return engine_; }
  // Whether a transaction is open on this connection.
  bool inTransaction() const { return txDepth_ > 0; }
  // Statements this connection has run (queries, writes, recordset
  // updates); the page bench reads it to find pages that read row by row.
  long long statements() const { return statements_; }

  // Called with the engine connection when this Connection dies (the pool
  // takes it back); an open transaction is rolled back first, and a driver
  // whose rollback failed is not handed on.
  using ReleaseHook = std::function<void(std::unique_ptr<Driver>)>;
  void setReleaseHook(ReleaseHook hook) { release_ = std::move(hook); }
  // Called once, before the first statement, with the engine connection,
  // which it may replace: a pool hands out a kept handle unchecked, so
  // that a page that runs no statement pays for no check.
  using CheckHook = std::function<void(std::unique_ptr<Driver>&)>;
  void setCheckHook(CheckHook hook) { check_ = std::move(hook); }

 private:
  friend class Transaction;
  friend class Recordset;
  // The engine connection, checked by the pool's hook on first use.
  Driver& engineHandle();
  std::unique_ptr<Driver> driver_;
  std::string engine_;
  ReleaseHook release_;
  CheckHook check_;
  HandBackHooks handBack_;
  long long writes_ = 0;        // statements run here that may change data
  long long writesAtTake_ = 0;  // writes_ when the handle was taken
  long long writesAtBegin_ = 0;  // writes_ when the outermost transaction began
  bool insertKeyGone_ = false;  // a handle that took a write was handed back
  // The count of handles the thread that holds this one's handle holds.
  std::shared_ptr<std::atomic<int>> held_;
  int txDepth_ = 0;
  long long statements_ = 0;
  // An inner Transaction rolled back: the whole transaction is lost, and the
  // outer commit must fail instead of reporting success.
  bool txAborted_ = false;
};

// Nested: a begin() inside an open transaction only counts depth; the
// outermost commit writes. A rollback at any depth rolls back everything, and
// the outer commit() then throws.
class Transaction {
 public:
  explicit Transaction(Connection& c);
  Transaction(Transaction&& o) noexcept;
  ~Transaction();
  void commit();
  void rollback();

 private:
  Connection* c_;
  bool done_ = false;
};

// "OA_Lumora_" + n: the only way a table name is built from data.
std::string userTableName(long long n);

// Opens connections from a connection text; the pool keeps idle engine
// connections so a page still "opens one connection and lets it go".
class ConnectionFactory {
 public:
  virtual ~ConnectionFactory() = default;
  // Throws DbError when the text names no known driver or does not open.
  virtual std::unique_ptr<Connection> open(std::string_view connectionText) = 0;
};

// The factory for every driver linked in (SQLite; PostgreSQL when built).
std::shared_ptr<ConnectionFactory> defaultFactory();

// The file of an embedded database: <server folder>/<database>.db
std::string sqlitePathFor(const ConnectionText& t);

// "?, ?, ?": the marks of an IN list of n bound values.
std::string placeholders(std::size_t n);

// Grows after every write that this process commits to an embedded
// database (a write statement outside a transaction, or the end of a
// transaction that wrote), once the change is visible to other
// connections, and when this process finds a database file replaced: an
// answer read before a change stays valid while the count stands where it
// was when the reading began. Writers outside this process (a restore
// tool) are not counted.
std::uint64_t embeddedWriteCount();

// Closes the idle handles beyond the few a quiet server uses, on both
// engines, and lets the others give back their page caches (after a storm
// of threads). Idle handles beyond those few also close once they have
// lain idle for a while, whenever a pool is used.
void releaseIdleHandles();

// The most engine handles this process keeps open to its databases, in
// use or idle, on both engines together; 0 for no bound. A page that needs
// one past the bound waits for one to come back (or fails after a while
// with a database error), unless its thread holds one already: a page that
// opens a second connection never waits for its own first.
void setConnectionBound(std::size_t most);
std::size_t connectionBound();
// The engine handles open now, in use or idle, on both engines.
std::size_t openHandles();
// Of them, those a connection holds now (not lying idle in a pool, nor
// handed back while its page waits): what the tests look at while a page
// waits on slow work.
int handlesTaken();
// Whether a host keeps statements prepared on a database server session of
// its own: LUMORA_KEEP_STATEMENTS, `1` (the default) or `0`; throws
// sys::SettingRefused for any other value.
bool keepStatementsSetting();
// How long an idle handle beyond the few lies idle before it closes.
void setIdleLinger(std::chrono::milliseconds linger);
// Closes the idle handles that have lain idle past the linger, beyond the
// few, on both engines: a server calls it now and then, so that a burst's
// handles close even when no page follows it.
void closeLingeringHandles();

// The clock behind oa_now() and the NOW column defaults (the server's local
// time). Tests pin it; an empty function restores the system clock.
void setDatabaseClock(std::function<Date()> now);
Date databaseNow();
// The same clock in coordinated universal time (the pinned time when
// pinned), behind oa_utcnow(); a server engine reads its own clock there.
Date databaseUniversalNow();
// Whether setDatabaseClock pinned the clock (a server engine then takes the
// time from here instead of its own clock).
bool databaseClockPinned();

}  // namespace lumora::db
