// The queue of forgotten-password requests of the administrator's scope,
// oldest first, each with its reset window and its "handled" link.
#include "core/users/pages.h"

#include "core/users/password_queue.h"
#include "core/users/people_list.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"

namespace lumora::core::users {
namespace {

constexpr std::string_view kHead =
    "<html><head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"table.css\">\n"
    "<script language=\"javascript\" src=\"type.js\"></script>\n"
    "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n"
    "</head>\n"
    "<body leftmargin=\"0\" topmargin=\"0\">\n"
    "<form name=\"info\" id=\"info\" method=\"POST\">\n";

db::Recordset requests(runtime::PageContext& ctx, const QueueViewer& viewer) {
  const std::string select =
      "SELECT r.ZQID, r.UserName, u.TureName, u.Sex, u.Telphone, u.Email, d.DepartName"
      " FROM ZQ_LosePassword r";
  const std::string joins =
      " LEFT JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID";
  if (viewer.all)
    return ctx.db().query(select + " LEFT JOIN ZQ_UserInfor u ON u.UserName = r.UserName" + joins +
                          " ORDER BY r.ZQID");
  const std::optional<Value> dept = requestKey(viewer.department);
  return ctx.db().query(select + " JOIN ZQ_UserInfor u ON u.UserName = r.UserName" + joins +
                            " WHERE u.DepartMentID = ? ORDER BY r.ZQID",
                        {dept ? *dept : Value(-1LL)});
}

void showcontent(runtime::PageContext& ctx, const db::Recordset& rs) {
  runtime::guard(ctx, "showcontent", [&] {
    std::string o = tableTop("忘记密码用户管理", 8);
    o += "<tr bgcolor=\"#E1E1E1\" height=\"21\">";
    for (const char* head :
         {"用户账号", "部门", "真实姓名", "性别", "电话", "电子邮件", "账户信息", "处理完毕"})
      o += "<td nowrap align=\"center\"><b><font color=\"#ff6000\">" + std::string(head) +
           "</font></b></td>";
    o += "</tr>\n";
    long long written = 0;
    for (const auto& row : rs) {
      // A request whose account has gone keeps its row, with empty cells.
      const std::string key = row["ZQID"].toText();
      o += kHoverRow;
      o += "<td>&nbsp;" + html::text(row["UserName"]) + "</td>";
      o += "<td>&nbsp;" + html::text(row["DepartName"]) + "</td>";
      o += "<td>&nbsp;" + html::text(row["TureName"]) + "</td>";
      o += "<td align=\"center\">&nbsp;" + html::text(row["Sex"]) + "</td>";
      o += "<td align=\"center\">&nbsp;" + html::text(row["Telphone"]) + "</td>";
      o += mailCell(row["Email"]);
      o += "<td align=\"center\"><a href=\"#\" onclick=\"" +
           html::attr("window.open('PeopLosePasswordReset.asp?ZQID=" + key +
                      "','','Width=350,Height=250,left=100,top=100'); return false;") +
           "\"><img src=\"images/info.GIF\" border=\"0\" alt=\"密码信息\"></a></td>";
      o += "<td align=\"center\"><a href=\"DelPassWord.asp?ZQID=" + key + "\">OK</a></td></tr>\n";
      ++written;
    }
    o += runtime::fillerRowsToPage(written, runtime::search::rowsPerPage(ctx), kHoverRow, 8);
    o += kTableEnd;
    ctx.response.write(o);
  });
}

}  // namespace

void PQpeoplosepasswor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  const std::optional<QueueViewer> viewer = queueViewer(ctx);
  if (!viewer) runtime::endPage();
  ctx.response.write(kHead);
  showcontent(ctx, requests(ctx, *viewer));
  ctx.response.write("</form>\n</body></html>\n");
}

}  // namespace lumora::core::users
