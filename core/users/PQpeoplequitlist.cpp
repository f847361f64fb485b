// The departed staff of the administrator's departments, a page at a time,
// with the restore to the staff and the delete.
#include "core/users/pages.h"

#include "core/users/people_list.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::core::users {
namespace {

namespace search = runtime::search;

constexpr std::string_view kHead =
    "<html><head><title></title>\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">\n"
    "<script language=\"javascript\" src=\"type.js\"></script>\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"table.css\">\n"
    "<script language=\"javascript\">\n"
    "function ClerkReturn(U, T) {\n"
    "  if (confirm(\"真的要恢复员工\" + T + \"的职位吗？\"))\n"
    "    window.location.href = \"PeopleQuitList.asp?ReturnUser=\" + encodeURIComponent(U);\n"
    "}\n"
    "</script>\n"
    "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n"
    "</head>\n"
    "<body bgcolor=\"#FFFFFF\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\" "
    "link=\"#003399\" vlink=\"#003399\" alink=\"#003399\">\n"
    "<form name=\"searchform\" id=\"searchform\" method=\"post\" action=\"PeopleQuitList.asp?action=search\">\n";

// A departed account of the scope returns to the staff, without sign-in.
void restore(runtime::PageContext& ctx, const std::optional<DepartmentScope>& scope) {
  const Value name = ctx.request["ReturnUser"];
  if (name.isBlank() || !scope) return;
  const db::Recordset rs = ctx.db().query(
      "SELECT DepartMentID FROM ZQ_UserInfor WHERE UserName = ? AND AccountState = ?", {name, "3"});
  if (rs.eof() || !scope->covers(rs["DepartMentID"])) return;
  // Back as a staff account without sign-in: no session of it holds.
  if (ctx.db().execute("UPDATE ZQ_UserInfor SET AccountState = ? WHERE UserName = ? AND AccountState = ?",
                       {"2", name, "3"}) > 0)
    runtime::endStaffSessions(ctx, name.toText(), runtime::OwnSession::Ends);
}

std::string operations(const db::Row& row) {
  const Value& account = row["UserName"];
  if (account.toText() == "sa") return "<td width=\"70\">&nbsp;- - </td>";
  return "<td width=\"70\">&nbsp;" +
         actionAndDelete(row, "images/L_return.GIF", "恢复员工职位", "ClerkReturn") + "</td>";
}

}  // namespace

void PQpeoplequitlist::I_init(runtime::PageContext& ctx) {
  listStartups(ctx);
  ctx.session.set("CurrentURL", "PeopleQuitList.asp");
  if (!runtime::haspower(ctx, "CHKHRS05") && !runtime::haspower(ctx, "CHKHRS06"))
    runtime::endPage();
  // Leaving staff of all departments does not widen the scope; personnel
  // management of all departments does.
  const std::optional<DepartmentScope> scope =
      departmentScope(ctx, runtime::haspower(ctx, "CHKHRS03"));

  restore(ctx, scope);
  ctx.response.write(kHead);
  writePeopleList(ctx, scope, {"3"}, kPeopleFields,
                  {"离职用户信息管理", {"操作"}, " width=\"70\"", resumeLink, operations},
                  {kPeopleKinds});
  ctx.response.write("</form>\n</body></html>\n");
}

}  // namespace lumora::core::users
