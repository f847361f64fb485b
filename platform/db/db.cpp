// The engine-neutral half of the database layer: the connection text, rows,
// recordsets with their cursor and updates, connections and transactions.
#include "platform/db/db.h"
#include "platform/db/idle_pool.h"
#include "platform/db/statement_count.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <mutex>

#include "platform/sys/clock.h"
#include "platform/sys/settings.h"

namespace lumora::db {
namespace {

thread_local long long tStatements = 0;
thread_local long long tWrites = 0;
thread_local long long tRoundTrips = 0;
thread_local long long tWriteTransactions = 0;
thread_local long long tCommittedWrites = 0;
thread_local int tOpenTransactions = 0;
thread_local int tWaitsHeldOnPurpose = 0;

std::atomic<WaitInTransaction> gWaitInTransaction{WaitInTransaction::Reported};
std::atomic<sys::EventLog*> gWaitLog{nullptr};
std::mutex gWaitsLoggedMutex;
std::vector<std::string> gWaitsLogged;

// Whether a statement's text only reads: it starts with SELECT (or an
// opening parenthesis before one).
bool onlyReads(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size() && (sql[i] == ' ' || sql[i] == '(' || sql[i] == '\t' || sql[i] == '\r' || sql[i] == '\n')) ++i;
  constexpr std::string_view kSelect = "select";
  if (sql.size() - i < kSelect.size()) return false;
  for (std::size_t k = 0; k < kSelect.size(); ++k)
    if ((sql[i + k] | 0x20) != kSelect[k]) return false;
  return true;
}

// A statement that may write outside a transaction is a write
// transaction of its own.
void countStatement(long long& statements, long long& writes, std::string_view sql, bool inTransaction) {
  ++statements;
  ++tStatements;
  if (onlyReads(sql)) return;
  ++writes;
  ++tWrites;
  if (!inTransaction) {
    ++tWriteTransactions;
    ++tCommittedWrites;
  }
}

// The engine handles each thread holds now, through every connection it
// uses; a connection another thread ends counts down on its own thread's.
using HeldCount = std::shared_ptr<std::atomic<int>>;
const HeldCount& heldOnThisThread() {
  thread_local const HeldCount held = std::make_shared<std::atomic<int>>(0);
  return held;
}
// The same over every thread.
std::atomic<int> gTaken{0};

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

int indexOf(const std::vector<std::string>& names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (sameName(names[i], name)) return static_cast<int>(i);
  return -1;
}

[[noreturn]] void noSuchField(std::string_view name) {
  throw DbError(kNoSuchField, "No field named '" + std::string(name) + "' in the recordset");
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// "ORDER BY ..." with no condition before it.
bool startsWithOrderBy(std::string_view s) {
  if (s.size() < 9 || !sameName(s.substr(0, 5), "ORDER") || !isBlank(s[5])) return false;
  std::size_t i = 5;
  while (i < s.size() && isBlank(s[i])) ++i;
  return i + 2 < s.size() && sameName(s.substr(i, 2), "BY") && isBlank(s[i + 2]);
}

std::mutex clockMutex;
std::shared_ptr<const std::function<Date()>> clockSource;
// Whether clockSource is set: asked before every statement a server engine
// runs, so it takes no lock.
std::atomic<bool> clockPinned{false};

}  // namespace

// ---------------------------------------------------------------- connection text

// Parse failures never quote the text: it holds the password.
ConnectionText ConnectionText::parse(std::string_view text) {
  ConnectionText t;
  bool seen[5] = {};
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t eq = text.find('=', i);
    const std::size_t semi = text.find(';', i);
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      if (!trimBlanks(text.substr(i, semi == std::string_view::npos ? semi : semi - i)).empty())
        throw DbError(kProviderError, "The connection text has a part without '='");
      if (semi == std::string_view::npos) break;
      i = semi + 1;
      continue;
    }
    const std::string key = toLowerAscii(trimBlanks(text.substr(i, eq - i)));
    std::size_t j = eq + 1;
    while (j < text.size() && text[j] == ' ') ++j;
    std::string value;
    if (j < text.size() && text[j] == '{') {
      // Braced: "}}" stands for one '}', anything else is kept as it is.
      ++j;
      for (;; ++j) {
        if (j >= text.size()) throw DbError(kProviderError, "The connection text has an unclosed '{'");
        if (text[j] == '}') {
          if (j + 1 < text.size() && text[j + 1] == '}') {
            value += '}';
            ++j;
            continue;
          }
          break;
        }
        value += text[j];
      }
      ++j;
      while (j < text.size() && text[j] == ' ') ++j;
      if (j < text.size() && text[j] != ';')
        throw DbError(kProviderError, "The connection text has text after a '}'");
    } else {
      const std::size_t end = text.find(';', j);
      value = std::string(trimBlanks(text.substr(j, end == std::string_view::npos ? end : end - j)));
      j = end == std::string_view::npos ? text.size() : end;
    }
    i = j < text.size() ? j + 1 : j;
    static constexpr std::string_view kKeys[] = {"driver", "server", "database", "uid", "pwd"};
    std::string* fields[] = {&t.driver, &t.server, &t.database, &t.uid, &t.pwd};
    for (int k = 0; k < 5; ++k) {
      if (key != kKeys[k] || seen[k]) continue;  // the first of a repeated key holds
      seen[k] = true;
      *fields[k] = k == 0 ? toLowerAscii(value) : value;
    }
  }
  return t;
}

namespace {
std::string braceIfNeeded(const std::string& v, bool always) {
  const bool needs = always || v.find_first_of(";{}=") != std::string::npos ||
                     (!v.empty() && (v.front() == ' ' || v.back() == ' '));
  if (!needs) return v;
  std::string out = "{";
  for (const char c : v) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}
}  // namespace

std::string ConnectionText::str() const {
  return "driver=" + braceIfNeeded(driver, true) + ";server=" + braceIfNeeded(server, false) +
         ";database=" + braceIfNeeded(database, false) + ";uid=" + braceIfNeeded(uid, false) +
         ";pwd=" + braceIfNeeded(pwd, false);
}

std::string sqlitePathFor(const ConnectionText& t) {
  if (t.database.empty() || t.database == "." || t.database == ".." ||
      t.database.find_first_of("/\\") != std::string::npos || t.database.find('\0') != std::string::npos)
    throw DbError(kProviderError, "The connection text names no usable database");
  const std::string folder = t.server.empty() ? std::string(".") : t.server;
  return folder + (folder.back() == '/' ? "" : "/") + t.database + ".db";
}

std::string userTableName(long long n) { return "OA_Lumora_" + std::to_string(n); }

std::string placeholders(std::size_t n) {
  std::string s;
  s.reserve(n * 3);
  for (std::size_t i = 0; i < n; ++i) s += i ? ", ?" : "?";
  return s;
}

void setDatabaseClock(std::function<Date()> now) {
  auto source = now ? std::make_shared<const std::function<Date()>>(std::move(now)) : nullptr;
  std::lock_guard lock(clockMutex);
  clockPinned.store(source != nullptr, std::memory_order_release);
  clockSource = std::move(source);
}

bool databaseClockPinned() { return clockPinned.load(std::memory_order_acquire); }

Date databaseUniversalNow() {
  if (databaseClockPinned()) return databaseNow();
  return sys::SystemClock().universalNow();
}

Date databaseNow() {
  std::shared_ptr<const std::function<Date()>> source;
  {
    std::lock_guard lock(clockMutex);
    source = clockSource;
  }
  if (source) return (*source)();
  return sys::SystemClock().now();
}

// ---------------------------------------------------------------- rows

Row::Row(std::shared_ptr<const std::vector<std::string>> names, std::vector<Value> values)
    : names_(std::move(names)), values_(std::move(values)) {}

const Value& Row::operator[](std::string_view name) const {
  const int i = names_ ? indexOf(*names_, name) : -1;
  if (i < 0) noSuchField(name);
  return values_[i];
}

const Value& Row::operator[](int index) const {
  if (index < 0 || index >= size())
    throw DbError(kNoSuchField, "No field number " + std::to_string(index) + " in the recordset");
  return values_[index];
}

bool Row::has(std::string_view name) const { return names_ && indexOf(*names_, name) >= 0; }

// ---------------------------------------------------------------- recordset

bool Recordset::eof() const { return pos_ >= static_cast<long long>(rows_.size()); }
bool Recordset::bof() const { return rows_.empty() || pos_ < 0; }

void Recordset::moveNext() {
  flushEdit();
  if (eof()) throw DbError(kNoCurrentRecord, "There is no current row: the end was reached");
  ++pos_;
}

void Recordset::moveFirst() {
  flushEdit();
  pos_ = 0;
}

void Recordset::move(long long n) {
  flushEdit();
  if (n == 0) return;
  if (rows_.empty()) throw DbError(kNoCurrentRecord, "There is no current row to move from");
  const long long count = static_cast<long long>(rows_.size());
  const long long to = pos_ + n;
  pos_ = to < 0 ? -1 : (to > count ? count : to);
}

long long Recordset::recordCount() const { return static_cast<long long>(rows_.size()); }
int Recordset::fieldCount() const { return names_ ? static_cast<int>(names_->size()) : 0; }

std::string Recordset::fieldName(int index) const {
  if (index < 0 || index >= fieldCount())
    throw DbError(kNoSuchField, "No field number " + std::to_string(index) + " in the recordset");
  return (*names_)[index];
}

bool Recordset::hasField(std::string_view name) const {
  return names_ && indexOf(*names_, name) >= 0;
}

void Recordset::requireCurrent() const {
  if (bof() || eof())
    throw DbError(kNoCurrentRecord, "There is no current row: the cursor is before the first or after the last");
}

void Recordset::requireUpdatable() const {
  if (conn_ == nullptr) throw DbError(kNotUpdatable, "The recordset was not opened for update");
}

const Row& Recordset::row() const {
  if (pending_) return *pending_;
  requireCurrent();
  return rows_[static_cast<std::size_t>(pos_)];
}

const Value& Recordset::operator[](std::string_view name) const { return row()[name]; }
const Value& Recordset::operator[](int index) const { return row()[index]; }

Bytes Recordset::getChunk(std::string_view name, std::size_t max) const {
  const Value& v = (*this)[name];
  switch (v.kind()) {
    case Value::Kind::Bytes:
      return v.rawBytes().substr(0, max);
    case Value::Kind::Text:
      return v.text().substr(0, max);
    case Value::Kind::Empty:
    case Value::Kind::Null:
      return {};
    default:
      return v.toText().substr(0, max);
  }
}

void Recordset::addNew() {
  requireUpdatable();
  flushEdit();
  pending_.emplace(names_, std::vector<Value>(static_cast<std::size_t>(fieldCount()), Value::null()));
  dirty_.assign(static_cast<std::size_t>(fieldCount()), false);
  pendingIsNew_ = true;
}

void Recordset::set(std::string_view name, Value v) {
  requireUpdatable();
  const int i = names_ ? indexOf(*names_, name) : -1;
  if (i < 0) noSuchField(name);
  if (!pending_) {
    requireCurrent();
    pending_ = rows_[static_cast<std::size_t>(pos_)];
    dirty_.assign(static_cast<std::size_t>(fieldCount()), false);
    pendingIsNew_ = false;
  }
  pending_->values_[i] = std::move(v);
  dirty_[i] = true;
}

void Recordset::flushEdit() {
  if (pending_) update();
}

Value Recordset::newKey() const { return newKey_; }

void Recordset::update() {
  requireUpdatable();
  if (!pending_) return;
  Row edit = std::move(*pending_);
  pending_.reset();
  ++conn_->statements_;
  ++conn_->writes_;
  ++tStatements;
  ++tWrites;
  if (conn_->txDepth_ == 0) {
    ++tWriteTransactions;
    ++tCommittedWrites;
  }
  Driver& d = conn_->engineHandle();
  const std::string table = d.quoteIdent(table_);
  std::vector<Value> params;
  std::string sql;
  if (pendingIsNew_) {
    std::string cols, marks;
    for (std::size_t i = 0; i < dirty_.size(); ++i) {
      if (!dirty_[i]) continue;
      cols += (cols.empty() ? "" : ", ") + d.quoteIdent((*names_)[i]);
      marks += marks.empty() ? "?" : ", ?";
      params.push_back(std::move(edit.values_[i]));
    }
    sql = cols.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                       : "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")";
    d.run(sql, params, nullptr, nullptr);
    newKey_ = d.lastInsertId(table_);
  } else {
    const auto at = static_cast<std::size_t>(pos_);
    std::string sets, checks;
    for (std::size_t i = 0; i < dirty_.size(); ++i) {
      if (!dirty_[i]) continue;
      sets += (sets.empty() ? "" : ", ") + d.quoteIdent((*names_)[i]) + " = ?";
      params.push_back(std::move(edit.values_[i]));
    }
    if (sets.empty()) return;
    params.push_back(locators_[at]);
    // Every column as it was read: a row changed or removed since then
    // matches nothing, and the later write is refused.
    for (std::size_t i = 0; i < names_->size(); ++i) {
      const Value& original = rows_[at].values_[i];
      checks += " AND " + d.sameValueSql(d.quoteIdent((*names_)[i]), original);
      params.push_back(original);
    }
    sql = "UPDATE " + table + " SET " + sets + " WHERE " + locatorSql_ + " = ?" + checks;
    const std::string returning = d.locatorReturningSql(table_);
    std::vector<std::vector<Value>> moved;
    if (d.run(sql + returning, params, nullptr, returning.empty() ? nullptr : &moved) == 0)
      throw DbError(kRowChanged,
                    "The row could not be updated: it was changed or deleted since it was read");
    if (!moved.empty() && !moved[0].empty()) locators_[at] = std::move(moved[0][0]);
  }
  // Read the row back: defaults, the new key and stored forms as the
  // database holds them.
  const Value locator = pendingIsNew_ ? newKey_ : locators_[static_cast<std::size_t>(pos_)];
  std::vector<std::string> names;
  std::vector<std::vector<Value>> rows;
  d.run("SELECT " + locatorSql_ + ", * FROM " + table + " WHERE " + locatorSql_ + " = ?",
        {locator}, &names, &rows);
  std::vector<Value> values;
  Value found = locator;
  if (!rows.empty()) {
    found = std::move(rows[0][0]);
    values.assign(std::make_move_iterator(rows[0].begin() + 1),
                  std::make_move_iterator(rows[0].end()));
  } else {
    values = std::move(edit.values_);
  }
  if (pendingIsNew_) {
    rows_.emplace_back(names_, std::move(values));
    locators_.push_back(std::move(found));
    pos_ = static_cast<long long>(rows_.size()) - 1;
  } else {
    rows_[static_cast<std::size_t>(pos_)].values_ = std::move(values);
  }
}

// ---------------------------------------------------------------- connection

Connection::Connection(std::unique_ptr<Driver> driver) : driver_(std::move(driver)), held_(heldOnThisThread()) {
  assert(driver_ && "a connection needs an engine");
  engine_ = driver_->name();
  ++*held_;
  ++gTaken;
}

Driver& Connection::engineHandle() {
  if (check_) {
    CheckHook check = std::move(check_);
    check_ = nullptr;
    try {
      check(driver_);
    } catch (const DbError&) {
      check_ = std::move(check);  // the next statement checks again
      throw;
    }
    assert(driver_ && "the check leaves an engine connection");
  }
  return *driver_;
}

bool Connection::handBack() {
  if (!driver_ || txDepth_ > 0 || !handBack_.give || !handBack_.take) return false;
  // What was written has committed; only the last insert's key stays with
  // the handle, and is not asked of another.
  if (writes_ != writesAtTake_) insertKeyGone_ = true;
  handBack_.give(std::move(driver_));
  --*held_;
  --gTaken;
  // The next statement takes a handle; a check still pending is moot, as
  // the handle taken is checked.
  check_ = [this](std::unique_ptr<Driver>& d) {
    d = handBack_.take();
    held_ = heldOnThisThread();
    ++*held_;
    ++gTaken;
    writesAtTake_ = writes_;
  };
  return true;
}

Connection::~Connection() {
  if (!driver_) return;
  --*held_;
  --gTaken;
  if (txDepth_ > 0) {
    try {
      driver_->rollback();
    } catch (const DbError&) {
      driver_.reset();  // its state is unknown: not for the pool
    }
  }
  if (release_ && driver_) release_(std::move(driver_));
}

Recordset Connection::query(std::string_view sql, const std::vector<Value>& params) {
  std::vector<std::string> names;
  std::vector<std::vector<Value>> rows;
  countStatement(statements_, writes_, sql, txDepth_ > 0);
  engineHandle().run(sql, params, &names, &rows);
  Recordset rs;
  rs.names_ = std::make_shared<const std::vector<std::string>>(std::move(names));
  rs.rows_.reserve(rows.size());
  for (auto& r : rows) rs.rows_.emplace_back(rs.names_, std::move(r));
  return rs;
}

void Connection::eachRow(std::string_view sql, const std::vector<Value>& params, const Driver::EachRow& each) {
  countStatement(statements_, writes_, sql, txDepth_ > 0);
  engineHandle().eachRow(sql, params, each);
}

Value Connection::scalar(std::string_view sql, const std::vector<Value>& params) {
  std::vector<std::vector<Value>> rows;
  countStatement(statements_, writes_, sql, txDepth_ > 0);
  engineHandle().run(sql, params, nullptr, &rows);
  if (rows.empty() || rows[0].empty()) return Value();
  return std::move(rows[0][0]);
}

long long Connection::execute(std::string_view sql, const std::vector<Value>& params) {
  countStatement(statements_, writes_, sql, txDepth_ > 0);
  return engineHandle().run(sql, params, nullptr, nullptr);
}

Recordset Connection::openForUpdate(std::string_view table, std::string_view where,
                                    const std::vector<Value>& params) {
  Driver& d = engineHandle();
  const std::string locator = d.rowLocatorSql(table);
  std::string sql = "SELECT " + locator + ", * FROM " + d.quoteIdent(table);
  where = trimBlanks(where);
  if (!where.empty()) {
    sql += startsWithOrderBy(where) ? " " : " WHERE ";
    sql += where;
  }
  std::vector<std::string> names;
  std::vector<std::vector<Value>> rows;
  ++statements_;
  ++tStatements;
  d.run(sql, params, &names, &rows);
  Recordset rs;
  names.erase(names.begin());
  rs.names_ = std::make_shared<const std::vector<std::string>>(std::move(names));
  rs.rows_.reserve(rows.size());
  rs.locators_.reserve(rows.size());
  for (auto& r : rows) {
    rs.locators_.push_back(std::move(r[0]));
    r.erase(r.begin());
    rs.rows_.emplace_back(rs.names_, std::move(r));
  }
  rs.conn_ = this;
  rs.table_ = std::string(table);
  rs.locatorSql_ = locator;
  return rs;
}

Value Connection::lastInsertId(std::string_view table) {
  Driver& d = engineHandle();  // takes a handle back first, if it went
  if (insertKeyGone_ && writes_ == writesAtTake_)
    throw DbError(kProviderError, "The key of the last insert went with the database handle given back");
  return d.lastInsertId(table);
}

Transaction Connection::begin() { return Transaction(*this); }

void Connection::holdUntilCommit(std::string_view scope, std::string_view text) {
  assert(txDepth_ > 0 && "a lock held until commit needs an open transaction");
  std::string_view kept = text;
  while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
  // FNV-1a over the scope and the text in one letter case: equal texts by
  // the database's comparison give one key; a rare clash only waits longer.
  std::uint64_t h = 1469598103934665603ULL;
  for (const char c : std::string(scope) + '\0' + toLowerAscii(kept))
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  engineHandle().lockUntilCommit(static_cast<long long>(h));
}

void Connection::refreshStatistics(std::string_view table) {
  ++statements_;
  engineHandle().refreshStatistics(table);
}

void Connection::releaseMemory() {
  engineHandle().releaseMemory();
#if defined(__GLIBC__)
  ::malloc_trim(0);  // the pages back to the system
#endif
}

void Connection::holdAllUntilCommit(std::string_view scope, const std::vector<std::string>& texts) {
  std::vector<std::string> kept;
  for (const std::string& text : texts) {
    std::string_view t = text;
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    kept.push_back(toLowerAscii(t));
  }
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  for (const std::string& text : kept) holdUntilCommit(scope, text);
}

std::string Connection::holdsTextSql(std::string_view text, std::string_view part) const {
  const std::string t(text), p(part);
  if (engine_ == "postgresql") return "strpos(lower(CAST(" + t + " AS TEXT)), lower(CAST(" + p + " AS TEXT))) > 0";
  return "instr(lower(" + t + "), lower(" + p + ")) > 0";
}

std::string Connection::textInSql(std::string_view column, std::size_t n) const {
  if (n == 0) return "1 = 0";
  const std::string c(column);
  if (engine_ != "postgresql") return c + " IN (" + placeholders(n) + ")";
  // The form of the driver's index of a text column.
  std::string items;
  for (std::size_t i = 0; i < n; ++i) items += i ? ", rtrim(lower(CAST(? AS TEXT)))" : "rtrim(lower(CAST(? AS TEXT)))";
  return "rtrim(lower(CAST(" + c + " AS TEXT))) = ANY (ARRAY[" + items + "])";
}

void Driver::eachRow(std::string_view sql, const std::vector<Value>& params, const EachRow& each) {
  std::vector<std::vector<Value>> rows;
  run(sql, params, nullptr, &rows);
  for (const auto& row : rows) each(row);
}

void Driver::createTable(std::string_view table, const std::vector<ColumnDef>& columns) {
  std::string sql = "CREATE TABLE " + quoteIdent(table) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columnSql(columns[i]);
  run(sql + ")", {}, nullptr, nullptr);
}

void Connection::createTable(std::string_view table, const std::vector<ColumnDef>& columns) {
  ++writes_;
  ++tWrites;
  if (txDepth_ == 0) {
    ++tWriteTransactions;
    ++tCommittedWrites;
  }
  engineHandle().createTable(table, columns);
}

void Connection::addColumn(std::string_view table, const ColumnDef& column) {
  ++writes_;
  ++tWrites;
  if (txDepth_ == 0) {
    ++tWriteTransactions;
    ++tCommittedWrites;
  }
  engineHandle().addColumn(table, column);
}

void Connection::alterColumnType(std::string_view table, const ColumnDef& column) {
  ++writes_;
  ++tWrites;
  if (txDepth_ == 0) {
    ++tWriteTransactions;
    ++tCommittedWrites;
  }
  engineHandle().alterColumnType(table, column);
}

void Connection::dropColumn(std::string_view table, std::string_view column) {
  Driver& d = engineHandle();
  execute("ALTER TABLE " + d.quoteIdent(table) + " DROP COLUMN " + d.quoteIdent(column));
}

void Connection::renameColumn(std::string_view table, std::string_view from,
                              std::string_view to) {
  ++writes_;
  ++tWrites;
  if (txDepth_ == 0) {
    ++tWriteTransactions;
    ++tCommittedWrites;
  }
  engineHandle().renameColumn(table, from, to);
}

Recordset Connection::queryReadOnly(std::string_view sql) {
  if (txDepth_ > 0)
    throw ReadOnlyRefused(kProviderError, "A stored statement is not run inside a transaction");
  std::vector<std::string> names;
  std::vector<std::vector<Value>> rows;
  ++statements_;
  ++tStatements;
  engineHandle().queryReadOnly(sql, &names, &rows);
  Recordset rs;
  rs.names_ = std::make_shared<const std::vector<std::string>>(std::move(names));
  rs.rows_.reserve(rows.size());
  for (auto& r : rows) rs.rows_.emplace_back(rs.names_, std::move(r));
  return rs;
}

void Connection::dropTable(std::string_view table) {
  execute("DROP TABLE " + engineHandle().quoteIdent(table));
}

bool Connection::tableExists(std::string_view table) { return !columnsOf(table).empty(); }

std::vector<std::string> Connection::columnsOf(std::string_view table) {
  return engineHandle().columnsOf(table);
}

// ---------------------------------------------------------------- transaction

Transaction::Transaction(Connection& c) : c_(&c) {
  if (c.txDepth_ == 0) {
    ++tWriteTransactions;
    c.engineHandle().begin();
    c.txAborted_ = false;
    c.writesAtBegin_ = c.writes_;
    ++tOpenTransactions;
  }
  ++c.txDepth_;
}

Transaction::Transaction(Transaction&& o) noexcept : c_(o.c_), done_(o.done_) { o.done_ = true; }

Transaction::~Transaction() {
  if (done_) return;
  try {
    rollback();
  } catch (const DbError&) {
    // The engine ends a transaction it cannot roll back; nothing more to do
    // in a destructor.
  }
}

void Transaction::commit() {
  assert(!done_ && "a transaction ends once");
  if (done_) return;
  done_ = true;
  Connection& c = *c_;
  const bool outermost = --c.txDepth_ == 0;
  if (outermost) --tOpenTransactions;
  if (c.txAborted_) {
    if (outermost) {
      c.txAborted_ = false;
      c.driver_->rollback();
    }
    throw DbError(kProviderError, "The transaction was rolled back; nothing was committed");
  }
  if (!outermost) return;
  try {
    c.driver_->commit();
  } catch (const DbError&) {
    c.driver_->rollback();
    throw;
  }
  tCommittedWrites += c.writes_ - c.writesAtBegin_;
}

void Transaction::rollback() {
  if (done_) return;
  done_ = true;
  Connection& c = *c_;
  if (--c.txDepth_ == 0) {
    --tOpenTransactions;
    c.txAborted_ = false;
    c.driver_->rollback();
  } else if (!c.txAborted_) {
    // An inner rollback loses the whole transaction. A fresh one holds what
    // the outer levels still run, so that their commit can refuse it all.
    c.txAborted_ = true;
    c.driver_->rollback();
    c.driver_->begin();
  }
}

long long statementsOnThisThread() { return tStatements; }

long long writesOnThisThread() { return tWrites; }

long long roundTripsOnThisThread() { return tRoundTrips; }

long long writeTransactionsOnThisThread() { return tWriteTransactions; }

long long committedWritesOnThisThread() { return tCommittedWrites; }
int openTransactionsOnThisThread() { return tOpenTransactions; }

void setWaitInTransaction(WaitInTransaction how, sys::EventLog* log) {
  gWaitInTransaction = how;
  gWaitLog = log;
  std::lock_guard lock(gWaitsLoggedMutex);
  gWaitsLogged.clear();
}

void waitOutsideTheDatabase(std::string_view what) {
  if (tOpenTransactions == 0 || tWaitsHeldOnPurpose > 0) return;
  const std::string text = std::string(what) + " waited while its thread held a database transaction open";
  if (gWaitInTransaction == WaitInTransaction::Refused) throw WaitInTransactionRefused(text);
  sys::EventLog* log = gWaitLog;
  if (!log) return;
  {
    std::lock_guard lock(gWaitsLoggedMutex);
    if (std::find(gWaitsLogged.begin(), gWaitsLogged.end(), what) != gWaitsLogged.end()) return;
    gWaitsLogged.emplace_back(what);
  }
  log->error(text + "; every other writer waited as long");
}

WaitsHeldOnPurpose::WaitsHeldOnPurpose() { ++tWaitsHeldOnPurpose; }
WaitsHeldOnPurpose::~WaitsHeldOnPurpose() { --tWaitsHeldOnPurpose; }

int handlesHeldOnThisThread() { return heldOnThisThread()->load(); }

// ---------------------------------------------------------------- bound

namespace {
std::atomic<std::chrono::steady_clock::rep> gIdleLinger{
    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(10)).count()};
}  // namespace

std::chrono::steady_clock::duration idleLinger() { return std::chrono::steady_clock::duration(gIdleLinger.load()); }

void setIdleLinger(std::chrono::milliseconds linger) {
  gIdleLinger = std::chrono::duration_cast<std::chrono::steady_clock::duration>(linger).count();
}

HandleBudget& HandleBudget::process() {
  // Never destroyed: handles kept idle at exit still give their seats back.
  static auto* budget = new HandleBudget();
  return *budget;
}

void HandleBudget::setMost(std::size_t most) {
  {
    std::lock_guard lock(m_);
    most_ = most;
    ++changes_;
  }
  moved_.notify_all();
}

std::size_t HandleBudget::most() {
  std::lock_guard lock(m_);
  return most_;
}

std::size_t HandleBudget::open() {
  std::lock_guard lock(m_);
  return open_;
}

bool HandleBudget::full() {
  std::lock_guard lock(m_);
  return most_ != 0 && open_ >= most_;
}

bool HandleBudget::over() {
  std::lock_guard lock(m_);
  return most_ != 0 && open_ > most_;
}

std::optional<HandleBudget::Seat> HandleBudget::trySeat() {
  const bool holds = handlesHeldOnThisThread() > 0;
  std::lock_guard lock(m_);
  if (most_ != 0 && open_ >= most_ && !holds) return std::nullopt;
  ++open_;
  return Seat(this);
}

std::uint64_t HandleBudget::changes() {
  std::lock_guard lock(m_);
  return changes_;
}

void HandleBudget::changed() {
  {
    std::lock_guard lock(m_);
    ++changes_;
  }
  moved_.notify_all();
}

bool HandleBudget::waitPast(std::uint64_t seen, std::chrono::steady_clock::time_point until) {
  std::unique_lock lock(m_);
  return moved_.wait_until(lock, until, [&] { return changes_ != seen; });
}

void HandleBudget::free() {
  {
    std::lock_guard lock(m_);
    --open_;
    ++changes_;
  }
  moved_.notify_all();
}

void setConnectionBound(std::size_t most) { HandleBudget::process().setMost(most); }

std::size_t connectionBound() { return HandleBudget::process().most(); }

std::size_t openHandles() { return HandleBudget::process().open(); }

int handlesTaken() { return gTaken.load(); }

bool keepStatementsSetting() { return sys::switchSetting("LUMORA_KEEP_STATEMENTS", true); }

namespace {
thread_local std::function<void()> tBeforeRoundTrip;
}  // namespace

void countRoundTrip() {
  ++tRoundTrips;
  if (tBeforeRoundTrip) tBeforeRoundTrip();
}

void beforeEachRoundTrip(std::function<void()> before) { tBeforeRoundTrip = std::move(before); }

}  // namespace lumora::db
