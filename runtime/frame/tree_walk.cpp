// Whole-number arguments and the loop and depth guard of the tree walks.
#include "runtime/frame/tree_walk.h"

#include <cmath>

#include "platform/value/vb.h"

namespace lumora::runtime::frame {

// Turns arguments into whole-number keys and collects the keys of a stored subtree. subTree starts
// the list and the walk with the root, and gatherBelow extends both depth first, sharing one
// visited set across all branches.
long long wholeNumber(const Value& v) {
  if (v.isNull()) throw VbError(vberr::kInvalidNull, "Invalid use of Null");
  if (v.kind() == Value::Kind::Int || v.kind() == Value::Kind::Bool) return v.toInt64();
  if ((v.kind() == Value::Kind::Double || v.isText()) && vb::isNumeric(v)) {
    const double d = v.toDouble();
    if (std::floor(d) == d && std::fabs(d) < 9.0e15) return static_cast<long long>(d);
  }
  throw VbError(vberr::kTypeMismatch, "Type mismatch");
}

namespace {

void gatherBelow(PageContext& ctx, std::string_view childrenSql, TreeWalk& walk, long long key,
                 int depth, std::vector<long long>& keys) {
  // Tested before the query, for leaves too: with a limit of 64, a node found 64 levels below the
  // root makes the next call, at depth 65, throw.
  walk.checkDepth(depth);
  for (const auto& row : ctx.db().query(childrenSql, {key})) {
    const long long child = row[0].toInt64();
    // With 1 above 2 and 2 above 1, the walk from 1 skips the second 1 and gives 1, 2.
    if (!walk.reach(child)) continue;
    keys.push_back(child);
    gatherBelow(ctx, childrenSql, walk, child, depth + 1, keys);
  }
}

}  // namespace

std::vector<long long> subTree(PageContext& ctx, std::string_view childrenSql, long long root) {
  std::vector<long long> keys{root};
  TreeWalk walk(root);
  gatherBelow(ctx, childrenSql, walk, root, 1, keys);
  return keys;
}

void TreeWalk::checkDepth(int depth) const {
  if (!within(depth)) throw VbError(28, "Out of stack space");
}

}  // namespace lumora::runtime::frame
