// Counters in CS_NamedCounter. Taking a number is an UPDATE of the name's
// row, which holds the row (PostgreSQL) or the database (SQLite's
// immediate transactions) until the caller commits. A new name is made
// under the lock row '', so two first uses at once cannot both insert it.
#include "materials/named_counter.h"

#include <cassert>

namespace lumora::materials {
namespace {

constexpr std::string_view kStep =
    "UPDATE CS_NamedCounter SET LastNumber = LastNumber + 1 WHERE CounterName = ?";

}  // namespace

long long nextNumber(db::Connection& conn, std::string_view name, const StoredHighest& storedHighest) {
  assert(conn.inTransaction() && "a number is taken inside the transaction that writes its row");
  assert(!name.empty() && "the empty name is the lock row");
  if (conn.execute(kStep, {Value(name)}) == 0) {
    conn.execute(kStep, {Value("")});
    // Another first use may have made the row while this one waited.
    if (conn.execute(kStep, {Value(name)}) == 0)
      conn.execute("INSERT INTO CS_NamedCounter (CounterName, LastNumber) VALUES (?, ?)",
                   {Value(name), Value(storedHighest(conn) + 1)});
  }
  return conn.scalar("SELECT LastNumber FROM CS_NamedCounter WHERE CounterName = ?", {Value(name)}).toInt64();
}

void holdName(db::Connection& conn, std::string_view name) {
  nextNumber(conn, name, [](db::Connection&) { return 0LL; });
}

}  // namespace lumora::materials
