// The database form keeps one row per value with a revision; a change
// writes only when the revision is still the one it read, and reads again
// otherwise. A new row starts at a random revision, so a value removed and
// made anew between a read and a write never passes for the one read.
#include "runtime/frame/shared_values.h"

#include <algorithm>
#include <random>

#include "runtime/frame/page.h"

namespace lumora::runtime::frame {
namespace {

long long freshRevision() {
  thread_local std::mt19937_64 gen{std::random_device{}()};
  return static_cast<long long>(gen() >> 2);
}

}  // namespace

std::optional<std::string> LocalSharedValues::get(std::string_view name) {
  std::lock_guard lock(m_);
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

SharedValues::Found LocalSharedValues::getMany(const std::vector<std::string>& names) {
  std::lock_guard lock(m_);
  Found out;
  for (const std::string& n : names)
    if (const auto it = values_.find(n); it != values_.end()) out.emplace(n, it->second);
  return out;
}

void LocalSharedValues::set(std::string_view name, std::string_view value) {
  std::lock_guard lock(m_);
  values_.insert_or_assign(std::string(name), std::string(value));
}

void LocalSharedValues::remove(std::string_view name) {
  std::lock_guard lock(m_);
  if (const auto it = values_.find(name); it != values_.end()) values_.erase(it);
}

void LocalSharedValues::update(std::string_view name, const Change& change) {
  std::lock_guard lock(m_);
  const auto it = values_.find(name);
  std::optional<std::string> current;
  if (it != values_.end()) current = it->second;
  std::optional<std::string> next = change(current);
  if (next) {
    values_.insert_or_assign(std::string(name), std::move(*next));
  } else if (it != values_.end()) {
    values_.erase(it);
  }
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
                             " ChangeTime = ? WHERE ValueName = ? AND Revision = ?",
                             {*next, db::databaseNow(), key, revision})
             : conn_.execute("DELETE FROM OA_SharedValue WHERE ValueName = ? AND Revision = ?",
                             {key, revision});
    if (changed == 1) return;
  }
}

namespace {

// Names compare without letter case.
std::string foldedName(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

bool isYoung(double at, double now, double lifetime) { return at <= now && now - at < lifetime; }

}  // namespace

std::optional<std::string> RecentValues::get(SharedValues& values, std::string_view name, double now,
                                             double lifetime) {
  if (lifetime <= 0) return values.get(name);
  std::string key = foldedName(name);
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
  keep(foldedName(name), value, now, since, lifetime, IfAbsent::Skip);
  return value;
}

void RecentValues::set(SharedValues& values, std::string_view name, std::string_view value, double now,
                       double lifetime) {
  values.set(name, value);
  if (lifetime > 0) keep(foldedName(name), std::string(value), now, std::nullopt, lifetime, IfAbsent::Add);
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

SharedValues& sharedValues(PageContext& ctx) {
  if (!ctx.conn || ctx.conn->engine() == "sqlite") return ctx.env.sharedValues;
  if (!ctx.sharedOnDb || ctx.sharedOnDb->connection() != ctx.conn.get())
    ctx.sharedOnDb = std::make_unique<DatabaseSharedValues>(*ctx.conn);
  return *ctx.sharedOnDb;
}

}  // namespace lumora::runtime::frame
