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

// Gives the revision a new row starts at. The shift drops two of the 64 random bits, so the result
// is never negative and stays below 2^62, which leaves the later "+ 1" steps ample room in a
// signed 64-bit column.
long long freshRevision() {
  // A generator for each thread, since the engine's state must not be advanced by two threads at
  // once.
  thread_local std::mt19937_64 gen{std::random_device{}()};
  return static_cast<long long>(gen() >> 2);
}

}  // namespace

// Names without text are left out, so a change function sees no difference between a name that was
// never stored and a row standing empty after a removal.
SharedValues::Found SharedValues::valuesOf(const Snapshot& seen) {
  Found out;
  for (const auto& [name, s] : seen)
    if (s.text) out.emplace(name, *s.text);
  return out;
}

void SharedValues::updateTogether(const std::vector<std::string>& names, const ChangeTogether& change) {
  Snapshot seen = readForChange(names);
  // After a write that another writer came between, only the values it
  // missed are written again.
  std::optional<std::set<std::string, ILess>> pending;
  for (;;) {
    // change works on all the names again, also on those an earlier round has written; the filter
    // by pending keeps these from being changed twice. Two counts a and b at 1, each to grow by 1:
    // a is written as 2, b is missed and now stands at 5. The second round computes a = 3 and b =
    // 6, drops a and writes only b.
    Changes changes = change(valuesOf(seen));
    if (pending) std::erase_if(changes, [&](const auto& c) { return !pending->count(c.first); });
    const std::vector<std::string> missed = writeSeen(seen, changes);
    if (missed.empty()) return;
    pending.emplace(missed.begin(), missed.end());
  }
}

// The caller holds m_. One counter numbers the writes of all names, so a value removed and made
// again gets a revision no earlier reader can hold.
void LocalSharedValues::put(std::string_view name, Entry entry) {
  entry.revision = ++revisions_;
  auto it = values_.find(name);
  if (it == values_.end()) {
    it = values_.emplace(std::string(name), Entry{}).first;
  } else if (it->second.fades) {
    // The old pair has to go while the entry still holds its old fade time, which is half of the
    // key; once the entry is overwritten the pair could not be found.
    byFade_.erase({*it->second.fades, it->first});
  }
  // it->first and not name: byFade_ compares spellings exactly while values_ ignores letter case,
  // so a pair is found again only under the spelling the map keeps.
  if (entry.fades) byFade_.emplace(*entry.fades, it->first);
  it->second = std::move(entry);
}

// The caller holds m_. The fade pair goes first because its key is read through the iterator,
// which the second erase makes invalid.
void LocalSharedValues::erase(Map::iterator it) {
  if (it->second.fades) byFade_.erase({*it->second.fades, it->first});
  values_.erase(it);
}

// The fade time is not looked at: a value past it is answered until removeFaded takes it away.
std::optional<std::string> LocalSharedValues::get(std::string_view name) {
  std::lock_guard lock(m_);
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second.text;
}

// Takes no lock itself, as m_ is not recursive and getMany already holds it. The result carries
// the spelling asked for, not the stored one.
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

// Writing without a fade time also ends an earlier one: put drops the old pair, and the sweep no
// longer touches the value.
void LocalSharedValues::set(std::string_view name, std::string_view value) {
  std::lock_guard lock(m_);
  put(name, {std::string(value), std::nullopt});
}

void LocalSharedValues::remove(std::string_view name) {
  std::lock_guard lock(m_);
  if (const auto it = values_.find(name); it != values_.end()) erase(it);
}

// change runs with m_ held, which makes the read and the write one step and lets it run exactly
// once. It must not call back into this object, or the thread would wait for itself.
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

SharedValues::Snapshot LocalSharedValues::readForChange(const std::vector<std::string>& names) {
  std::lock_guard lock(m_);
  Snapshot out;
  for (const std::string& n : names) {
    const auto it = values_.find(n);
    // A name without a value is recorded too, as not stored; writeSeen then accepts a write only
    // while it is still absent.
    out[n] = it == values_.end() ? Seen{} : Seen{it->second.text, true, it->second.revision};
  }
  return out;
}

std::vector<std::string> LocalSharedValues::writeSeen(Snapshot& seen, const Changes& changes) {
  std::lock_guard lock(m_);
  std::vector<std::string> missed;
  for (const auto& [name, next] : changes) {
    // A name that was not read before gets an empty Seen here, so its change passes only when no
    // value stands.
    Seen& was = seen[name];
    const auto it = values_.find(name);
    // Absent then and absent now stands, and so does an equal revision. A value read at revision 7
    // and set since by another thread carries a higher one, and is missed even when its text is
    // the same.
    const bool stands = it == values_.end() ? !was.stored : was.stored && was.revision == it->second.revision;
    if (!stands) {
      missed.push_back(name);
      // The caller's next round computes from this refreshed value, without a second read.
      was = it == values_.end() ? Seen{} : Seen{it->second.text, true, it->second.revision};
      continue;
    }
    if (next) {
      put(name, {next->text, next->fades});
      // revisions_ is the number put has just given this entry; m_ is still held, so no other
      // write can have moved it.
      was = Seen{next->text, true, revisions_};
    } else {
      if (it != values_.end()) erase(it);
      was = Seen{};
    }
  }
  return missed;
}

// byFade_ is ordered by time, so the loop looks only at its front and stops at the first value not
// yet due; one fading exactly at now stays. Each erase also takes the front pair out, which moves
// the loop on.
void LocalSharedValues::removeFaded(const Date& now) {
  std::lock_guard lock(m_);
  while (!byFade_.empty() && byFade_.begin()->first < now) erase(values_.find(byFade_.begin()->second));
}

std::optional<std::string> DatabaseSharedValues::get(std::string_view name) {
  const db::Recordset rs =
      conn_.query("SELECT ValueText FROM OA_SharedValue WHERE ValueName = ?", {std::string(name)});
  // A row with a null text is what a removal through writeSeen leaves until the sweep, so it
  // counts as no value.
  if (rs.eof() || rs["ValueText"].isNull()) return std::nullopt;
  return rs["ValueText"].toText();
}

SharedValues::Found DatabaseSharedValues::getMany(const std::vector<std::string>& names) {
  return valuesOf(readForChange(names));
}

// Ignores the current value but still goes through update, for its insert-or-update choice, the
// revision check and the cleared FadeTime.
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
      // No row stands: change is told so, and when it wants none either there is nothing to write.
      const std::optional<std::string> next = change(std::nullopt);
      if (!next) return;
      // Another host may insert the same name first: then read its row.
      if (conn_.execute("INSERT INTO OA_SharedValue (ValueName, ValueText, Revision, ChangeTime)"
                        " VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING",
                        {key, *next, freshRevision(), db::databaseNow()}) == 1)
        return;
      // The insert added no row because the name has one by now; the next round reads that row and
      // asks change again.
      continue;
    }
    const Value revision = rs["Revision"];
    std::optional<std::string> current;
    if (!rs["ValueText"].isNull()) current = rs["ValueText"].toText();
    const std::optional<std::string> next = change(current);
    // Setting FadeTime to NULL keeps the sweep away from a value written here. When change wants
    // no value the row itself is deleted, also one that stood empty.
    const long long changed =
        next ? conn_.execute("UPDATE OA_SharedValue SET ValueText = ?, Revision = Revision + 1,"
                             " ChangeTime = ?, FadeTime = NULL WHERE ValueName = ? AND Revision = ?",
                             {*next, db::databaseNow(), key, revision})
             : conn_.execute("DELETE FROM OA_SharedValue WHERE ValueName = ? AND Revision = ?",
                             {key, revision});
    // No row touched means that the revision moved or the row went after the read, so the whole
    // step is done again.
    if (changed == 1) return;
  }
}

namespace {

// With a lifetime of 30, a value read at 100 is young at 129 but not at 130, nor at 99 after the
// clock was set back. An infinite lifetime leaves only the test for a clock set back.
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
    // Noted before the read starts, so that keep can tell what was kept or forgotten while the
    // read ran. The lock is released meanwhile, and a slow read holds up no one who finds a kept
    // value.
    since = stamps_;
  }
  std::optional<std::string> value = values.get(name);
  keep(std::move(key), value, now, since, lifetime, IfAbsent::Add);
  return value;
}

std::optional<std::string> RecentValues::read(SharedValues& values, std::string_view name, double now,
                                              double lifetime, Fresh fresh) {
  if (lifetime <= 0) return values.get(name);
  std::uint64_t since = 0;
  {
    std::lock_guard lock(m_);
    if (const auto it = kept_.find(toLowerAscii(name));
        fresh == Fresh::Kept && it != kept_.end() && isYoung(it->second.at, now, lifetime))
      return it->second.value;
    // Taken under the lock even with Fresh::Read, since keep needs to know where the order of
    // stamps stood before the read.
    since = stamps_;
  }
  std::optional<std::string> value = values.get(name);
  keep(toLowerAscii(name), value, now, since, lifetime, IfAbsent::Skip);
  return value;
}

void RecentValues::set(SharedValues& values, std::string_view name, std::string_view value, double now,
                       double lifetime) {
  // Stored first, kept after: when the write throws, no value is remembered that the store does
  // not have.
  values.set(name, value);
  if (lifetime > 0) keep(toLowerAscii(name), std::string(value), now, std::nullopt, lifetime, IfAbsent::Add);
}

void RecentValues::forget() {
  std::lock_guard lock(m_);
  kept_.clear();
  // Raising the stamp shuts out reads still under way. One begun at stamp 5 finds forgotAt_ at 6
  // and is dropped by keep; one begun afterwards notes 6 and is kept.
  forgotAt_ = ++stamps_;
}

void RecentValues::holdWhile(std::string_view mark) {
  std::lock_guard lock(m_);
  if (mark_ == mark) return;
  // The first mark is the one what this host keeps was read under.
  const bool first = !mark_;
  mark_ = std::string(mark);
  if (first) return;
  // The steps of forget(), written out because m_ is already held here.
  kept_.clear();
  forgotAt_ = ++stamps_;
}

void RecentValues::keep(std::string key, std::optional<std::string> value, double at,
                        std::optional<std::uint64_t> since, double lifetime, IfAbsent absent) {
  std::lock_guard lock(m_);
  // A read begun before the values were forgotten may hold what went.
  if (since && *since < forgotAt_) return;
  const auto it = kept_.find(key);
  if (it == kept_.end() && absent == IfAbsent::Skip) return;
  // A read that began before a write of this host, or before a read kept
  // since, may hold the older value: it never replaces theirs.
  if (it != kept_.end() && since && it->second.stamp > *since) return;
  // The stamp grows with each value kept, so a read that noted a smaller number knows this one
  // came later.
  Kept kept{std::move(value), at, ++stamps_};
  if (it != kept_.end()) {
    it->second = std::move(kept);
    return;
  }
  // Only accounts that sign in are kept, but reads that have grown old
  // go now and then, so the memory follows the accounts in use.
  if (kept_.size() >= sweepAt_) {
    // Reached only when the key is not held, so the sweep cannot take an entry that is about to be
    // replaced. The time and lifetime of the present call judge all entries; with kForever hardly
    // any go.
    std::erase_if(kept_, [&](const auto& entry) { return !isYoung(entry.second.at, at, lifetime); });
    // Doubling spaces the sweeps out: with 1500 entries left the next comes at 3000, with 200 left
    // at 1024.
    sweepAt_ = std::max<std::size_t>(1024, 2 * kept_.size());
  }
  kept_.emplace(std::move(key), std::move(kept));
}

// own must outlive the use of the returned reference, as it may hold the connection behind it. A
// write on a separate connection neither waits for the page's commit nor goes with its rollback.
db::Connection& DatabaseSharedValues::outsideTransaction(std::unique_ptr<db::Connection>& own) {
  if (!conn_.inTransaction()) return conn_;
  if (!open_) throw db::DbError(db::kProviderError, "The shared values need a connection of their own");
  own = open_();
  return *own;
}

SharedValues::Snapshot DatabaseSharedValues::readForChange(const std::vector<std::string>& names) {
  Snapshot out;
  // The query returns only names that have a row, so the others are entered beforehand as not
  // stored.
  for (const std::string& n : names) out[n] = Seen{};
  // Without names the VALUES list would be empty, which is no valid SQL.
  if (names.empty()) return out;
  // A join with the names, not an IN list: the server engine compares text
  // through functions, and an IN list of them scans the whole table, each
  // row against every name; the join hashes or uses the index.
  std::string sql = "SELECT v.ValueName, v.ValueText, v.Revision FROM OA_SharedValue v JOIN (VALUES ";
  std::vector<Value> params;
  params.reserve(names.size());
  for (const std::string& n : names) {
    sql += params.empty() ? "(?)" : ", (?)";
    params.emplace_back(n);
  }
  // column1 is the name the engine itself gives the only column of an unnamed VALUES list.
  sql += ") AS n ON v.ValueName = n.column1";
  for (const db::Row& row : conn_.query(sql, params)) {
    // The map ignores letter case, so a row spelled differently still fills the entry made for the
    // name as asked.
    Seen& s = out[row["ValueName"].toText()];
    s.stored = true;
    s.revision = row["Revision"].toInt64();
    if (!row["ValueText"].isNull()) s.text = row["ValueText"].toText();
  }
  return out;
}

// One statement for all the changes: each row is written only when its
// revision is still the one read (a new row: when none has been made
// meanwhile), and the rows written name themselves.
std::vector<std::string> DatabaseSharedValues::writeSeen(Snapshot& seen, const Changes& changes) {
  // What was sent for each name, kept so that seen can be brought up to date without reading the
  // written rows back.
  struct Sent {
    std::string name;
    std::optional<std::string> text;
    long long revision;
  };
  std::vector<Sent> sent;
  std::vector<Value> params;
  std::string rows;
  const Date now = db::databaseNow();
  for (const auto& [name, next] : changes) {
    const Seen& was = seen[name];
    if (!next && !was.text) continue;  // nothing stands to remove
    // The statement checks the old revision through the new one: a row read at 41 is sent as 42,
    // and the update applies only where the row still holds 42 - 1. A random start for a new row
    // practically never fits a row someone else made meanwhile.
    const long long revision = was.stored ? was.revision + 1 : freshRevision();
    rows += rows.empty() ? "(?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?)";
    // In the order of the statement's columns. A removal sends a null text and the present time as
    // FadeTime, which hands the row to the next sweep.
    params.insert(params.end(), {Value(name), next ? Value(next->text) : Value::null(), Value(revision), Value(now),
                                 next ? Value(next->fades) : Value(now)});
    sent.push_back({name, next ? std::optional<std::string>(next->text) : std::nullopt, revision});
  }
  // Happens when the changes only remove what is already gone; returning no missed names also ends
  // the loop in updateTogether.
  if (sent.empty()) return {};
  std::unique_ptr<db::Connection> own;
  db::Connection& c = outsideTransaction(own);
  const db::Recordset written = c.query(
      "INSERT INTO OA_SharedValue (ValueName, ValueText, Revision, ChangeTime, FadeTime) VALUES " + rows +
          " ON CONFLICT (ValueName) DO UPDATE SET ValueText = excluded.ValueText, Revision = excluded.Revision,"
          " ChangeTime = excluded.ChangeTime, FadeTime = excluded.FadeTime"
          " WHERE OA_SharedValue.Revision = excluded.Revision - 1"
          " RETURNING ValueName",
      params);
  // RETURNING gives the spelling the row holds, which may differ in letter case from the one sent,
  // hence the ILess set.
  std::set<std::string, ILess> done;
  for (const db::Row& row : written) done.insert(row["ValueName"].toText());
  std::vector<std::string> missed;
  for (const Sent& x : sent) {
    if (done.count(x.name)) {
      seen[x.name] = Seen{x.text, true, x.revision};
    } else {
      missed.push_back(x.name);
    }
  }
  if (missed.empty()) return missed;
  // Counted once for the call, however many names were missed.
  ++retries_;
  for (auto& [name, now] : readForChange(missed)) seen[name] = std::move(now);
  return missed;
}

// The revision moves on without being checked, so this write wins over what stands, while an
// update that read the row earlier finds its revision stale and reads again.
void DatabaseSharedValues::setHere(std::string_view name, const Fading& value) {
  conn_.execute(
      "INSERT INTO OA_SharedValue (ValueName, ValueText, Revision, ChangeTime, FadeTime) VALUES (?, ?, ?, ?, ?)"
      " ON CONFLICT (ValueName) DO UPDATE SET ValueText = excluded.ValueText, Revision = OA_SharedValue.Revision + 1,"
      " ChangeTime = excluded.ChangeTime, FadeTime = excluded.FadeTime",
      {std::string(name), value.text, freshRevision(), db::databaseNow(), value.fades});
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
    // The fade time is tested again in the DELETE: a row written anew since the list was read,
    // with a later time or none, stays.
    for (const db::Row& row : rs)
      c.execute("DELETE FROM OA_SharedValue WHERE ValueName = ? AND FadeTime < ?", {row["ValueName"], now});
    // A short batch is the last: 1200 faded rows take batches of 500, 500 and 200. After exactly
    // 500 one more query finds none and ends the loop.
    if (rs.recordCount() < kBatch) return;
  }
}

// Letter case is ignored here as in the stores, so each spelling of a name leads to the same
// store.
bool isSignInValue(std::string_view name) {
  return std::any_of(config::kSignInValuePrefixes.begin(), config::kSignInValuePrefixes.end(),
                     [&](std::string_view prefix) {
                       return name.size() >= prefix.size() && iequals(name.substr(0, prefix.size()), prefix);
                     }) ||
         iequals(name, config::kSignInsRestoredValue);
}

SharedValues::Found SplitSharedValues::getMany(const std::vector<std::string>& names) {
  std::vector<std::string> inMemory, inDatabase;
  for (const std::string& n : names) (isSignInValue(n) ? inDatabase : inMemory).push_back(n);
  Found out = inMemory.empty() ? Found{} : memory_.getMany(inMemory);
  // The two results share no name, since the split depends on the name alone, so merge leaves
  // nothing behind.
  if (!inDatabase.empty()) out.merge(database_.getMany(inDatabase));
  return out;
}

SharedValues::Snapshot SplitSharedValues::readForChange(const std::vector<std::string>& names) {
  std::vector<std::string> inMemory, inDatabase;
  for (const std::string& n : names) (isSignInValue(n) ? inDatabase : inMemory).push_back(n);
  Snapshot out = memory_.readForChange(inMemory);
  if (!inDatabase.empty()) out.merge(database_.readForChange(inDatabase));
  return out;
}

std::vector<std::string> SplitSharedValues::writeSeen(Snapshot& seen, const Changes& changes) {
  Changes inMemory, inDatabase;
  // Each store checks its own names by its own revisions, and the missed names of both go back
  // together, so updateTogether repeats just those.
  for (const auto& [name, next] : changes) (isSignInValue(name) ? inDatabase : inMemory).emplace(name, next);
  // Each form brings only its own names of `seen` up to date.
  std::vector<std::string> missed = inMemory.empty() ? std::vector<std::string>{} : memory_.writeSeen(seen, inMemory);
  if (!inDatabase.empty())
    for (std::string& name : database_.writeSeen(seen, inDatabase)) missed.push_back(std::move(name));
  return missed;
}

void SplitSharedValues::removeFaded(const Date& now) {
  memory_.removeFaded(now);
  database_.removeFaded(now);
}

SharedValues& sharedValues(PageContext& ctx) {
  if (!ctx.conn) return ctx.env.sharedValues;
  // Made anew when the page has come to use another connection, because the object holds a
  // reference to the one it was made with.
  if (!ctx.sharedOnDb || ctx.sharedOnDb->connection() != ctx.conn.get()) {
    // The opener refers to ctx and is called only when a step meets an open transaction, so ctx
    // must stay in place as long as this object is used.
    ctx.sharedOnDb = std::make_unique<DatabaseSharedValues>(*ctx.conn, [&ctx] { return openConnection(ctx); });
    // The split form refers to the object just replaced and would be left pointing at a destroyed
    // one.
    ctx.sharedSplit.reset();
  }
  if (ctx.conn->engine() != "sqlite") return *ctx.sharedOnDb;
  if (!ctx.sharedSplit) ctx.sharedSplit = std::make_unique<SplitSharedValues>(ctx.env.sharedValues, *ctx.sharedOnDb);
  return *ctx.sharedSplit;
}

// Without a connection the answer is false, in line with sharedValues, which then falls back to
// the values in ctx.env.
bool valuesShareHosts(PageContext& ctx) { return ctx.conn && ctx.conn->engine() != "sqlite"; }

}  // namespace lumora::runtime::frame
