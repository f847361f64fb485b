// Named counters: the numbers the materials pages hand out (material codes
// per second class, class ids, bill numbers per kind), each taken inside
// the transaction that writes the row it numbers, so two saves at once
// never get one number and a number is never given twice, not even after
// the row that carried it was deleted.
#pragma once

#include <functional>
#include <string_view>

#include "platform/db/db.h"

namespace lumora::materials {

// The highest number already in use under a name, read from the stored rows
// (0 when none is).
using StoredHighest = std::function<long long(db::Connection&)>;

// The next number of `name` (not empty): one more than the last number it
// handed out. A name used for the first time starts after the highest
// number the stored rows already carry, so a database kept before the
// counters existed goes on where its rows end. Must run inside the
// caller's writing transaction: the counter's row stays locked until that
// transaction ends, and a rollback takes the number back.
long long nextNumber(db::Connection& conn, std::string_view name, const StoredHighest& storedHighest);

// Holds the row of `name` until the caller's transaction ends, so that
// writers that hold the same name run one after the other (the finance
// check holds one name per material). Made like a counter's row.
void holdName(db::Connection& conn, std::string_view name);

}  // namespace lumora::materials
