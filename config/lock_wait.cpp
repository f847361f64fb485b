// The tools' bound on lock waits and the words of one waited past it.
#include "config/lock_wait.h"

#include <algorithm>
#include <vector>

#include "platform/sys/settings.h"
#ifdef LUMORA_WITH_POSTGRESQL
#include "platform/db/pg_driver.h"
#endif

namespace lumora::config {

namespace {

#ifdef LUMORA_WITH_POSTGRESQL
// The bound as the words say it.
std::string boundText(long long ms) {
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " 秒";
  return std::to_string(ms) + " 毫秒";
}

// A table as a program names it ("lumora.bk_item", "\"BK_Item\""): its
// schema, if given, and its name, without quotes.
std::pair<std::string, std::string> tableNamed(const std::string& named) {
  const auto unquoted = [](std::string part) {
    if (part.size() >= 2 && part.front() == '"' && part.back() == '"') part = part.substr(1, part.size() - 2);
    return part;
  };
  const std::size_t dot = named.find('.');
  if (dot == std::string::npos) return {"", unquoted(named)};
  return {unquoted(named.substr(0, dot)), unquoted(named.substr(dot + 1))};
}

// The locks other sessions hold on the database's tables, the strongest
// first: a read waits only on an ACCESS EXCLUSIVE one, a DROP on any.
constexpr const char* kHeldLocks =
    "SELECT c.relname AS TableName, n.nspname AS SchemaName, l.mode AS LockMode, l.pid AS Holder,"
    " COALESCE(a.application_name, '') AS Program"
    " FROM pg_locks l JOIN pg_class c ON c.oid = l.relation JOIN pg_namespace n ON n.oid = c.relnamespace"
    " LEFT JOIN pg_stat_activity a ON a.pid = l.pid"
    " WHERE l.locktype = 'relation' AND l.granted AND l.pid <> pg_backend_pid()"
    " AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())"
    " AND c.relkind IN ('r', 'p', 'm')"
    " ORDER BY CASE l.mode WHEN 'AccessExclusiveLock' THEN 0 WHEN 'ExclusiveLock' THEN 1"
    " WHEN 'ShareRowExclusiveLock' THEN 2 WHEN 'ShareLock' THEN 3 WHEN 'ShareUpdateExclusiveLock' THEN 4"
    " ELSE 5 END, c.relname, l.pid";
#endif

}  // namespace

LockWaitBound::LockWaitBound(long long seconds) {
#ifdef LUMORA_WITH_POSTGRESQL
  before_ = db::pg::lockWaitBound();
  const long long ms = sys::numberSetting("LUMORA_TEST_LOCK_WAIT_MS", seconds * 1000, 1, seconds * 1000);
  db::pg::boundLockWaits(std::chrono::milliseconds(ms));
#else
  (void)seconds;
#endif
}

LockWaitBound::~LockWaitBound() {
#ifdef LUMORA_WITH_POSTGRESQL
  db::pg::boundLockWaits(before_);
#endif
}

long long lockWaitMs() {
#ifdef LUMORA_WITH_POSTGRESQL
  return db::pg::lockWaitBound().count();
#else
  return 0;
#endif
}

bool lockWaitedPast(const db::DbError& e) {
#ifdef LUMORA_WITH_POSTGRESQL
  return e.anyAttempt(db::pg::kLockNotGranted);
#else
  (void)e;
  return false;
#endif
}

std::optional<std::string> heldLockWords(const std::string& connectString, const std::string& table) {
#ifdef LUMORA_WITH_POSTGRESQL
  const db::ConnectionText t = db::ConnectionText::parse(connectString);
  if (t.driver != "postgresql") return std::nullopt;
  const auto [schema, name] = tableNamed(table);
  try {
    auto conn = db::defaultFactory()->open(connectString);
    for (const db::Row& r : conn->query(kHeldLocks)) {
      if (!name.empty() && r["TableName"].toText() != name) continue;
      if (!schema.empty() && r["SchemaName"].toText() != schema) continue;
      const std::string program = r["Program"].toText();
      return "数据库 " + t.database + " 的表 " + r["TableName"].toText() + " 被另一个会话锁住（进程 " +
             r["Holder"].toText() + (program.empty() ? "" : "，" + program) + "，" + r["LockMode"].toText() +
             "），本程序等了 " + boundText(lockWaitMs()) + "仍没有等到它放开";
    }
  } catch (const db::DbError&) {
    // nothing more is known than the wait itself
  }
  return std::nullopt;
#else
  (void)connectString;
  (void)table;
  return std::nullopt;
#endif
}

std::string lockWaitWords(const std::string& connectString) {
  if (auto held = heldLockWords(connectString)) return *held;
  std::string database;
  try {
    database = db::ConnectionText::parse(connectString).database;
  } catch (const db::DbError&) {
    // the words go without the name
  }
#ifdef LUMORA_WITH_POSTGRESQL
  return "数据库 " + database + " 中本程序要用的一个表被另一个会话锁住，本程序等了 " + boundText(lockWaitMs()) +
         "仍没有等到它放开（那个会话现在已经放开了它）";
#else
  return "数据库 " + database + " 中本程序要用的一个表被另一个会话锁住";
#endif
}

}  // namespace lumora::config
