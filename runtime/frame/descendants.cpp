// Descendant lists of the department and request-type trees. Siblings come
// in the database's order; a loop in ParentID is not followed.
#include "runtime/frame/descendants.h"

#include <string>

#include "runtime/frame/helpers.h"
#include "runtime/frame/tree_walk.h"

namespace lumora::runtime::frame {
namespace {

// Appends each child before descending, so with 3 and 5 below 2 and 4 below 3 the list grows as
// "2,3,4,5". A child that walk.reach refuses is left out together with everything below it.
void collect(PageContext& ctx, const StoredTree& tree, TreeWalk& walk, long long key, int depth,
             std::string& list) {
  // Each level has its own guard: a failure in one subtree is reported there, its keys so far stay
  // in list, and the caller goes on with the next sibling.
  guard(ctx, tree.collectorName, [&] {
    walk.checkDepth(depth);
    for (const auto& row : ctx.db().query(tree.childrenSql, {key})) {
      const long long child = row[tree.keyColumn].toInt64();
      if (!walk.reach(child)) continue;
      list += "," + std::to_string(child);
      collect(ctx, tree, walk, child, depth + 1, list);
    }
  });
}

void collectchild(PageContext& ctx, const StoredTree& tree, const Value& key, std::string& list) {
  walkFrom(ctx, tree.collectorName, key, [&](TreeWalk& walk, long long from) {
    // Only an empty list is seeded; a later call on a filled list adds just the keys below its own
    // key.
    if (list.empty()) list = std::to_string(from);
    collect(ctx, tree, walk, from, 1, list);
  });
}

}  // namespace

void departmentchild(PageContext& ctx, const Value& key) {
  collectchild(ctx, kDepartmentTree, key, ctx.departmentChildList);
}

void reqtypechild(PageContext& ctx, const Value& key) {
  collectchild(ctx, kRequestTypeTree, key, ctx.reqTypeChildList);
}

}  // namespace lumora::runtime::frame
