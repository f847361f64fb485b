// The database form keeps one row per value with a revision; a change
// writes only when the revision is still the one it read, and reads again
// otherwise. A new row starts at a random revision, so a value removed and
// made anew between a read and a write never passes for the one read.
#include "runtime/frame/shared_values.h"

#include <algorithm>
#include <random>

#include "platform/value/vb.h"
#include "runtime/frame/page.h"
#include "runtime/frame/startup.h"

namespace lumora::runtime::frame {
namespace {

long long freshRevision() {
  thread_local std::mt19937_64 gen{std::random_device{}()};
  return static_cast<long long>(gen() >> 2);
}

}  // namespace

void LocalSharedValues::put(std::string_view name, Entry entry) {
  auto it = values_.find(name);
  if (it == values_.end()) {
    it = values_.emplace(std::string(name), Entry{}).first;
  } else if (it->second.fades) {
    byFade_.erase({*it->second.fades, it->first});
  }
  if (entry.fades) byFade_.emplace(*entry.fades, it->first);
  it->second = std::move(entry);
}

void LocalSharedValues::erase(Map::iterator it) {
  if (it->second.fades) byFade_.erase({*it->second.fades, it->first});
  values_.erase(it);
}

std::optional<std::string> LocalSharedValues::get(std::string_view name) {
  std::lock_guard lock(m_);
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second.text;
}

SharedValues::Found LocalSharedValues::found(const std::vector<std::string>& names) const {
  Found out;
  for (const std::string& n : names)
    if (const auto it = values_.find(n); it != values_.end()) out.emplace(n, it->second.text);
  return out;
}

SharedValues::Found LocalSharedValues::getMany(const std::vector<std::string>& names) {
  std::lock_guard lock(m_);
  return found(names);
}

void LocalSharedValues::set(std::string_view name, std::string_view value) {
  std::lock_guard lock(m_);
  put(name, {std::string(value), std::nullopt});
}

void LocalSharedValues::remove(std::string_view name) {
  std::lock_guard lock(m_);
  if (const auto it = values_.find(name); it != values_.end()) erase(it);
}

void LocalSharedValues::update(std::string_view name, const Change& change) {
  std::lock_guard lock(m_);
  const auto it = values_.find(name);
  std::optional<std::string> current;
  if (it != values_.end()) current = it->second.text;
  std::optional<std::string> next = change(current);
  if (next) {
    put(name, {std::move(*next), std::nullopt});
  } else if (it != values_.end()) {
    erase(it);
  }
}

void LocalSharedValues::updateTogether(const std::vector<std::string>& names, const ChangeTogether& change) {
  std::lock_guard lock(m_);
  for (auto& [name, next] : change(found(names))) {
    if (next) {
      put(name, {std::move(next->text), next->fades});
    } else if (const auto it = values_.find(name); it != values_.end()) {
      erase(it);
    }
  }
}

void LocalSharedValues::removeFaded(const Date& now) {
  std::lock_guard lock(m_);
  while (!byFade_.empty() && byFade_.begin()->first < now) erase(values_.find(byFade_.begin()->second));
}

std::optional<std::string> DatabaseSharedValues::get(std::string_view name) {
  const db::Recordset rs =
      conn_.query("SELECT ValueText FROM OA_SharedValue WHERE ValueName = ?", {std::string(name)});
  if (rs.eof() || rs["ValueText"].isNull()) return std::nullopt;
  return rs["ValueText"].toText();
}

SharedValues::Found DatabaseSharedValues::getMany(const std::vector<std::string>& names) {
  Found out;
  if (names.empty()) return out;
  // A join with the names, not an IN list: the server engine compares text
  // through functions, and an IN list of them scans the whole table, each
  // row against every name; the join hashes or uses the index.
  std::string sql = "SELECT v.ValueName, v.ValueText FROM OA_SharedValue v JOIN (VALUES ";
  std::vector<Value> params;
  params.reserve(names.size());
  for (const std::string& n : names) {
    sql += params.empty() ? "(?)" : ", (?)";
    params.emplace_back(n);
  }
  sql += ") AS n ON v.ValueName = n.column1";
  for (const db::Row& row : conn_.query(sql, params))
    if (!row["ValueText"].isNull()) out.emplace(row["ValueName"].toText(), row["ValueText"].toText());
  return out;
}

void DatabaseSharedValues::set(std::string_view name, std::string_view value) {
  update(name, [&](const std::optional<std::string>&) { return std::string(value); });
}

void DatabaseSharedValues::remove(std::string_view name) {
  conn_.execute("DELETE FROM OA_SharedValue WHERE ValueName = ?", {std::string(name)});
}

void DatabaseSharedValues::update(std::string_view name, const Change& change) {
  const std::string key(name);
  for (bool again = false;; again = true) {
    if (again) ++retries_;
    const db::Recordset rs = conn_.query(
        "SELECT ValueText, Revision FROM OA_SharedValue WHERE ValueName = ?", {key});
    if (rs.eof()) {
      const std::optional<std::string> next = change(std::nullopt);
      if (!next) return;
      // Another host may insert the same name first: then read its row.
      if (conn_.execute("INSERT INTO OA_SharedValue (ValueName, ValueText, Revision, ChangeTime)"
                        " VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING",
                        {key, *next, freshRevision(), db::databaseNow()}) == 1)
        return;
      continue;
    }
    const Value revision = rs["Revision"];
    std::optional<std::string> current;
    if (!rs["ValueText"].isNull()) current = rs["ValueText"].toText();
    const std::optional<std::string> next = change(current);
    const long long changed =
        next ? conn_.execute("UPDATE OA_SharedValue SET ValueText = ?, Revision = Revision + 1,"
                             " ChangeTime = ?, FadeTime = NULL WHERE ValueName = ? AND Revision = ?",
                             {*next, db::databaseNow(), key, revision})
             : conn_.execute("DELETE FROM OA_SharedValue WHERE ValueName = ? AND Revision = ?",
                             {key, revision});
    if (changed == 1) return;
  }
}

namespace {

bool isYoung(double at, double now, double lifetime) { return at <= now && now - at < lifetime; }

}  // namespace

std::optional<std::string> RecentValues::get(SharedValues& values, std::string_view name, double now,
                                             double lifetime) {
  if (lifetime <= 0) return values.get(name);
  std::string key = toLowerAscii(name);
  std::uint64_t since = 0;
  {
    std::lock_guard lock(m_);
    if (const auto it = kept_.find(key); it != kept_.end() && isYoung(it->second.at, now, lifetime))
      return it->second.value;
    since = stamps_;
  }
  std::optional<std::string> value = values.get(name);
  keep(std::move(key), value, now, since, lifetime, IfAbsent::Add);
  return value;
}

std::optional<std::string> RecentValues::read(SharedValues& values, std::string_view name, double now,
                                              double lifetime) {
  if (lifetime <= 0) return values.get(name);
  std::uint64_t since = 0;
  {
    std::lock_guard lock(m_);
    since = stamps_;
  }
  std::optional<std::string> value = values.get(name);
  keep(toLowerAscii(name), value, now, since, lifetime, IfAbsent::Skip);
  return value;
}

void RecentValues::set(SharedValues& values, std::string_view name, std::string_view value, double now,
                       double lifetime) {
  values.set(name, value);
  if (lifetime > 0) keep(toLowerAscii(name), std::string(value), now, std::nullopt, lifetime, IfAbsent::Add);
}

void RecentValues::keep(std::string key, std::optional<std::string> value, double at,
                        std::optional<std::uint64_t> since, double lifetime, IfAbsent absent) {
  std::lock_guard lock(m_);
  const auto it = kept_.find(key);
  if (it == kept_.end() && absent == IfAbsent::Skip) return;
  // A read that began before a write of this host, or before a read kept
  // since, may hold the older value: it never replaces theirs.
  if (it != kept_.end() && since && it->second.stamp > *since) return;
  Kept kept{std::move(value), at, ++stamps_};
  if (it != kept_.end()) {
    it->second = std::move(kept);
    return;
  }
  // Only accounts that sign in are kept, but reads that have grown old
  // go now and then, so the memory follows the accounts in use.
  if (kept_.size() >= sweepAt_) {
    std::erase_if(kept_, [&](const auto& entry) { return !isYoung(entry.second.at, at, lifetime); });
    sweepAt_ = std::max<std::size_t>(1024, 2 * kept_.size());
  }
  kept_.emplace(std::move(key), std::move(kept));
}

db::Connection& DatabaseSharedValues::outsideTransaction(std::unique_ptr<db::Connection>& own) {
  if (!conn_.inTransaction()) return conn_;
  if (!open_) throw db::DbError(db::kProviderError, "The shared values need a connection of their own");
  own = open_();
  return *own;
}

void DatabaseSharedValues::updateTogether(const std::vector<std::string>& names, const ChangeTogether& change) {
  std::unique_ptr<db::Connection> own;
  db::Connection& c = outsideTransaction(own);
  // One order of names for every host, as the database compares them.
  std::vector<std::string> keys = names;
  const auto order = [](const std::string& n) { return toLowerAscii(vb::rtrim(n)); };
  std::sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) { return order(a) < order(b); });
  keys.erase(std::unique(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) {
               return order(a) == order(b);
             }),
             keys.end());
  db::Transaction tx = c.begin();
  std::set<std::string, ILess> made;
  for (const std::string& key : keys) {
    // The update holds the row until the commit; a row another step or a
    // sweep removes in between is made again.
    for (;;) {
      if (c.execute("UPDATE OA_SharedValue SET Revision = Revision + 1 WHERE ValueName = ?", {key}) == 1) break;
      if (c.execute("INSERT INTO OA_SharedValue (ValueName, ValueText, Revision, ChangeTime)"
                    " VALUES (?, NULL, ?, ?) ON CONFLICT DO NOTHING",
                    {key, freshRevision(), db::databaseNow()}) == 1) {
        made.insert(key);
        break;
      }
    }
  }
  const Changes changes = change(DatabaseSharedValues(c).getMany(keys));
  for (const std::string& key : keys) {
    const auto it = changes.find(key);
    if (it != changes.end() && it->second) {
      c.execute("UPDATE OA_SharedValue SET ValueText = ?, FadeTime = ?, ChangeTime = ? WHERE ValueName = ?",
                {it->second->text, it->second->fades, db::databaseNow(), key});
    } else if (it != changes.end() || made.count(key)) {
      c.execute("DELETE FROM OA_SharedValue WHERE ValueName = ?", {key});
    }
  }
  tx.commit();
}

void DatabaseSharedValues::removeFaded(const Date& now) {
  std::unique_ptr<db::Connection> own;
  db::Connection& c = outsideTransaction(own);
  // A row a statement: the sweep holds no row while it waits for one, so
  // it never deadlocks with a step that holds several.
  constexpr long long kBatch = 500;
  for (;;) {
    const db::Recordset rs = c.query(
        "SELECT ValueName FROM OA_SharedValue WHERE FadeTime < ? ORDER BY FadeTime LIMIT " + std::to_string(kBatch),
        {now});
    for (const db::Row& row : rs)
      c.execute("DELETE FROM OA_SharedValue WHERE ValueName = ? AND FadeTime < ?", {row["ValueName"], now});
    if (rs.recordCount() < kBatch) return;
  }
}

SharedValues& sharedValues(PageContext& ctx) {
  if (!ctx.conn || ctx.conn->engine() == "sqlite") return ctx.env.sharedValues;
  if (!ctx.sharedOnDb || ctx.sharedOnDb->connection() != ctx.conn.get())
    ctx.sharedOnDb = std::make_unique<DatabaseSharedValues>(*ctx.conn, [&ctx] { return openConnection(ctx); });
  return *ctx.sharedOnDb;
}

}  // namespace lumora::runtime::frame
