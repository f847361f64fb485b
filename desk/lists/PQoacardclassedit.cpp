// The user's business-card classes: an inline list with an edit row and
// an add row. Only the user's own classes are listed, changed or deleted.
#include "desk/lists/pages.h"

#include "desk/inline_list.h"
#include "runtime/html.h"
#include "runtime/startup.h"

namespace lumora::desk::lists {
namespace {

constexpr OrderChecks kChecks{"请填写名片类别名称",
                              "请输入合法名片类别序号。",
                              "请输入合法名片类别序号，名片类别序号必须是数字形式。",
                              "请输入合法名片类别序号，名片类别序号不能为负数。",
                              "ClassNameA", "OrderNumberA", "ClassName", "OrderNumber"};

[[noreturn]] void refuse(runtime::PageContext& ctx, std::string_view msg) {
  ctx.response.redirect("MessageBoxReturn.asp?msg=" + url::param(msg));
  runtime::endPage();
}

void showcontent(runtime::PageContext& ctx, const db::Recordset& rows, const std::string& editKey) {
  runtime::guard(ctx, "showcontent", [&] {
    std::string o =
        "<div align=\"center\"><center>\n<table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" bgcolor=\"#ffffff\">\n"
        "<tr><td><font color=\"#ff6000\">&nbsp;<img src=\"images/arrow1.gif\">&nbsp;<b>名片夹类别维护</b></font></td>"
        "<td align=\"right\"><input type=\"button\" name=\"B2\" value=\"关 闭\" class=\"buttons02\" onclick=\"CloseDialog()\"></td></tr>\n"
        "<tr><td colspan=\"2\"><table bgcolor=\"#ebebeb\" border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#000000\" "
        "width=\"100%\" cellspacing=\"0\">\n<tr height=\"25\">"
        "<td bgcolor=\"#336699\" align=\"left\"><font color=\"#FFFFFF\">&nbsp;类别名称</font></td>"
        "<td bgcolor=\"#336699\" align=\"left\"><font color=\"#FFFFFF\">&nbsp;排列顺序</font></td>"
        "<td bgcolor=\"#336699\" align=\"center\"><font color=\"#FFFFFF\">操作</font></td></tr>\n"
        "<form id=\"modi\" name=\"modi\" method=\"post\" action=\"OA_CardClassEdit.asp\" onsubmit=\"return CheckEdit()\">"
        "<input type=\"hidden\" id=\"OAID\" name=\"OAID\" value=\"" + html::attr(editKey) + "\">\n";
    long long count = 0;
    for (const auto& r : rows) {
      o += kInlineListRow;
      if (r["OAID"].toText() == editKey) {
        o += "<td align=\"left\"><input type=\"text\" id=\"ClassName\" name=\"ClassName\" value=\"" +
             html::attr(r["ClassName"]) + "\"></td><td align=\"left\"><input type=\"text\" id=\"OrderNumber\" "
             "name=\"OrderNumber\" value=\"" + html::attr(r["OrderNumber"]) + "\"></td>"
             "<td align=\"center\"><input type=\"submit\" id=\"submit\" name=\"submit\" value=\"改\" class=\"buttonsShort\">"
             "<input type=\"button\" id=\"submit2\" name=\"submit2\" value=\"否\" class=\"buttonsShort\" "
             "onclick=\"window.location.href='OA_CardClassEdit.asp'\"></td></tr>\n";
      } else {
        o += "<td align=\"left\">" + html::text(r["ClassName"]) + "</td><td align=\"left\">" +
             html::text(r["OrderNumber"]) + "</td><td align=\"center\">" + rowLinks("OA_CardClassEdit.asp", r["OAID"]) +
             "</td></tr>\n";
      }
      ++count;
    }
    o += fillerRows(count, 3);
    o += "</form>\n<form id=\"frmAdd\" name=\"frmAdd\" method=\"post\" action=\"OA_CardClassEdit.asp\" onsubmit=\"return CheckAdd()\">"
         "<tr width=\"100%\" height=\"23\" bgcolor=\"#ffffff\">"
         "<td align=\"center\"><input type=\"text\" id=\"ClassNameA\" name=\"ClassNameA\" class=\"middletext\" maxlength=\"50\"></td>"
         "<td align=\"center\"><input type=\"text\" id=\"OrderNumberA\" name=\"OrderNumberA\" class=\"middletext\" maxlength=\"50\"></td>"
         "<td align=\"center\"><input type=\"submit\" id=\"submit\" name=\"submit\" value=\"增加\" class=\"buttons02\"></td></tr>\n"
         "</form>\n</table></td></tr>\n</table>\n</center></div>\n";
    ctx.response.write(o);
  });
}

}  // namespace

void PQoacardclassedit::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Request& rq = ctx.request;
  const Value user = ctx.session.get("UserName");
  std::string editKey = rq["OAID"].toText().empty() ? "0" : rq["OAID"].toText();
  const std::string submit = rq.form()["submit"].toText();
  if (submit == "增加") {
    if (const auto why = refusalOf(kChecks, rq["ClassNameA"], rq["OrderNumberA"]); !why.empty()) refuse(ctx, why);
    ctx.db().execute("INSERT INTO OA_CardClass (ClassName, UserName, OrderNumber) VALUES (?, ?, ?)",
                     {rq["ClassNameA"], user, orderNumberOf(rq["OrderNumberA"])});
  }
  if (submit == "改") {
    if (const auto key = rq.number("OAID")) {
      if (const auto why = refusalOf(kChecks, rq["ClassName"], rq["OrderNumber"]); !why.empty()) refuse(ctx, why);
      ctx.db().execute("UPDATE OA_CardClass SET ClassName = ?, OrderNumber = ? WHERE OAID = ? AND UserName = ?",
                       {rq["ClassName"], orderNumberOf(rq["OrderNumber"]), *key, user});
    }
    editKey = "0";
  }
  if (!rq["DeleteOAID"].toText().empty()) {
    if (const auto key = rq.number("DeleteOAID"))
      ctx.db().execute("DELETE FROM OA_CardClass WHERE OAID = ? AND UserName = ?", {*key, user});
  }
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title>名片夹类别管理</title>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\" title=\"style\">\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n");
  out.write(kAlertMsgScript);
  out.write(orderCheckScript(kChecks));
  out.write("</head>\n<body topmargin=\"0\" leftmargin=\"0\" marginheight=\"0\" marginwidth=\"0\" text=\"#000000\" alink=\"#003399\">\n");
  out.setExpires(-1);
  const db::Recordset rows = ctx.db().query(
      "SELECT OAID, ClassName, OrderNumber FROM OA_CardClass WHERE UserName = ? ORDER BY OrderNumber, OAID", {user});
  showcontent(ctx, rows, editKey);
  out.write("</body>\n</html>\n");
}

}  // namespace lumora::desk::lists
