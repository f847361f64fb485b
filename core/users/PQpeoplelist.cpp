// The active staff (system and non-system accounts) of the administrator's
// departments, a page at a time, with the departed mark and the delete.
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
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"table.css\">\n"
    "<script language=\"javascript\" src=\"type.js\"></script>\n"
    "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n"
    "<script language=\"javascript\">\n"
    "function ClerkQuit(U, T) {\n"
    "  if (confirm(\"员工\" + T + \"真的离职了吗？\"))\n"
    "    window.location.href = \"PeopleList.asp?QuitUser=\" + encodeURIComponent(U);\n"
    "}\n"
    "</script>\n"
    "</head>\n"
    "<body bgcolor=\"#FFFFFF\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\n"
    "<form name=\"searchform\" id=\"searchform\" method=\"post\" action=\"PeopleList.asp?action=search\">\n";

constexpr std::string_view kAddButton =
    "&nbsp;<input type=\"button\" value=\"添加\" class=\"buttons02\" id=\"BtnClear\" name=\"BtnClear\" "
    "onclick=\"window.location.href='PeopleInfor.asp?AddOrEdit=add'\">";

// Sets a listed account departed, when the viewer may act on it.
void markDeparted(runtime::PageContext& ctx, const std::optional<DepartmentScope>& scope) {
  const Value name = ctx.request["QuitUser"];
  if (name.isBlank() || iequals(name.toText(), "sa") || !scope) return;
  const db::Recordset rs = ctx.db().query(
      "SELECT DepartMentID FROM ZQ_UserInfor WHERE UserName = ? AND AccountState IN (?, ?)",
      {name, "1", "2"});
  if (rs.eof() || !scope->covers(rs["DepartMentID"])) return;
  // A departed account signs in no more: its sessions end, the page's own
  // too.
  if (ctx.db().execute("UPDATE ZQ_UserInfor SET AccountState = ? WHERE UserName = ?", {"3", name}) > 0)
    runtime::endStaffSessions(ctx, name.toText(), runtime::OwnSession::Ends);
}

// The edit icon for every row; the departed and delete icons except for "sa".
std::string operations(const db::Row& row) {
  const Value& account = row["UserName"];
  std::string o = "<td width=\"70\">&nbsp;<a href=\"PeopleInfor.asp?AddOrEdit=edit&UserName=" +
                  html::attr(url::param(account)) +
                  "\"><img src=\"images/L_EDIT.GIF\" border=\"0\" alt=\"修改员工信息\"></a>";
  if (account.toText() == "sa") return o + "- - </td>";
  return o + actionAndDelete(row, "images/L_quit.GIF", "员工离职", "ClerkQuit") + "</td>";
}

}  // namespace

void PQpeoplelist::I_init(runtime::PageContext& ctx) {
  listStartups(ctx);
  ctx.session.set("CurrentURL", "PeopleList.asp");
  const bool all = runtime::haspower(ctx, "CHKHRS03");
  if (!all && !runtime::haspower(ctx, "CHKHRS04")) runtime::endPage();
  const std::optional<DepartmentScope> scope = departmentScope(ctx, all);

  markDeparted(ctx, scope);
  ctx.response.write(kHead);
  writePeopleList(ctx, scope, {"1", "2"}, kPeopleFields,
                  {"用户信息管理", {"操作"}, " width=\"70\"", resumeLink, operations},
                  {kPeopleKinds, search::RadioOrder::NewFirst, "searchform", "在", "中查找", kAddButton});
  ctx.response.write("</form>\n</body></html>\n");
}

}  // namespace lumora::core::users
