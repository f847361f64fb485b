// The user's business-card classes: an inline list with an edit row and
// an add row. Only the user's own classes are listed, changed or deleted.
#include "desk/lists/pages.h"

#include "desk/inline_list.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::desk::lists {
namespace {

// Applies a posted change first, then writes the head with its script checks, then queries the
// rows and draws them, so the table shows the state after the change. The key answered by
// runOrderedEdits picks the row that showcontent draws as inputs. The session's UserName is the
// scope of both the edits and the query. kChecks serves the posts and the browser script alike, so
// its four field names must stay equal to the input names that showcontent writes.
constexpr OrderChecks kChecks{"请填写名片类别名称",
                              "请输入合法名片类别序号。",
                              "请输入合法名片类别序号，名片类别序号必须是数字形式。",
                              "请输入合法名片类别序号，名片类别序号不能为负数。",
                              "ClassNameA", "OrderNumberA", "ClassName", "OrderNumber"};

// The table is built in one string and written once at its end, so an error while building leaves
// no half table in the response. The modi form wraps all the listed rows and carries the key in
// its hidden OAID; the add row is a form of its own, so its fields are never sent together with an
// edit.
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
      // Keys are compared as text: with editKey "12" the row whose OAID reads "12" becomes inputs
      // and the others get their links. A key that matches no row leaves a plain list.
      if (r["OAID"].toText() == editKey) {
        o += "<td align=\"left\"><input type=\"text\" id=\"ClassName\" name=\"ClassName\" value=\"" +
             html::attr(r["ClassName"]) + "\"></td><td align=\"left\"><input type=\"text\" id=\"OrderNumber\" "
             "name=\"OrderNumber\" value=\"" + html::attr(r["OrderNumber"]) + "\"></td>"
             "<td align=\"center\">" + editButtons("OA_CardClassEdit.asp") + "</td></tr>\n";
      } else {
        o += "<td align=\"left\">" + html::text(r["ClassName"]) + "</td><td align=\"left\">" +
             html::text(r["OrderNumber"]) + "</td><td align=\"center\">" + rowLinks("OA_CardClassEdit.asp", "OAID", r["OAID"]) +
             "</td></tr>\n";
      }
      ++count;
    }
    // The 3 is the number of columns and must follow the heading cells if a column is added; count
    // holds only the data rows.
    o += fillerRowsToMultipleOfTen(count, 3, kInlineListRow);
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
  const Value user = ctx.session.get("UserName");
  // This must stay ahead of the query below, or the page would show the list as it was before the
  // post.
  const std::string editKey = runOrderedEdits(
      ctx, {.table = "OA_CardClass", .keyColumn = "OAID", .nameColumn = "ClassName", .scopeColumn = "UserName",
            .scope = user, .checks = kChecks});
  writeEditorHead(ctx, "名片夹类别管理", orderCheckScript(kChecks));
  // OAID breaks ties: two classes that both have order number 5 keep the same sequence on each
  // load.
  const db::Recordset rows = ctx.db().query(
      "SELECT OAID, ClassName, OrderNumber FROM OA_CardClass WHERE UserName = ? ORDER BY OrderNumber, OAID", {user});
  showcontent(ctx, rows, editKey);
  ctx.response.write("</body>\n</html>\n");
}

}  // namespace lumora::desk::lists
