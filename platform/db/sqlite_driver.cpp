// The SQLite driver: statements prepared once per handle, values bound by
// kind, the "OA" collation and LIKE with the old database's text semantics,
// the oa_* functions the portable SQL relies on, and the pool of idle handles.
#include "platform/db/sqlite_driver.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include <sqlite3.h>

#include "platform/db/idle_pool.h"

namespace lumora::db {
namespace {

// ---------------------------------------------------------------- dates

long long daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe);
}

int daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// Reads digits into n; false when there are none or too many.
bool readNumber(std::string_view s, std::size_t& i, int maxDigits, int& n) {
  const std::size_t start = i;
  n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < static_cast<std::size_t>(maxDigits))
    n = n * 10 + (s[i++] - '0');
  return i > start;
}

// "yyyy-M-d[ H:m[:s[.fff]]]" with '-' or '/', 'T' allowed before the time:
// the forms dates are stored in, by this layer and by older pages.
std::optional<Date> parseDateText(std::string_view s) {
  Date d;
  std::size_t i = 0;
  if (!readNumber(s, i, 4, d.year) || i != 4 || i >= s.size()) return std::nullopt;
  const char sep = s[i];
  if (sep != '-' && sep != '/') return std::nullopt;
  ++i;
  if (!readNumber(s, i, 2, d.month) || i >= s.size() || s[i] != sep) return std::nullopt;
  ++i;
  if (!readNumber(s, i, 2, d.day)) return std::nullopt;
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month))
    return std::nullopt;
  if (i == s.size()) return d;
  if (s[i] != ' ' && s[i] != 'T') return std::nullopt;
  ++i;
  if (!readNumber(s, i, 2, d.hour) || i >= s.size() || s[i] != ':') return std::nullopt;
  ++i;
  if (!readNumber(s, i, 2, d.minute)) return std::nullopt;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!readNumber(s, i, 2, d.second)) return std::nullopt;
    if (i < s.size() && s[i] == '.') {
      ++i;
      int ignored = 0;
      if (!readNumber(s, i, 9, ignored)) return std::nullopt;
    }
  }
  if (i != s.size() || d.hour > 23 || d.minute > 59 || d.second > 59) return std::nullopt;
  return d;
}

// "yyyy-MM-dd HH:mm:ss" into buf (20 bytes with the terminator).
int formatIso(const Date& d, char* buf) {
  return std::snprintf(buf, 20, "%04d-%02d-%02d %02d:%02d:%02d", d.year % 10000, d.month,
                       d.day, d.hour, d.minute, d.second);
}

bool isDateDecl(const char* decl) {
  if (decl == nullptr) return false;
  for (const char* p = decl; *p != '\0'; ++p)
    if (sqlite3_strnicmp(p, "DATETIME", 8) == 0) return true;
  return false;
}

// ---------------------------------------------------------------- text

unsigned char foldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
char32_t foldAscii32(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// ASCII case-blind and blind to trailing blanks, as the old database's
// default collation compared text; other bytes compare as UTF-8 (code
// point order).
int collateOa(void*, int n1, const void* a, int n2, const void* b) {
  const auto* p = static_cast<const unsigned char*>(a);
  const auto* q = static_cast<const unsigned char*>(b);
  while (n1 > 0 && p[n1 - 1] == ' ') --n1;
  while (n2 > 0 && q[n2 - 1] == ' ') --n2;
  const int n = std::min(n1, n2);
  for (int i = 0; i < n; ++i) {
    const unsigned char x = foldAscii(p[i]), y = foldAscii(q[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return n1 < n2 ? -1 : (n1 > n2 ? 1 : 0);
}

// Decodes UTF-8; a stray byte stands for itself (U+DC00 + byte) so that
// broken text still matches deterministically.
void decodeUtf8(std::string_view s, std::u32string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xDC00 + c);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
}

// A LIKE pattern of the old database: % any run, _ one character, [abc],
// [a-c] and [^a] sets; letters compare ASCII case-blind.
struct LikeToken {
  enum Kind : unsigned char { Any, One, Lit, Set } kind;
  bool negated = false;
  char32_t ch = 0;
  std::uint32_t first = 0, last = 0;  // range slice of the set
};

struct LikePattern {
  std::string source;
  int escape = -1;
  bool valid = true;  // an unclosed '[' or a dangling escape matches nothing
  std::vector<LikeToken> tokens;
  std::vector<std::pair<char32_t, char32_t>> ranges;
};

void compileLike(LikePattern& p) {
  std::u32string cps;
  decodeUtf8(p.source, cps);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const char32_t c = cps[i];
    if (p.escape >= 0 && c == static_cast<char32_t>(p.escape)) {
      if (++i == cps.size()) {
        p.valid = false;
        return;
      }
      p.tokens.push_back({LikeToken::Lit, false, foldAscii32(cps[i])});
    } else if (c == '%') {
      if (p.tokens.empty() || p.tokens.back().kind != LikeToken::Any)
        p.tokens.push_back({LikeToken::Any});
    } else if (c == '_') {
      p.tokens.push_back({LikeToken::One});
    } else if (c == '[') {
      LikeToken t{LikeToken::Set};
      std::size_t j = i + 1;
      if (j < cps.size() && cps[j] == '^') {
        t.negated = true;
        ++j;
      }
      t.first = static_cast<std::uint32_t>(p.ranges.size());
      for (; j < cps.size() && cps[j] != ']'; ++j) {
        char32_t lo = foldAscii32(cps[j]), hi = lo;
        if (j + 2 < cps.size() && cps[j + 1] == '-' && cps[j + 2] != ']') {
          hi = foldAscii32(cps[j + 2]);
          j += 2;
        }
        p.ranges.emplace_back(lo, hi);
      }
      if (j == cps.size()) {
        p.valid = false;
        return;
      }
      t.last = static_cast<std::uint32_t>(p.ranges.size());
      p.tokens.push_back(t);
      i = j;
    } else {
      p.tokens.push_back({LikeToken::Lit, false, foldAscii32(c)});
    }
  }
}

bool matchesOne(const LikePattern& p, const LikeToken& t, char32_t c) {
  switch (t.kind) {
    case LikeToken::One:
      return true;
    case LikeToken::Lit:
      return foldAscii32(c) == t.ch;
    case LikeToken::Set: {
      const char32_t f = foldAscii32(c);
      bool in = false;
      for (std::uint32_t k = t.first; k < t.last && !in; ++k)
        in = f >= p.ranges[k].first && f <= p.ranges[k].second;
      return in != t.negated;
    }
    case LikeToken::Any:
      break;
  }
  return false;
}

bool onlyBlanks(const std::u32string& s, std::size_t from) {
  for (std::size_t i = from; i < s.size(); ++i)
    if (s[i] != ' ') return false;
  return true;
}

// Trailing blanks of the value are ignored (not those of the pattern).
bool likeMatch(const LikePattern& p, const std::u32string& s) {
  if (!p.valid) return false;
  const auto& tk = p.tokens;
  std::size_t ti = 0, pi = 0, starP = std::string::npos, starT = 0;
  while (ti < s.size()) {
    if (pi < tk.size() && tk[pi].kind == LikeToken::Any) {
      starP = pi++;
      starT = ti;
    } else if (pi < tk.size() && matchesOne(p, tk[pi], s[ti])) {
      ++pi;
      ++ti;
    } else if (pi == tk.size() && onlyBlanks(s, ti)) {
      return true;
    } else if (starP != std::string::npos) {
      pi = starP + 1;
      ti = ++starT;
    } else {
      return false;
    }
  }
  while (pi < tk.size() && tk[pi].kind == LikeToken::Any) ++pi;
  return pi == tk.size();
}

std::string_view valueText(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return {p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v))};
}

// like(pattern, value [, escape]): SQLite passes the pattern first.
void sqlLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  int escape = -1;
  if (argc == 3) {
    std::u32string esc;
    decodeUtf8(valueText(argv[2]), esc);
    if (esc.size() != 1)
      return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
    escape = static_cast<int>(esc[0]);
  }
  const std::string_view pattern = valueText(argv[0]);
  auto* p = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
  if (p == nullptr || p->escape != escape || p->source != pattern) {
    p = new LikePattern;
    p->source = pattern;
    p->escape = escape;
    compileLike(*p);
    sqlite3_set_auxdata(ctx, 0, p, [](void* q) { delete static_cast<LikePattern*>(q); });
    p = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    if (p == nullptr) {  // not kept (pattern not constant): compile for this row only
      LikePattern once;
      once.source = pattern;
      once.escape = escape;
      compileLike(once);
      thread_local std::u32string text;
      decodeUtf8(valueText(argv[1]), text);
      return sqlite3_result_int(ctx, likeMatch(once, text) ? 1 : 0);
    }
  }
  thread_local std::u32string text;
  decodeUtf8(valueText(argv[1]), text);
  sqlite3_result_int(ctx, likeMatch(*p, text) ? 1 : 0);
}

void resultDate(sqlite3_context* ctx, const Date& d) {
  char buf[24];
  const int n = formatIso(d, buf);
  sqlite3_result_text(ctx, buf, n, SQLITE_TRANSIENT);
}

void sqlNow(sqlite3_context* ctx, int, sqlite3_value**) { resultDate(ctx, databaseNow()); }
void sqlUtcNow(sqlite3_context* ctx, int, sqlite3_value**) { resultDate(ctx, databaseUniversalNow()); }

std::optional<Date> argDate(sqlite3_value* v) {
  if (sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
  return parseDateText(valueText(v));
}

// oa_style20(x): x as "yyyy-MM-dd HH:mm:ss"; NULL for NULL or a non-date.
void sqlStyle20(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto d = argDate(argv[0]);
  if (!d) return sqlite3_result_null(ctx);
  resultDate(ctx, *d);
}

// oa_datediff(interval, a, b): the boundaries crossed from a to b, counted
// as the old database and the page language count them.
void sqlDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const std::string iv = toLowerAscii(valueText(argv[0]));
  const auto a = argDate(argv[1]);
  const auto b = argDate(argv[2]);
  if (!a || !b) return sqlite3_result_null(ctx);
  const long long days = daysFromCivil(b->year, b->month, b->day) -
                         daysFromCivil(a->year, a->month, a->day);
  long long r = 0;
  if (iv == "d" || iv == "dd" || iv == "day") {
    r = days;
  } else if (iv == "h" || iv == "hh" || iv == "hour") {
    r = days * 24 + (b->hour - a->hour);
  } else if (iv == "n" || iv == "mi" || iv == "minute") {
    r = (days * 24 + (b->hour - a->hour)) * 60 + (b->minute - a->minute);
  } else if (iv == "s" || iv == "ss" || iv == "second") {
    r = ((days * 24 + (b->hour - a->hour)) * 60 + (b->minute - a->minute)) * 60 +
        (b->second - a->second);
  } else if (iv == "m" || iv == "mm" || iv == "month") {
    r = (b->year * 12LL + b->month) - (a->year * 12LL + a->month);
  } else if (iv == "yyyy" || iv == "yy" || iv == "year") {
    r = b->year - a->year;
  } else {
    return sqlite3_result_error(ctx, "oa_datediff: unknown interval", -1);
  }
  sqlite3_result_int64(ctx, r);
}

void registerFunctions(sqlite3* db) {
  constexpr int kPure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  sqlite3_create_collation(db, "OA", SQLITE_UTF8, nullptr, collateOa);
  sqlite3_create_function(db, "like", 2, kPure, nullptr, sqlLike, nullptr, nullptr);
  sqlite3_create_function(db, "like", 3, kPure, nullptr, sqlLike, nullptr, nullptr);
  sqlite3_create_function(db, "oa_now", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, sqlNow,
                          nullptr, nullptr);
  sqlite3_create_function(db, "oa_utcnow", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, sqlUtcNow,
                          nullptr, nullptr);
  sqlite3_create_function(db, "oa_style20", 1, kPure, nullptr, sqlStyle20, nullptr, nullptr);
  sqlite3_create_function(db, "oa_datediff", 3, kPure, nullptr, sqlDateDiff, nullptr, nullptr);
}

// ---------------------------------------------------------------- schema text

bool isNumberLiteral(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  const std::size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == digits) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  }
  return i == s.size();
}

bool isTextLiteral(std::string_view s) {
  if (s.size() < 2 || s.front() != '\'' || s.back() != '\'') return false;
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] != '\'') continue;
    if (i + 2 < s.size() && s[i + 1] == '\'')
      ++i;
    else
      return false;
  }
  return true;
}

std::string defaultSqlFor(const std::string& neutral) {
  if (iequals(neutral, "NOW")) return "(oa_now())";
  if (isNumberLiteral(neutral) || isTextLiteral(neutral)) return neutral;
  throw DbError(kProviderError, "A column default must be a number, a quoted text or NOW");
}

std::string quote(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out += '"';
  for (const char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// ---------------------------------------------------------------- driver

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class SqliteDriver;

std::atomic<std::size_t> gHandles{0};  // open embedded handles, in use or idle

// How long a write waits for the lock before it fails as SQLite's own
// "database is locked".
constexpr int kBusyMillis = 10000;

// The microseconds this thread has waited at the gates.
thread_local long long tGateWaitMicros = 0;

// The write lock of one database file, taken by this process's writers in
// the order they ask for it. SQLite's own busy handler sleeps in growing
// steps (1, 2, 5, 10 ... 100 ms) however soon the lock is free, and a
// newcomer may take it before those who slept: under many writers most of
// a wait was sleep, held on a page thread, and the unlucky waited longest.
// Here the next in line is woken as the holder commits. SQLite still
// judges the lock itself, which another process may hold.
class WriteGate {
 public:
  // Whether the gate was taken within `most`.
  bool take(std::chrono::milliseconds most) {
    std::unique_lock lock(m_);
    if (!held_ && line_.empty()) {
      held_ = true;
      return true;
    }
    // Each waits on a signal of its own, so that a commit wakes the next
    // in line alone; the gate passes to it held.
    Waiter me;
    line_.push_back(&me);
    const auto asked = std::chrono::steady_clock::now();
    const bool granted = me.turn.wait_for(lock, most, [&] { return me.granted; });
    tGateWaitMicros +=
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - asked).count();
    if (!granted) line_.erase(std::find(line_.begin(), line_.end(), &me));
    return granted;
  }
  void release() {
    std::lock_guard lock(m_);
    assert(held_ && "a gate released is held");
    if (line_.empty()) {
      held_ = false;
      return;
    }
    Waiter* next = line_.front();
    line_.pop_front();
    next->granted = true;
    next->turn.notify_one();
  }
  std::size_t waiting() {
    std::lock_guard lock(m_);
    return line_.size();
  }

 private:
  struct Waiter {
    std::condition_variable turn;
    bool granted = false;
  };
  std::mutex m_;
  std::deque<Waiter*> line_;  // oldest first
  bool held_ = false;
};

// The gate of a database file, shared by the process's handles of it; none
// for a database in memory, which no other handle writes.
std::shared_ptr<WriteGate> gateOf(const std::string& path) {
  if (path.empty() || path == ":memory:" || path.rfind("file::memory:", 0) == 0) return nullptr;
  static std::mutex m;
  static std::unordered_map<std::string, std::weak_ptr<WriteGate>> gates;
  std::lock_guard lock(m);
  std::shared_ptr<WriteGate> gate = gates[path].lock();
  if (!gate) {
    if (gates.size() > 64) std::erase_if(gates, [](const auto& g) { return g.second.expired(); });
    gate = std::make_shared<WriteGate>();
    gates[path] = gate;
  }
  return gate;
}

bool startsWith(std::string_view sql, std::string_view word) {
  const auto at = sql.find_first_not_of(" \t\r\n");
  return at != std::string_view::npos && iequals(sql.substr(at, word.size()), word);
}

// Whether the statement waits for the write lock: one that may write
// (save the handle's own settings and attachments), or one that opens a
// transaction (BEGIN, SAVEPOINT), which SQLite counts as reading until its
// first write.
bool takesWriteLock(sqlite3_stmt* st, std::string_view sql) {
  if (startsWith(sql, "begin") || startsWith(sql, "savepoint")) return true;
  if (sqlite3_stmt_readonly(st)) return false;
  return !startsWith(sql, "pragma") && !startsWith(sql, "attach") && !startsWith(sql, "detach");
}

// Resets a statement after its run, error or not, so the handle holds no
// open read and no stale bindings.
struct StatementRun {
  sqlite3_stmt* st;
  ~StatementRun() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

class SqliteDriver final : public Driver {
 public:
  SqliteDriver(sqlite3* db, std::string path, HandleBudget::Seat seat)
      : db_(db), path_(std::move(path)), seat_(std::move(seat)), gate_(gateOf(path_)) {
    gHandles.fetch_add(1, std::memory_order_relaxed);
  }
  ~SqliteDriver() override {
    if (holdsGate_) gate_->release();
    for (auto& [sql, st] : cache_) sqlite3_finalize(st);
    sqlite3_close_v2(db_);
    gHandles.fetch_sub(1, std::memory_order_relaxed);
  }

  std::string name() const override { return "sqlite"; }
  // Its prepared statements and the pages of its cache that no statement
  // holds.
  void releaseMemory() override {
    for (auto& [sql, st] : cache_) sqlite3_finalize(st);
    cache_.clear();
    releasePages();
  }
  long long run(std::string_view sql, const std::vector<Value>& params,
                std::vector<std::string>* names,
                std::vector<std::vector<Value>>* rows) override;
  void eachRow(std::string_view sql, const std::vector<Value>& params, const EachRow& each) override;
  Value lastInsertId(std::string_view) override {
    return Value(static_cast<long long>(sqlite3_last_insert_rowid(db_)));
  }
  void begin() override { exec("BEGIN IMMEDIATE"); }
  void commit() override { exec("COMMIT"); }
  void rollback() override {
    // A failed statement may already have ended the transaction.
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    releaseGateIfDone();
  }
  std::string quoteIdent(std::string_view name) const override { return quote(name); }
  std::string columnSql(const ColumnDef& c) const override;
  std::vector<std::string> columnsOf(std::string_view table) override;
  std::string keyColumnOf(std::string_view table) override;
  void addColumn(std::string_view table, const ColumnDef& c) override;
  void alterColumnType(std::string_view table, const ColumnDef& c) override;
  void renameColumn(std::string_view table, std::string_view from, std::string_view to) override;
  void queryReadOnly(std::string_view sql, std::vector<std::string>* names,
                     std::vector<std::vector<Value>>* rows) override;
  std::string rowLocatorSql(std::string_view) override { return "rowid"; }
  std::string sameValueSql(std::string_view col, const Value& original) const override {
    const std::string c(col);
    if (original.kind() == Value::Kind::Date) return "oa_style20(" + c + ") IS ?";
    if (original.kind() == Value::Kind::Text) return c + " IS ? COLLATE BINARY";
    return c + " IS ?";
  }

  const std::string& path() const { return path_; }
  // Gives back the pages of its cache that no statement holds.
  void releasePages() { sqlite3_db_release_memory(db_); }
  std::pair<dev_t, ino_t> fileId = {0, 0};
  // Readies the handle for the next page: no transaction left open.
  bool resetForPool();

 private:
  struct TableColumn {
    ColumnDef def;
    bool existed = true;
  };
  sqlite3_stmt* prepare(std::string_view sql);
  // Reads the schema again when another connection changed it; false when
  // the read fails.
  bool refreshSchema() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master LIMIT 1", -1, &st, nullptr) != SQLITE_OK) return false;
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
  }
  void bind(sqlite3_stmt* st, const std::vector<Value>& params);
  [[noreturn]] void fail() const { throw DbError(kProviderError, sqlite3_errmsg(db_)); }
  void exec(std::string_view sql) { run(sql, {}, nullptr, nullptr); }
  // Counts a committed write once the handle is out of its transaction.
  void noteWrite(bool readOnly);
  // Before a statement that starts a write (or a transaction) outside
  // one: the file's gate, taken in turn; the lock's failure past the wait.
  void takeGateFor(sqlite3_stmt* st, std::string_view sql);
  // Gives the gate back once the handle is out of its transaction.
  void releaseGateIfDone() {
    if (!holdsGate_ || !sqlite3_get_autocommit(db_)) return;
    holdsGate_ = false;
    gate_->release();
  }
  struct GateRelease {
    SqliteDriver& d;
    ~GateRelease() { d.releaseGateIfDone(); }
  };
  bool wrote_ = false;
  std::vector<ColumnDef> columnDefsOf(std::string_view table);
  void rebuild(std::string_view table, const std::vector<ColumnDef>& columns);

  sqlite3* db_;
  std::string path_;
  HandleBudget::Seat seat_;  // closed last, after the handle
  std::unordered_map<std::string, sqlite3_stmt*, NameHash, std::equal_to<>> cache_;
  std::shared_ptr<WriteGate> gate_;  // null for a database in memory
  bool holdsGate_ = false;
};

void SqliteDriver::takeGateFor(sqlite3_stmt* st, std::string_view sql) {
  if (!gate_ || holdsGate_ || !sqlite3_get_autocommit(db_) || !takesWriteLock(st, sql)) return;
  if (!gate_->take(std::chrono::milliseconds(kBusyMillis))) throw DbError(kProviderError, "database is locked");
  holdsGate_ = true;
}

std::atomic<std::uint64_t> gWrites{0};

// Pages use a fixed set of statements; past this many something builds SQL
// text from data, and the cache starts over rather than grow.
constexpr std::size_t kStatementCacheSize = 256;

sqlite3_stmt* SqliteDriver::prepare(std::string_view sql) {
  if (auto it = cache_.find(sql); it != cache_.end()) return it->second;
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                         SQLITE_PREPARE_PERSISTENT, &st, &tail) != SQLITE_OK) {
    // Another connection may have changed the schema since this one read
    // it, and some statements (ALTER TABLE among them) judge names before
    // the schema is checked again: read it afresh and try once more.
    if (std::strncmp(sqlite3_errmsg(db_), "no such", 7) != 0 || !refreshSchema() ||
        sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                           &tail) != SQLITE_OK)
      fail();
  }
  if (st == nullptr) throw DbError(kProviderError, "The statement is empty");
  for (const char* p = tail; p != sql.data() + sql.size(); ++p) {
    if (*p != ' ' && *p != ';' && *p != '\n' && *p != '\r' && *p != '\t') {
      sqlite3_finalize(st);
      throw DbError(kProviderError, "Only one statement can be run at a time");
    }
  }
  if (cache_.size() >= kStatementCacheSize) {
    for (auto& [text, old] : cache_) sqlite3_finalize(old);
    cache_.clear();
  }
  cache_.emplace(std::string(sql), st);
  return st;
}

void SqliteDriver::bind(sqlite3_stmt* st, const std::vector<Value>& params) {
  if (sqlite3_bind_parameter_count(st) != static_cast<int>(params.size()))
    throw DbError(kProviderError, "The statement has " +
                                      std::to_string(sqlite3_bind_parameter_count(st)) +
                                      " parameters, " + std::to_string(params.size()) +
                                      " values were given");
  int rc = SQLITE_OK;
  for (int i = 0; i < static_cast<int>(params.size()) && rc == SQLITE_OK; ++i) {
    const Value& v = params[i];
    switch (v.kind()) {
      case Value::Kind::Empty:
      case Value::Kind::Null:
        rc = sqlite3_bind_null(st, i + 1);
        break;
      case Value::Kind::Bool:
        rc = sqlite3_bind_int(st, i + 1, v.toBool() ? 1 : 0);
        break;
      case Value::Kind::Int:
        rc = sqlite3_bind_int64(st, i + 1, v.toInt64());
        break;
      case Value::Kind::Double:
        rc = sqlite3_bind_double(st, i + 1, v.toDouble());
        break;
      case Value::Kind::Date: {
        char buf[24];
        const int n = formatIso(v.toDate(), buf);
        rc = sqlite3_bind_text(st, i + 1, buf, n, SQLITE_TRANSIENT);
        break;
      }
      case Value::Kind::Text:
        rc = sqlite3_bind_text(st, i + 1, v.text().data(), static_cast<int>(v.text().size()),
                               SQLITE_STATIC);
        break;
      case Value::Kind::Bytes:
        rc = sqlite3_bind_blob(st, i + 1, v.rawBytes().data(),
                               static_cast<int>(v.rawBytes().size()), SQLITE_STATIC);
        break;
      case Value::Kind::Array:
        throw DbError(vberr::kTypeMismatch, "An array cannot be a statement parameter");
    }
  }
  if (rc != SQLITE_OK) fail();
}

Value readColumn(sqlite3_stmt* st, int i, bool dateColumn) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
      return Value(static_cast<long long>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
      return Value(sqlite3_column_double(st, i));
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      const std::string_view s(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
      if (dateColumn)
        if (const auto d = parseDateText(s)) return Value(*d);
      return Value(std::string(s));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
      const auto n = static_cast<std::size_t>(sqlite3_column_bytes(st, i));
      return Value::bytes(Bytes(p ? p : "", n));
    }
    default:
      return Value::null();
  }
}

// Puts column i of the current row into `into`, a text in the room of the
// text it held.
void fillColumn(Value& into, sqlite3_stmt* st, int i, bool dateColumn) {
  if (sqlite3_column_type(st, i) == SQLITE_TEXT && !dateColumn) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    into.assignText(std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
    return;
  }
  into = readColumn(st, i, dateColumn);
}

// Which of the first 64 columns are dates (columns past 64 ask each time).
std::uint64_t dateColumns(sqlite3_stmt* st, int n) {
  std::uint64_t mask = 0;
  for (int i = 0; i < n && i < 64; ++i)
    if (isDateDecl(sqlite3_column_decltype(st, i))) mask |= std::uint64_t{1} << i;
  return mask;
}

bool isDateColumn(sqlite3_stmt* st, std::uint64_t mask, int i) {
  return i < 64 ? (mask >> i) & 1 : isDateDecl(sqlite3_column_decltype(st, i));
}

long long SqliteDriver::run(std::string_view sql, const std::vector<Value>& params,
                            std::vector<std::string>* names,
                            std::vector<std::vector<Value>>* rows) {
  sqlite3_stmt* st = prepare(sql);
  takeGateFor(st, sql);
  GateRelease release{*this};
  StatementRun guard{st};
  bind(st, params);
  // A cached statement is compiled again at its first step after a schema
  // change, so its columns are read after that step.
  int rc = sqlite3_step(st);
  const int n = sqlite3_column_count(st);
  if (names != nullptr) {
    names->clear();
    names->reserve(n);
    for (int i = 0; i < n; ++i) names->emplace_back(sqlite3_column_name(st, i));
  }
  const std::uint64_t dateMask = dateColumns(st, n);
  for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
    if (rows == nullptr) continue;
    std::vector<Value>& row = rows->emplace_back();
    row.reserve(n);
    for (int i = 0; i < n; ++i) row.push_back(readColumn(st, i, isDateColumn(st, dateMask, i)));
  }
  const bool readOnly = sqlite3_stmt_readonly(st) != 0;
  noteWrite(readOnly);
  if (rc != SQLITE_DONE) fail();
  return readOnly ? 0 : sqlite3_changes64(db_);
}

void SqliteDriver::eachRow(std::string_view sql, const std::vector<Value>& params, const EachRow& each) {
  sqlite3_stmt* st = prepare(sql);
  takeGateFor(st, sql);
  GateRelease release{*this};
  StatementRun guard{st};
  bind(st, params);
  int rc = sqlite3_step(st);
  const int n = sqlite3_column_count(st);
  const std::uint64_t dateMask = dateColumns(st, n);
  // One row's values, filled again for every row.
  std::vector<Value> row(static_cast<std::size_t>(n));
  for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
    for (int i = 0; i < n; ++i) fillColumn(row[static_cast<std::size_t>(i)], st, i, isDateColumn(st, dateMask, i));
    each(row);
  }
  noteWrite(sqlite3_stmt_readonly(st) != 0);
  if (rc != SQLITE_DONE) fail();
}

void SqliteDriver::noteWrite(bool readOnly) {
  wrote_ = wrote_ || !readOnly;
  if (wrote_ && sqlite3_get_autocommit(db_)) {
    wrote_ = false;
    gWrites.fetch_add(1, std::memory_order_acq_rel);
  }
}

std::string SqliteDriver::columnSql(const ColumnDef& c) const {
  const std::string q = quote(c.name);
  std::string s = q;
  switch (c.type) {
    case ColumnType::Identity:
      return s + " INTEGER PRIMARY KEY AUTOINCREMENT";
    case ColumnType::Int:
      s += " INT";
      break;
    case ColumnType::BigInt:
      s += " BIGINT";
      break;
    case ColumnType::Float:
      s += " FLOAT";
      break;
    case ColumnType::VarChar:
      s += " VARCHAR(" + std::to_string(c.width) + ") COLLATE OA CHECK(length(" + q +
           ") <= " + std::to_string(c.width) + ")";
      break;
    case ColumnType::Text:
      s += " TEXT COLLATE OA";
      break;
    case ColumnType::DateTime:
      s += " DATETIME";
      break;
    case ColumnType::Image:
      s += " BLOB";
      break;
    case ColumnType::Bit:
      s += " BIT";
      break;
  }
  if (c.notNull) s += " NOT NULL";
  if (c.unique) s += " UNIQUE";
  if (c.defaultSql) s += " DEFAULT " + defaultSqlFor(*c.defaultSql);
  return s;
}

std::vector<std::string> SqliteDriver::columnsOf(std::string_view table) {
  refreshSchema();
  std::vector<std::vector<Value>> rows;
  run("SELECT name FROM pragma_table_info(?)", {Value(table)}, nullptr, &rows);
  std::vector<std::string> out;
  out.reserve(rows.size());
  for (auto& r : rows) out.push_back(r[0].toText());
  return out;
}

std::string SqliteDriver::keyColumnOf(std::string_view table) {
  std::vector<std::vector<Value>> rows;
  run("SELECT name, type FROM pragma_table_info(?) WHERE pk > 0", {Value(table)}, nullptr,
      &rows);
  if (rows.size() != 1 || !iequals(rows[0][1].toText(), "INTEGER")) return {};
  return rows[0][0].toText();
}

// Reads the neutral definitions back from the declared types this driver
// writes, so that a rebuilt table keeps every column as it was.
std::vector<ColumnDef> SqliteDriver::columnDefsOf(std::string_view table) {
  refreshSchema();
  std::vector<std::vector<Value>> rows, uniques;
  run("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid",
      {Value(table)}, nullptr, &rows);
  run("SELECT ii.name FROM pragma_index_list(?) il, pragma_index_info(il.name) ii"
      " WHERE il.origin = 'u'"
      " AND (SELECT count(*) FROM pragma_index_info(il.name)) = 1",
      {Value(table)}, nullptr, &uniques);
  std::vector<ColumnDef> defs;
  for (auto& r : rows) {
    ColumnDef c;
    c.name = r[0].toText();
    const std::string type = toUpperAscii(r[1].toText());
    if (type == "INTEGER" && r[4].toInt64() > 0) {
      c.type = ColumnType::Identity;
    } else if (type == "INT" || type == "INTEGER") {
      c.type = ColumnType::Int;
    } else if (type == "BIGINT") {
      c.type = ColumnType::BigInt;
    } else if (type == "FLOAT" || type == "REAL") {
      c.type = ColumnType::Float;
    } else if (type.rfind("VARCHAR(", 0) == 0) {
      c.type = ColumnType::VarChar;
      c.width = std::atoi(type.c_str() + 8);
    } else if (type == "TEXT") {
      c.type = ColumnType::Text;
    } else if (type == "DATETIME") {
      c.type = ColumnType::DateTime;
    } else if (type == "BLOB") {
      c.type = ColumnType::Image;
    } else if (type == "BIT") {
      c.type = ColumnType::Bit;
    } else {
      throw DbError(kProviderError, "Column " + c.name + " has a type the layer did not write: " +
                                        type);
    }
    c.notNull = r[2].toInt64() != 0 && c.type != ColumnType::Identity;
    if (!r[3].isNull()) {
      const std::string d = r[3].toText();
      c.defaultSql = d == "(oa_now())" || d == "oa_now()" ? "NOW" : d;
    }
    for (auto& u : uniques) c.unique = c.unique || iequals(u[0].toText(), c.name);
    defs.push_back(std::move(c));
  }
  return defs;
}

// SQLite alters little in place: the table is made anew under a scratch
// name, the rows copied, the old one dropped and the new one renamed. Indexes
// are made again and the identity counter is kept, so a key handed out
// before is still never handed out again.
void SqliteDriver::rebuild(std::string_view table, const std::vector<ColumnDef>& columns) {
  const auto old = columnsOf(table);
  std::vector<std::vector<Value>> seq, indexes;
  std::vector<std::vector<Value>> hasSequence;
  run("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'", {}, nullptr, &hasSequence);
  if (!hasSequence.empty())
    run("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE", {Value(table)},
        nullptr, &seq);
  run("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE"
      " AND sql IS NOT NULL",
      {Value(table)}, nullptr, &indexes);
  const std::string scratch = quote("oa_rebuild_" + std::string(table));
  std::string create = "CREATE TABLE " + scratch + " (";
  std::string copied;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    create += (i ? ", " : "") + columnSql(columns[i]);
    const bool existed = std::any_of(old.begin(), old.end(), [&](const std::string& n) {
      return iequals(n, columns[i].name);
    });
    if (existed) copied += (copied.empty() ? "" : ", ") + quote(columns[i].name);
  }
  create += ")";
  exec("SAVEPOINT oa_rebuild");
  try {
    exec(create);
    if (!copied.empty())
      exec("INSERT INTO " + scratch + " (" + copied + ") SELECT " + copied + " FROM " +
           quote(table));
    exec("DROP TABLE " + quote(table));
    exec("ALTER TABLE " + scratch + " RENAME TO " + quote(table));
    for (auto& ix : indexes) exec(ix[0].text());
    if (!seq.empty()) {
      run("DELETE FROM sqlite_sequence WHERE name = ? COLLATE NOCASE", {Value(table)}, nullptr,
          nullptr);
      run("INSERT INTO sqlite_sequence (name, seq) SELECT ?, max(?, coalesce(max(rowid), 0))"
          " FROM " + quote(table),
          {Value(table), seq[0][0]}, nullptr, nullptr);
    }
    exec("RELEASE oa_rebuild");
  } catch (const DbError&) {
    exec("ROLLBACK TO oa_rebuild");
    exec("RELEASE oa_rebuild");
    throw;
  }
}

void SqliteDriver::addColumn(std::string_view table, const ColumnDef& c) {
  // ALTER TABLE ADD cannot add a key, a unique column, a NOT NULL column
  // without a default or a default computed per row (NOW).
  const bool inPlace = c.type != ColumnType::Identity && !c.unique &&
                       !(c.notNull && !c.defaultSql) &&
                       !(c.defaultSql && iequals(*c.defaultSql, "NOW"));
  if (inPlace) {
    exec("ALTER TABLE " + quote(table) + " ADD COLUMN " + columnSql(c));
    return;
  }
  auto defs = columnDefsOf(table);
  if (defs.empty()) throw DbError(kProviderError, "No table named " + std::string(table));
  defs.push_back(c);
  rebuild(table, defs);
}

void SqliteDriver::alterColumnType(std::string_view table, const ColumnDef& c) {
  auto defs = columnDefsOf(table);
  auto it = std::find_if(defs.begin(), defs.end(),
                         [&](const ColumnDef& d) { return iequals(d.name, c.name); });
  if (it == defs.end())
    throw DbError(kProviderError, "No column " + c.name + " in table " + std::string(table));
  *it = c;
  rebuild(table, defs);
}

void SqliteDriver::renameColumn(std::string_view table, std::string_view from,
                                std::string_view to) {
  const std::string t = quote(table);
  if (!iequals(from, to)) {
    exec("ALTER TABLE " + t + " RENAME COLUMN " + quote(from) + " TO " + quote(to));
    return;
  }
  // Names compare without letter case, so a new spelling goes by a scratch name.
  const std::string scratch = quote("oa_rename_" + std::string(to));
  exec("SAVEPOINT oa_rename");
  try {
    exec("ALTER TABLE " + t + " RENAME COLUMN " + quote(from) + " TO " + scratch);
    exec("ALTER TABLE " + t + " RENAME COLUMN " + scratch + " TO " + quote(to));
    exec("RELEASE oa_rename");
  } catch (const DbError&) {
    exec("ROLLBACK TO oa_rename");
    exec("RELEASE oa_rename");
    throw;
  }
}

namespace {

// Lets a stored statement read tables and call functions, nothing else: no
// writes, no pragmas, no attached files, no transaction control.
int readOnlyAuthorizer(void*, int action, const char*, const char*, const char*, const char*) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    default:
      return SQLITE_DENY;
  }
}

}  // namespace

void SqliteDriver::queryReadOnly(std::string_view sql, std::vector<std::string>* names,
                                 std::vector<std::vector<Value>>* rows) {
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  // The authorizer judges the statement while it is compiled; the statement
  // is not cached, so no later page runs it without that judgement.
  sqlite3_set_authorizer(db_, readOnlyAuthorizer, nullptr);
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, &tail);
  sqlite3_set_authorizer(db_, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    const std::string msg = sqlite3_errmsg(db_);
    if (rc == SQLITE_AUTH) throw ReadOnlyRefused(kProviderError, msg);
    throw DbError(kProviderError, msg);
  }
  if (st == nullptr) throw ReadOnlyRefused(kProviderError, "The statement is empty");
  struct Finalize {
    sqlite3_stmt* st;
    ~Finalize() { sqlite3_finalize(st); }
  } finalize{st};
  for (const char* p = tail; p != sql.data() + sql.size(); ++p)
    if (*p != ' ' && *p != ';' && *p != '\n' && *p != '\r' && *p != '\t')
      throw ReadOnlyRefused(kProviderError, "Only one statement can be run at a time");
  if (!sqlite3_stmt_readonly(st) || sqlite3_stmt_isexplain(st) != 0 ||
      sqlite3_column_count(st) == 0)
    throw ReadOnlyRefused(kProviderError, "Only a SELECT statement can be run here");
  if (sqlite3_bind_parameter_count(st) != 0)
    throw ReadOnlyRefused(kProviderError, "A stored statement takes no parameters");
  const int n = sqlite3_column_count(st);
  names->clear();
  for (int i = 0; i < n; ++i) names->emplace_back(sqlite3_column_name(st, i));
  int step;
  while ((step = sqlite3_step(st)) == SQLITE_ROW) {
    std::vector<Value>& row = rows->emplace_back();
    for (int i = 0; i < n; ++i) row.push_back(readColumn(st, i, isDateDecl(sqlite3_column_decltype(st, i))));
  }
  if (step != SQLITE_DONE) fail();
}

bool SqliteDriver::resetForPool() {
  releaseGateIfDone();
  if (sqlite3_get_autocommit(db_)) return true;
  try {
    exec("ROLLBACK");
  } catch (const DbError&) {
    return false;
  }
  return sqlite3_get_autocommit(db_) != 0;
}

// Before the first open: SQLite's allocation statistics take one lock for
// the whole process on every allocation, which the page threads would all
// queue on. Nothing reads those statistics.
void configureLibraryOnce() {
  static const bool done = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);  // too late (already started) is harmless
    return true;
  }();
  (void)done;
}

std::unique_ptr<SqliteDriver> openHandle(const std::string& path, HandleBudget::Seat seat) {
  configureLibraryOnce();
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    // The message names no path: it came from the connection text.
    const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    throw DbError(kProviderError, "The database could not be opened: " + msg);
  }
  auto d = std::make_unique<SqliteDriver>(db, path, std::move(seat));
  sqlite3_busy_timeout(db, kBusyMillis);
  sqlite3_extended_result_codes(db, 1);
  registerFunctions(db);
  std::vector<std::vector<Value>> ignored;
  d->run("PRAGMA journal_mode = WAL", {}, nullptr, &ignored);
  d->run("PRAGMA foreign_keys = OFF", {}, nullptr, nullptr);
  return d;
}

std::optional<std::pair<dev_t, ino_t>> fileIdOf(const std::string& path) {
  struct stat sb {};
  if (::stat(path.c_str(), &sb) != 0) return std::nullopt;
  return std::make_pair(sb.st_dev, sb.st_ino);
}

// Idle handles of every file, oldest first. A handle whose file was replaced
// or removed (a restore, a test's folder) is dropped instead of reused.
// Each thread first keeps the last handle it gave back for itself: a page
// served on a socket thread takes and returns a handle without the shared
// lock, which every page of every thread would otherwise queue on. That
// handle is handed out unchecked and its file looked at before its first
// statement, so a page that answers without the database costs no stat().
// After a storm, shrink() takes the threads' own handles back too: every
// page thread that served the storm would otherwise hold a handle (its
// schema, statements and cache) while it waits.
class SqlitePool : public std::enable_shared_from_this<SqlitePool> {
 public:
  std::unique_ptr<Connection> open(const std::string& path);
  // Takes a handle back into the calling thread's own slot, or with
  // `toAll` into the list every thread takes from.
  void giveBack(std::unique_ptr<Driver> d, bool toAll = false);
  void shrink();
  void closeLingering() {
    idle_.closeLingering();
    closeLingeringOwnHandles();
  }

 private:
  std::unique_ptr<SqliteDriver> takeIdle(const std::string& path,
                                         const std::optional<std::pair<dev_t, ino_t>>& id);
  // A handle on the file as it is now: an idle one, or a new one.
  std::unique_ptr<SqliteDriver> checkedHandle(const std::string& path);
  // Before the first statement on a thread's own handle: the handle again
  // when its file is still the one it opened, else a handle on the new one.
  void recheck(std::unique_ptr<Driver>& d);
  std::unique_ptr<Connection> connectionOn(std::unique_ptr<SqliteDriver> d, bool checked);
  void closeLingeringOwnHandles();
  IdleHandles<SqliteDriver> idle_{32};
  std::atomic<std::chrono::steady_clock::rep> lastOwnSweep_{0};
};

// A thread's own idle handle. The owner and shrink() take it by exchange,
// so the owner's pages need no lock; the list of slots is locked only when
// a thread starts or ends and by shrink().
class OwnHandle {
 public:
  OwnHandle() {
    std::lock_guard lock(listMutex());
    list().push_back(this);
  }
  ~OwnHandle() {
    {
      std::lock_guard lock(listMutex());
      std::erase(list(), this);
    }
    delete slot_.exchange(nullptr);
  }
  std::unique_ptr<SqliteDriver> take() { return std::unique_ptr<SqliteDriver>(slot_.exchange(nullptr)); }
  // Keeps h unless the slot holds one already; returns what it did not keep.
  std::unique_ptr<SqliteDriver> keep(std::unique_ptr<SqliteDriver> h) {
    keptAt_.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    SqliteDriver* empty = nullptr;
    if (slot_.compare_exchange_strong(empty, h.get())) h.release();
    return h;
  }
  // Takes every thread's idle handle, or those kept before `before`.
  static std::vector<std::unique_ptr<SqliteDriver>> takeAll(
      std::chrono::steady_clock::time_point before = std::chrono::steady_clock::time_point::max()) {
    std::vector<std::unique_ptr<SqliteDriver>> out;
    std::lock_guard lock(listMutex());
    for (OwnHandle* o : list()) {
      const auto at = std::chrono::steady_clock::time_point(
          std::chrono::steady_clock::duration(o->keptAt_.load(std::memory_order_relaxed)));
      if (at >= before) continue;
      if (auto h = o->take()) out.push_back(std::move(h));
    }
    return out;
  }

 private:
  static std::mutex& listMutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<OwnHandle*>& list() {
    static std::vector<OwnHandle*> l;
    return l;
  }
  std::atomic<SqliteDriver*> slot_{nullptr};
  std::atomic<std::chrono::steady_clock::rep> keptAt_{0};
};

OwnHandle& threadIdle() {
  thread_local OwnHandle own;
  return own;
}

// The data this process reads changed without a write of its own.
void noteReplacedFile() { gWrites.fetch_add(1, std::memory_order_acq_rel); }

std::unique_ptr<SqliteDriver> SqlitePool::takeIdle(
    const std::string& path, const std::optional<std::pair<dev_t, ino_t>>& id) {
  if (std::unique_ptr<SqliteDriver> own = threadIdle().take()) {
    if (own->path() != path) {
      own = threadIdle().keep(std::move(own));
    } else if (id && own->fileId == *id) {
      return own;
    } else {
      own.reset();
      noteReplacedFile();
    }
    if (own) idle_.keep(std::move(own));
  }
  using Choice = IdleHandles<SqliteDriver>::Choice;
  auto taken = idle_.take([&](const SqliteDriver& d, bool found) {
    if (d.path() != path) return Choice::skip;
    if (!id || d.fileId != *id) return Choice::drop;
    return found ? Choice::skip : Choice::take;
  });
  if (taken.dropped != 0) noteReplacedFile();
  return std::move(taken.handle);
}

std::unique_ptr<SqliteDriver> SqlitePool::checkedHandle(const std::string& path) {
  const auto id = fileIdOf(path);
  bool gathered = false;
  return handleWithinBound<SqliteDriver>(
      [&] { return takeIdle(path, id); },
      [&](HandleBudget::Seat seat) {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!id && !folder.empty()) {
          std::error_code ec;
          std::filesystem::create_directories(folder, ec);
          if (ec) throw DbError(kProviderError, "The database folder could not be made: " + ec.message());
        }
        std::unique_ptr<SqliteDriver> d = openHandle(path, std::move(seat));
        if (const auto now = fileIdOf(path)) d->fileId = *now;
        return d;
      },
      [&] {
        // At the bound: other threads' own idle handles join the list all
        // take from, once; then one of another file makes room.
        if (!gathered) {
          gathered = true;
          bool any = false;
          for (auto& h : OwnHandle::takeAll()) {
            idle_.keep(std::move(h));
            any = true;
          }
          if (any) return true;
        }
        return idle_.dropOldest([&](const SqliteDriver& d) { return d.path() != path; });
      });
}

void SqlitePool::recheck(std::unique_ptr<Driver>& d) {
  auto* sd = static_cast<SqliteDriver*>(d.get());
  const auto id = fileIdOf(sd->path());
  if (id && sd->fileId == *id) return;
  noteReplacedFile();
  d = checkedHandle(sd->path());  // the old handle goes once the new one stands
}

std::unique_ptr<Connection> SqlitePool::connectionOn(std::unique_ptr<SqliteDriver> d, bool checked) {
  std::weak_ptr<SqlitePool> self = weak_from_this();
  const std::string path = d->path();
  auto conn = pooledConnection(std::move(d), self);
  // A handle handed back while its page waits goes to the list all threads
  // take from, not to this thread's own slot: the waiting thread would not
  // use it, and every other thread would open one of its own.
  conn->setHandBackHooks({[self](std::unique_ptr<Driver> driver) {
                            if (auto pool = self.lock()) pool->giveBack(std::move(driver), true);
                          },
                          [self, path]() -> std::unique_ptr<Driver> {
                            auto pool = self.lock();
                            if (!pool) throw DbError(kProviderError, "The database pool has closed");
                            return pool->checkedHandle(path);
                          }});
  if (!checked)
    conn->setCheckHook([self](std::unique_ptr<Driver>& driver) {
      if (auto pool = self.lock()) pool->recheck(driver);
    });
  return conn;
}

std::unique_ptr<Connection> SqlitePool::open(const std::string& path) {
  if (std::unique_ptr<SqliteDriver> own = threadIdle().take()) {
    if (own->path() == path) return connectionOn(std::move(own), false);
    if ((own = threadIdle().keep(std::move(own)))) idle_.keep(std::move(own));
  }
  return connectionOn(checkedHandle(path), true);
}

void SqlitePool::giveBack(std::unique_ptr<Driver> d, bool toAll) {
  auto* sd = dynamic_cast<SqliteDriver*>(d.get());
  assert(sd && "only SQLite handles come back to this pool");
  if (sd == nullptr || !sd->resetForPool() || HandleBudget::process().over()) return;
  d.release();
  std::unique_ptr<SqliteDriver> handle(sd);
  // At the bound, a handle in this thread's own slot would keep the pages
  // that wait for one waiting: it goes where all take from.
  if (!toAll && !HandleBudget::process().full()) handle = threadIdle().keep(std::move(handle));
  if (handle) idle_.keep(std::move(handle));
  closeLingeringOwnHandles();
}

// Now and then, the threads' own handles that have lain idle past the
// linger close: a storm's threads live on a while after it.
void SqlitePool::closeLingeringOwnHandles() {
  const auto now = std::chrono::steady_clock::now();
  const auto rep = now.time_since_epoch().count();
  auto last = lastOwnSweep_.load(std::memory_order_relaxed);
  if (rep - last < idleLinger().count() || !lastOwnSweep_.compare_exchange_strong(last, rep)) return;
  OwnHandle::takeAll(now - idleLinger());  // closed as they go
}

void SqlitePool::shrink() {
  for (auto& h : OwnHandle::takeAll()) idle_.keep(std::move(h));
  idle_.shrink(kQuietIdleHandles, [](SqliteDriver& h) { h.releasePages(); });
}

SqlitePool& pool() {
  static const std::shared_ptr<SqlitePool> p = std::make_shared<SqlitePool>();
  return *p;
}

}  // namespace

std::unique_ptr<Connection> openSqliteConnection(const std::string& path) {
  return pool().open(path);
}

void registerSqliteFunctions(sqlite3* db) { registerFunctions(db); }

std::unique_ptr<Connection> openSqliteFileReadOnly(const std::string& path) {
  configureLibraryOnce();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    throw DbError(kProviderError, "The database could not be opened: " + msg);
  }
  auto d = std::make_unique<SqliteDriver>(db, path, HandleBudget::Seat{});
  sqlite3_busy_timeout(db, kBusyMillis);
  sqlite3_extended_result_codes(db, 1);
  registerFunctions(db);
  return std::make_unique<Connection>(std::move(d));
}

void releaseIdleEmbeddedHandles() { pool().shrink(); }

void closeLingeringEmbeddedHandles() { pool().closeLingering(); }

std::size_t embeddedHandleCount() { return gHandles.load(std::memory_order_relaxed); }

std::size_t embeddedWritersWaiting(const std::string& path) {
  const std::shared_ptr<WriteGate> gate = gateOf(path);
  return gate ? gate->waiting() : 0;
}

}  // namespace lumora::db

// For the benches that preload a count of SQLite's own waits
// (bench/sqlite_waits.c), which cannot see these: the microseconds this
// thread has waited at the write gates.
extern "C" __attribute__((visibility("default"))) long long lumora_write_gate_wait_micros() {
  return lumora::db::tGateWaitMicros;
}

namespace lumora::db {

std::uint64_t embeddedWriteCount() { return gWrites.load(std::memory_order_acquire); }

}  // namespace lumora::db
