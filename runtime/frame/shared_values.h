// Values every web host of one installation must see alike: the login
// failure counts and the application values pages share across users.
// A value may carry the time it fades at, after which it means nothing
// and a sweep removes it, so that counts kept for passing strangers do not
// pile up.
// Several hosts on one database server keep them in the database; a host on
// the embedded database (one host alone) keeps them in its own memory, save
// what a sign-in proves (isSignInValue), which outlives a restart there too.
// Session values are not among them: the balancer keeps a session on its
// host. Presence needs nothing here, it lives in ZQ_PersonOnLine already.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/frame/namespace.h"

namespace lumora::runtime::frame {

// Names compare without letter case, as the database compares them.
class SharedValues {
 public:
  // The new value for the current one (nullopt: none); nullopt removes it.
  using Change = std::function<std::optional<std::string>(const std::optional<std::string>&)>;

  virtual ~SharedValues() = default;
  using Found = std::map<std::string, std::string, ILess>;

  virtual std::optional<std::string> get(std::string_view name) = 0;
  // The values of the names that have one, read at once (one statement in
  // the database form), keyed by name.
  virtual Found getMany(const std::vector<std::string>& names) = 0;
  virtual void set(std::string_view name, std::string_view value) = 0;
  virtual void remove(std::string_view name) = 0;
  // Replaces the value by change(current) as one step: no other thread's or
  // host's update falls between the read and the write. change may run more
  // than once when another writer comes between; it must only compute.
  virtual void update(std::string_view name, const Change& change) = 0;

  // A value that means nothing once `fades` has passed.
  struct Fading {
    std::string text;
    Date fades;
  };
  // New values by name (nullopt removes one); names left out stay as they are.
  using Changes = std::map<std::string, std::optional<Fading>, ILess>;

  // A value as a step read it, with what a write needs to tell whether
  // another writer has come between since: every name asked for, with a
  // value or without.
  struct Seen {
    std::optional<std::string> text;
    bool stored = false;     // a value (or, in the database, its row) stood
    long long revision = 0;  // which one
  };
  using Snapshot = std::map<std::string, Seen, ILess>;
  // The values of the names as they stand, read at once (one statement in
  // the database form).
  virtual Snapshot readForChange(const std::vector<std::string>& names) = 0;
  // Writes each change whose value still stands as `seen` holds it, all
  // in one step (one statement in the database form, outside any
  // transaction the page holds), and brings `seen` up to date: the values
  // written, and those another writer changed as they stand now. Returns
  // the names that were not written. A removal in the database form
  // leaves the row empty, fading now, for the sweep: it costs no
  // statement of its own.
  virtual std::vector<std::string> writeSeen(Snapshot& seen, const Changes& changes) = 0;

  using ChangeTogether = std::function<Changes(const Found& current)>;
  // Changes the values of the names by change(current values): each value
  // becomes what change made of the values read, unless another writer
  // came between its read and its write; then change runs again on what
  // stands and only those values are written, until all are. change must
  // only compute. One statement to read and one to write when no writer
  // comes between.
  void updateTogether(const std::vector<std::string>& names, const ChangeTogether& change);
  // Removes the values whose fade time is before `now`, found by an index
  // of fade times.
  virtual void removeFaded(const Date& now) = 0;

  // The values of a snapshot that have one.
  static Found valuesOf(const Snapshot& seen);
};

// The in-process form: one host alone.
class LocalSharedValues final : public SharedValues {
 public:
  std::optional<std::string> get(std::string_view name) override;
  Found getMany(const std::vector<std::string>& names) override;
  void set(std::string_view name, std::string_view value) override;
  void remove(std::string_view name) override;
  void update(std::string_view name, const Change& change) override;
  Snapshot readForChange(const std::vector<std::string>& names) override;
  std::vector<std::string> writeSeen(Snapshot& seen, const Changes& changes) override;
  void removeFaded(const Date& now) override;

 private:
  struct Entry {
    std::string text;
    std::optional<Date> fades;
    long long revision = 0;
  };
  using Map = std::map<std::string, Entry, ILess>;
  void put(std::string_view name, Entry entry);
  void erase(Map::iterator it);
  // The values of those names held now; the caller holds m_.
  Found found(const std::vector<std::string>& names) const;
  std::mutex m_;
  Map values_;
  // The names of the values that fade, by fade time (names as values_ keeps them).
  std::set<std::pair<Date, std::string>> byFade_;
  long long revisions_ = 0;
};

// The database form: the table OA_SharedValue on the given connection. Each
// change is a single statement checked against the row's revision, so it
// needs no transaction. update works inside one the page holds; writeSeen
// writes on the connection when none is open there, else on one that
// `open` gives.
class DatabaseSharedValues final : public SharedValues {
 public:
  using Opener = std::function<std::unique_ptr<db::Connection>()>;
  explicit DatabaseSharedValues(db::Connection& conn, Opener open = {}) : conn_(conn), open_(std::move(open)) {}
  std::optional<std::string> get(std::string_view name) override;
  Found getMany(const std::vector<std::string>& names) override;
  void set(std::string_view name, std::string_view value) override;
  void remove(std::string_view name) override;
  void update(std::string_view name, const Change& change) override;
  Snapshot readForChange(const std::vector<std::string>& names) override;
  std::vector<std::string> writeSeen(Snapshot& seen, const Changes& changes) override;
  void removeFaded(const Date& now) override;
  // Sets the value, with its fade time, by one statement on the
  // connection itself, inside the transaction it holds if any: a value
  // that belongs with the page's own write. The last such write stands.
  void setHere(std::string_view name, const Fading& value);
  const db::Connection* connection() const { return &conn_; }
  // How often an update read again because another writer came between,
  // for the benches.
  long long retries() const { return retries_; }

 private:
  // The connection for a step of its own: conn_ when it holds no
  // transaction, else one opened into `own`.
  db::Connection& outsideTransaction(std::unique_ptr<db::Connection>& own);
  db::Connection& conn_;
  Opener open_;
  long long retries_ = 0;
};

// Whether the value is one of what a sign-in proves, which every engine
// keeps in the database (config::kSignInValuePrefixes).
bool isSignInValue(std::string_view name);

// The embedded engine's form: what a sign-in proves in the database, all
// else in the host's memory, so that a flood of failed tries takes no
// write lock there. A step over names of both kinds is a step on each.
class SplitSharedValues final : public SharedValues {
 public:
  SplitSharedValues(SharedValues& memory, SharedValues& database) : memory_(memory), database_(database) {}
  std::optional<std::string> get(std::string_view name) override { return of(name).get(name); }
  Found getMany(const std::vector<std::string>& names) override;
  void set(std::string_view name, std::string_view value) override { of(name).set(name, value); }
  void remove(std::string_view name) override { of(name).remove(name); }
  void update(std::string_view name, const Change& change) override { of(name).update(name, change); }
  Snapshot readForChange(const std::vector<std::string>& names) override;
  std::vector<std::string> writeSeen(Snapshot& seen, const Changes& changes) override;
  void removeFaded(const Date& now) override;

 private:
  SharedValues& of(std::string_view name) { return isSignInValue(name) ? database_ : memory_; }
  SharedValues& memory_;
  SharedValues& database_;
};

// What one host has read of a few shared values lately, so that a value a
// page reads on every view costs one read a while: a value read less than
// `lifetime` seconds ago is answered from memory. A value this host writes
// through it is kept at once; another host's write is seen once the kept
// read is older than the lifetime. Times are the clock's seconds; a clock
// set back makes every kept read old. A host that alone writes the values
// keeps them for ever (kForever) while a mark that anyone else who writes
// them changes (a restore) stays the one it holds them under.
class RecentValues {
 public:
  static constexpr double kForever = std::numeric_limits<double>::infinity();
  // name's value, from memory when this host read or wrote it less than
  // lifetime seconds before now (lifetime 0: always read).
  std::optional<std::string> get(SharedValues& values, std::string_view name, double now, double lifetime);
  // name's value, from memory as get() gives it, else read; a read replaces
  // what this host keeps of the name, and adds nothing when it keeps none
  // (names a sign-in is asked for are the sender's choice). With Fresh::Read
  // it is read however young the kept value.
  enum class Fresh { Kept, Read };
  std::optional<std::string> read(SharedValues& values, std::string_view name, double now, double lifetime,
                                  Fresh fresh = Fresh::Read);
  // Writes the value and keeps it; call it outside a transaction, since a
  // value kept from one that rolls back would stand for the lifetime.
  void set(SharedValues& values, std::string_view name, std::string_view value, double now, double lifetime);
  // Forgets every kept value, and what a read begun before it would keep:
  // the values may have changed behind this host (a restore).
  void forget();
  // Forgets them when `mark` is not the one they were kept under, which it
  // becomes.
  void holdWhile(std::string_view mark);

 private:
  struct Kept {
    std::optional<std::string> value;
    double at;              // when its reading began
    std::uint64_t stamp;    // the order in which it was kept
  };
  enum class IfAbsent { Add, Skip };
  // Keeps a value whose reading began at `at`, when the stamp was `since`,
  // unless a write or a later read was kept meanwhile; a write (no since)
  // is always kept.
  void keep(std::string key, std::optional<std::string> value, double at, std::optional<std::uint64_t> since,
            double lifetime, IfAbsent absent);

  std::mutex m_;
  std::unordered_map<std::string, Kept> kept_;
  std::uint64_t stamps_ = 0;
  std::uint64_t forgotAt_ = 0;  // the stamp of the last forget()
  std::optional<std::string> mark_;  // of holdWhile
  std::size_t sweepAt_ = 1024;
};

}  // namespace lumora::runtime::frame
