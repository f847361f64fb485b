// Department scope by the descendant list of the own department; folder
// scope by climbing ParentID from the folder to a granted folder. Both
// walks stop at a loop in the stored tree.
#include "runtime/access/scope.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string>

#include "runtime/access/funlist.h"
#include "runtime/access/rights.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/frame/descendants.h"
#include "platform/value/whole.h"

namespace lumora::runtime::access {
namespace {

bool isSa(PageContext& ctx) { return ctx.session.get("UserName").toText() == "sa"; }

// Pieces that whole::read does not accept are dropped without an error, so an empty list gives no
// keys.
std::vector<long long> splitKeys(std::string_view list, char sep) {
  std::vector<long long> keys;
  // For "3,8" the pieces start at 0 and 2. The last one ends at the list's size, which sets from
  // to 4, past the size of 3, and ends the loop.
  for (std::size_t from = 0; from <= list.size();) {
    const std::size_t at = std::min(list.find(sep, from), list.size());
    if (const auto key = whole::read(list.substr(from, at - from), whole::kKindKey)) keys.push_back(*key);
    from = at + 1;
  }
  return keys;
}

// A missing row and a Null ParentID both give nullopt, and the climb ends the same way for either.
std::optional<long long> parentOfFolder(PageContext& ctx, long long folder) {
  const db::Recordset rs = ctx.db().query("SELECT ParentID FROM ZQ_Catalog WHERE ZQID = ?", {folder});
  if (rs.eof() || rs["ParentID"].isNull()) return std::nullopt;
  return rs["ParentID"].toInt64();
}

// Whether a granted folder stands above the folder (the folder itself not
// counted). The climb ends at the top, at a missing row or at a loop.
bool hasGrantedAncestor(PageContext& ctx, long long folder, const std::set<long long>& granted) {
  TreeWalk walk(folder, 256);
  std::optional<long long> parent = parentOfFolder(ctx, folder);
  for (int depth = 1; parent && *parent != 0 && walk.within(depth); ++depth) {
    // By the time the climb comes round again, the folders on it have been tested, except the
    // starting one, which does not count; so false is the full answer.
    if (!walk.reach(*parent)) return false;  // back at a folder of this climb
    if (granted.count(*parent)) return true;
    parent = parentOfFolder(ctx, *parent);
  }
  return false;
}

}  // namespace

std::optional<long long> ownDepartment(PageContext& ctx) {
  return whole::read(ctx.session.get("DepartMentID").toText(), whole::kKindKey);
}

bool keepsAllDepartments(PageContext& ctx) {
  return isSa(ctx) || haspower(ctx, "CHKHRS01");
}

bool keepsDepartments(PageContext& ctx) {
  return keepsAllDepartments(ctx) || haspower(ctx, "CHKHRS02");
}

std::vector<long long> ownDepartmentAndBelow(PageContext& ctx) {
  const std::optional<long long> own = ownDepartment(ctx);
  if (!own) return {};
  // departmentchild leaves its result in this list of the request, so old keys must go first or
  // they would count as departments below. What a caller had there is lost.
  ctx.departmentChildList.clear();
  departmentchild(ctx, *own);
  return splitKeys(ctx.departmentChildList, ',');
}

bool inDepartmentScope(PageContext& ctx, long long department, Reach reach) {
  if (keepsAllDepartments(ctx)) return true;
  if (!haspower(ctx, "CHKHRS02")) return false;
  const std::optional<long long> own = ownDepartment(ctx);
  if (!own) return false;
  // Must come before the search: the list from ownDepartmentAndBelow includes the own department,
  // so the search would also allow changing or deleting it. It also spares the tree walk.
  if (department == *own) return reach == Reach::Under;
  const std::vector<long long> below = ownDepartmentAndBelow(ctx);
  return std::find(below.begin(), below.end(), department) != below.end();
}

bool keepsAllFolders(PageContext& ctx) {
  return isSa(ctx) || haspower(ctx, "CHKDOO01");
}

// The set puts the keys in order and drops repeats when several positions grant the same folder.
std::vector<long long> grantedFolders(PageContext& ctx) {
  std::set<long long> keys;
  const std::string duty = ctx.session.get("OADuty").toText();
  for (std::size_t from = 0; from < duty.size();) {
    const std::size_t at = std::min(duty.find(',', from), duty.size());
    const std::string_view item = std::string_view(duty).substr(from, at - from);
    // Moves on before the continue below; otherwise an item without a readable position would be
    // read again without end.
    from = at + 1;
    const std::optional<long long> position = whole::read(item.substr(0, item.find('*')), whole::kKindKey);
    if (!position) continue;
    for (const auto& row : ctx.db().query("SELECT FunList FROM ZQ_DutyPower WHERE ZQID = ?", {*position}))
      for (const std::string& key : funlist::keysOf(row["FunList"].toText(), "CHKDOC"))
        if (const auto folder = whole::read(key, whole::kKindKey)) keys.insert(*folder);
  }
  return {keys.begin(), keys.end()};
}

// With 4 and 9 granted and 9 somewhere below 4, the result is 4 alone. The order is that of
// granted, so it ascends when the input does.
std::vector<long long> topGrantedFolders(PageContext& ctx,
                                         const std::vector<long long>& granted) {
  const std::set<long long> grantedSet(granted.begin(), granted.end());
  std::vector<long long> tops;
  for (const long long folder : granted) {
    if (ctx.db().query("SELECT ZQID FROM ZQ_Catalog WHERE ZQID = ?", {folder}).eof()) continue;
    if (!hasGrantedAncestor(ctx, folder, grantedSet)) tops.push_back(folder);
  }
  return tops;
}

bool inFolderScope(PageContext& ctx, long long folder, Reach reach) {
  if (keepsAllFolders(ctx)) return true;
  const std::vector<long long> granted = grantedFolders(ctx);
  const std::set<long long> grantedSet(granted.begin(), granted.end());
  // With only 4 granted and 9 below it, a child may be added under 4 or 9, and 9 may be changed,
  // but not 4. Folder 4 itself can be changed once a folder above it is granted as well, which the
  // climb finds.
  if (reach == Reach::Under && grantedSet.count(folder)) return true;
  return hasGrantedAncestor(ctx, folder, grantedSet);
}

}  // namespace lumora::runtime::access
