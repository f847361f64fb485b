// The department options and the staff table of the people pickers.
#include "workplan/staff_picker.h"

#include "runtime/access/accounts.h"
#include "runtime/text/html.h"
#include "runtime/output/trees.h"

namespace lumora::workplan {

void writeScopeDepartments(runtime::PageContext& ctx, long long scope) {
  for (const auto& row : ctx.db().query(
           "SELECT DepartMentID, DepartName FROM ZQ_Department WHERE ParentID = ? ORDER BY OrderNumber, DepartMentID",
           {scope})) {
    ctx.response.write("<option value=\"" + html::attr(row["DepartMentID"]) + "\">" + html::text(row["DepartName"]) +
                       "</option>");
    runtime::tabshowdepartmentchild(ctx, row["DepartMentID"], 0, Value());
  }
}

std::string staffTableScript(runtime::PageContext& ctx) {
  const db::Recordset rs = ctx.db().query(
      "SELECT UserName, TureName, DepartMentID FROM ZQ_UserInfor WHERE " +
      runtime::standingSql(runtime::Standing::Staff) + " ORDER BY UserName");
  std::string out = "var TotalCount = " + std::to_string(rs.recordCount()) + ";\nvar UserArray = [[], [\"\"], [\"\"]];\n";
  long long i = 0;
  for (const auto& row : rs) {
    const std::string n = std::to_string(++i);
    out += "UserArray[1][" + n + "] = \"" + js::str(row["UserName"].toText() + "#" + row["DepartMentID"].toText()) +
           "\"; UserArray[2][" + n + "] = \"" + js::str(row["TureName"]) + "\";\n";
  }
  return out;
}

}  // namespace lumora::workplan
