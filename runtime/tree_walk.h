// What the tree functions of the shared library have in common: reading a
// whole-number argument the way the queries bind it, and the guard of a walk
// over a stored tree, so a loop in ParentID stops the walk, never the server.
#pragma once

#include <set>

#include "platform/value/value.h"

namespace lumora::runtime {

// Deeper trees are reported as the run time reports a runaway recursion.
inline constexpr int kMaxTreeDepth = 64;

// A whole number for a key, level or node argument: Null fails with 94,
// an empty or non-whole value with 13 (it cannot be bound as a key).
long long wholeNumber(const Value& v);

// The nodes one walk has reached. A node met again (a loop in the stored
// tree) is skipped; a walk deeper than kMaxTreeDepth fails.
class TreeWalk {
 public:
  explicit TreeWalk(long long start) { seen_.insert(start); }
  // False when the node was reached before.
  bool reach(long long key) { return seen_.insert(key).second; }
  // Throws "Out of stack space" past the depth limit.
  static void checkDepth(int depth);

 private:
  std::set<long long> seen_;
};

}  // namespace lumora::runtime
