// What the walks over stored trees have in common: reading a whole-number
// argument the way the queries bind it, and the guard of a walk, a visited
// set and a depth limit, so a loop in ParentID stops the walk, never the
// server. The tree functions of the shared library walk down with it; the
// right walks of the menus climb parent chains with it.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/value/value.h"
#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::frame {

// Deeper trees are reported as the run time reports a runaway recursion.
inline constexpr int kMaxTreeDepth = 64;

// A whole number for a key, level or node argument: Null fails with 94,
// an empty or non-whole value with 13 (it cannot be bound as a key).
// Not whole::read: this is the run time's own conversion ("1e3", "4.0", a
// Double field all pass) with its error numbers, as the pages' arguments had.
long long wholeNumber(const Value& v);

// The nodes one walk has reached, and how many levels it may go.
class TreeWalk {
 public:
  // A walk that starts at `start`, which counts as reached.
  explicit TreeWalk(long long start, int maxDepth = kMaxTreeDepth) : maxDepth_(maxDepth) {
    seen_.insert(start);
  }
  // A walk that has reached nothing yet.
  static TreeWalk fromNothing(int maxDepth = kMaxTreeDepth) { return TreeWalk(Nothing{}, maxDepth); }

  // False when the node was reached before: a node met again (a loop in the
  // stored tree) is skipped.
  bool reach(long long key) { return seen_.insert(key).second; }
  // Room for `nodes` at once, for a walk known to reach that many.
  void expect(std::size_t nodes) { seen_.reserve(nodes); }
  // Whether level `depth` (the first level is 1) lies within the limit.
  bool within(int depth) const { return depth <= maxDepth_; }
  // Throws "Out of stack space" past the limit.
  void checkDepth(int depth) const;

 private:
  struct Nothing {};
  TreeWalk(Nothing, int maxDepth) : maxDepth_(maxDepth) {}

  std::unordered_set<long long> seen_;
  int maxDepth_;
};

// The node and every node below it, each parent before its children:
// childrenSql selects the child keys of the one bound parent key. A node
// met again is not followed; a tree deeper than the limit throws.
std::vector<long long> subTree(PageContext& ctx, std::string_view childrenSql, long long root);

// The start of a tree function: under the standard error handler named
// `name`, reads the whole-number `start` and hands a fresh walk from there
// to `walker(walk, start)`, which writes or collects from level 1 down.
template <class Walker>
void walkFrom(PageContext& ctx, std::string_view name, const Value& start, Walker walker) {
  guard(ctx, name, [&] {
    const long long from = wholeNumber(start);
    TreeWalk walk(from);
    walker(walk, from);
  });
}

}  // namespace lumora::runtime::frame
