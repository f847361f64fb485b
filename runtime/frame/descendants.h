// The two stored trees that pages walk by ParentID (departments and
// help-desk request types) and their descendant lists: the keys below a
// node, which the department scope and the department and request-type
// filters of list pages test against. The option lists that draw the same
// trees are in runtime/output/trees.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::frame {

// One tree table: its children query and the columns the walks read.
struct StoredTree {
  std::string_view writerName;     // routine of the option writer's reports
  std::string_view collectorName;  // routine of the descendant collector's reports
  std::string_view childrenSql;    // key and shown name of the rows below ?
  std::string_view keyColumn;
  std::string_view nameColumn;
  // Key, shown name and ParentID of every row, in key order: an option list
  // reads the tree once instead of once per node.
  std::string_view wholeTreeSql;
};

inline constexpr StoredTree kDepartmentTree{
    "tabshowdepartmentchild", "departmentchild",
    "SELECT DepartMentID, DepartName FROM ZQ_Department WHERE ParentID = ?", "DepartMentID",
    "DepartName",
    "SELECT DepartMentID, DepartName, ParentID FROM ZQ_Department ORDER BY DepartMentID"};
inline constexpr StoredTree kRequestTypeTree{
    "tabshowreqtypechild", "reqtypechild",
    "SELECT ReqTypeID, ReqTypeName FROM ZQ_ReqType WHERE ParentID = ?", "ReqTypeID", "ReqTypeName",
    "SELECT ReqTypeID, ReqTypeName, ParentID FROM ZQ_ReqType ORDER BY ReqTypeID"};

// Extends ctx.departmentChildList with the keys below `key`, depth first,
// joined by ","; an empty list first becomes the key itself.
void departmentchild(PageContext& ctx, const Value& key);
// The same over the request types, on ctx.reqTypeChildList.
void reqtypechild(PageContext& ctx, const Value& key);

}  // namespace lumora::runtime::frame
