// Values every web host of one installation must see alike: the login
// failure counts and the application values pages share across users.
// A value may carry the time it fades at, after which it means nothing
// and a sweep removes it, so that counts kept for passing strangers do not
// pile up.
// Several hosts on one database server keep them in the database; a host on
// the embedded database (one host alone) keeps them in its own memory.
// Session values are not among them: the balancer keeps a session on its
// host. Presence needs nothing here, it lives in ZQ_PersonOnLine already.
#pragma once

#include <cstdint>
#include <functional>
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
  using ChangeTogether = std::function<Changes(const Found& current)>;
  // Changes the values of the names by change(current values) as one step:
  // no other thread's or host's writer of any of them falls between the
  // read and the writes. change runs once and must only compute. The
  // database form is one short transaction of its own, never inside one
  // the page holds, committed before this returns; its rows are made when
  // missing and locked in the order of the names, so that two steps never
  // wait on each other.
  virtual void updateTogether(const std::vector<std::string>& names, const ChangeTogether& change) = 0;
  // Removes the values whose fade time is before `now`, found by an index
  // of fade times.
  virtual void removeFaded(const Date& now) = 0;
};

// The in-process form: one host alone.
class LocalSharedValues final : public SharedValues {
 public:
  std::optional<std::string> get(std::string_view name) override;
  Found getMany(const std::vector<std::string>& names) override;
  void set(std::string_view name, std::string_view value) override;
  void remove(std::string_view name) override;
  void update(std::string_view name, const Change& change) override;
  void updateTogether(const std::vector<std::string>& names, const ChangeTogether& change) override;
  void removeFaded(const Date& now) override;

 private:
  struct Entry {
    std::string text;
    std::optional<Date> fades;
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
};

// The database form: the table OA_SharedValue on the given connection. Each
// change is a single statement checked against the row's revision, so it
// needs no transaction and works inside one the page holds. updateTogether
// runs its transaction on the connection when none is open there, else on
// one that `open` gives.
class DatabaseSharedValues final : public SharedValues {
 public:
  using Opener = std::function<std::unique_ptr<db::Connection>()>;
  explicit DatabaseSharedValues(db::Connection& conn, Opener open = {}) : conn_(conn), open_(std::move(open)) {}
  std::optional<std::string> get(std::string_view name) override;
  Found getMany(const std::vector<std::string>& names) override;
  void set(std::string_view name, std::string_view value) override;
  void remove(std::string_view name) override;
  void update(std::string_view name, const Change& change) override;
  void updateTogether(const std::vector<std::string>& names, const ChangeTogether& change) override;
  void removeFaded(const Date& now) override;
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

// What one host has read of a few shared values lately, so that a value a
// page reads on every view costs one read a while: a value read less than
// `lifetime` seconds ago is answered from memory. A value this host writes
// through it is kept at once; another host's write is seen once the kept
// read is older than the lifetime. Times are the clock's seconds; a clock
// set back makes every kept read old.
class RecentValues {
 public:
  // name's value, from memory when this host read or wrote it less than
  // lifetime seconds before now (lifetime 0: always read).
  std::optional<std::string> get(SharedValues& values, std::string_view name, double now, double lifetime);
  // name's value read afresh; it replaces what this host keeps of the
  // name, and adds nothing when it keeps none (names a sign-in is asked
  // for are the sender's choice).
  std::optional<std::string> read(SharedValues& values, std::string_view name, double now, double lifetime);
  // Writes the value and keeps it; call it outside a transaction, since a
  // value kept from one that rolls back would stand for the lifetime.
  void set(SharedValues& values, std::string_view name, std::string_view value, double now, double lifetime);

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
  std::size_t sweepAt_ = 1024;
};

}  // namespace lumora::runtime::frame
