// The folder and plan right walks.
#include "runtime/access/menu_rights.h"

#include <optional>
#include <string>
#include <vector>

#include "runtime/access/funlist.h"
#include "runtime/access/rights.h"
#include "runtime/frame/tree_walk.h"

namespace lumora::runtime::access {
namespace {

struct Family {
  std::string_view prefix;
  std::string KeyWalk::*list;
  std::string_view parentSql;
  std::string_view collector, walker, lookup;
  // Plan keys are read at full width; folder keys keep the 16-bit reading.
  bool wholeKeys = false;
};

const Family kFolders{"CHKDOC", &KeyWalk::FolderKeyList,
                      "SELECT ParentID FROM ZQ_Catalog WHERE ZQID = ?",
                      "selectdocparent", "parentclassmy", "getp"};
const Family kPlans{"CHKPMC", &KeyWalk::PlanKeyList,
                    "SELECT ParentID FROM OA_Work_Plan WHERE ZQID = ?",
                    "selectpmcparent", "pmparentclassmy", "pmgetp", true};

// Split as the page language does, except that the empty text has no parts.
std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t p = text.find(sep, start);
    parts.emplace_back(text.substr(start, p == std::string_view::npos ? text.npos : p - start));
    if (p == std::string_view::npos) return parts;
    start = p + 1;
  }
}

// Every occurrence, scanning left to right, occurrences not overlapping.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t p = text.find(from); p != std::string_view::npos; p = text.find(from, start)) {
    out.append(text.substr(start, p - start)).append(to);
    start = p + from.size();
  }
  out.append(text.substr(start));
  return out;
}

// The parent key as decimal text; empty when the row is missing or the
// look-up failed (reported).
std::string parentOf(PageContext& ctx, const Family& f, long long key) {
  return guard(ctx, f.lookup, [&]() -> std::string {
    const db::Recordset rs = ctx.db().query(f.parentSql, {key});
    if (rs.eof()) return {};
    return rs["ParentID"].cstr();
  });
}

// Climbs from key to the top of its tree; a granted ancestor still in the
// working list replaces WalkKey and leaves the list. A key met twice means
// the stored tree loops, and a chain longer than kMaxWalkDepth is taken as
// broken: either stops the climb there, without a report.
void climb(PageContext& ctx, const Family& f, KeyWalk& walk, const std::string& start) {
  std::string& list = walk.*f.list;
  TreeWalk visited = TreeWalk::fromNothing(kMaxWalkDepth);
  std::string key = start;
  for (int depth = 1; visited.within(depth); ++depth) {
    const bool goOn = guard(ctx, f.walker, [&] {
      const long long k = f.wholeKeys ? Value(key).toInt64() : Value(key).toInt16();
      if (k < 1 || !visited.reach(k)) return false;
      const std::string parent = parentOf(ctx, f, k);
      if (parent.empty()) return false;
      const std::string marked = "*" + parent + "*";
      if (list.find(marked) != std::string::npos) {
        walk.WalkKey = parent;
        list = replaceAll(list, marked, "*");
      }
      key = parent;
      return true;
    });
    if (!goOn) return;
  }
}

// The keys of the family's codes in the lists of all the user's positions,
// in the order of the positions and of their lists.
std::vector<std::string> collectKeys(PageContext& ctx, const Family& f) {
  std::vector<std::string> keys;
  for (const std::string& item : split(ctx.session.get("OADuty").toText(), ',')) {
    if (item.empty()) throw VbError(5, "Invalid procedure call or argument");
    const std::string key = item.substr(0, item.find('*'));
    if (key.empty()) continue;
    // The lists the rights test has read in this request serve here too.
    const std::optional<std::string> list = positionFunList(ctx, Value(key).toInt32());
    if (!list) continue;
    for (std::string& k : funlist::keysOf(*list, f.prefix)) keys.push_back(std::move(k));
  }
  return keys;
}

void collect(PageContext& ctx, const Family& f, KeyWalk& walk) {
  guard(ctx, f.collector, [&] {
    std::string& list = walk.*f.list;
    list = "*";
    for (const std::string& key : collectKeys(ctx, f)) list += key + "*";
    walk.TopKeyList.clear();
    while (!isend(list)) {
      for (const std::string& part : split(list, '*')) {
        if (part.empty()) continue;
        walk.WalkKey = part;
        list = replaceAll(list, "*" + part + "*", "*");
        climb(ctx, f, walk, part);
        walk.TopKeyList += "*" + walk.WalkKey;
      }
    }
  });
}

}  // namespace

bool isend(std::string_view list) { return list.find_first_not_of('*') == std::string_view::npos; }

void selectdocparent(PageContext& ctx, KeyWalk& walk) { collect(ctx, kFolders, walk); }

void selectpmcparent(PageContext& ctx, KeyWalk& walk) { collect(ctx, kPlans, walk); }

}  // namespace lumora::runtime::access
