// The shared dictionary: one type's entries (vehicle types and states,
// report, plan and media categories) for the holders of that type's right,
// as an inline list with an edit row and an add row.
#include "desk/lists/pages.h"

#include "desk/inline_list.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::desk::lists {
namespace {

struct DictionaryType {
  std::string_view code, right, heading;
};
constexpr DictionaryType kTypes[] = {
    {"1", "CHKCAR04", ""},
    {"2", "CHKCAR04", ""},
    {"3", "CHKPMM01", "工作报告类别维护"},
    {"4", "CHKPMM02", "工作计划类别维护"},
    {"5", "CHKSYS08", "在线播放媒体分类"},
};

constexpr OrderChecks kChecks{"请填写名称", "请输入合法序号。", "请输入合法序号，序号必须是数字形式。",
                              "请输入合法序号，序号不能为负数。", "TypeNameA", "OrderNumberA", "TypeName", "OrderNumber"};

constexpr std::string_view kRow =
    "<tr width=\"100%\" height=\"23\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" "
    "onmouseout=\"this.style.backgroundColor='#ffffff'\">";

void showcontent(runtime::PageContext& ctx, const DictionaryType& type, const db::Recordset& rows,
                 const std::string& editKey) {
  runtime::guard(ctx, "showcontent", [&] {
    const std::string code(type.code);
    const std::string self = "OA_Dictionary.asp?CurrentType=" + code;
    std::string o =
        "<div align=\"center\"><center>\n<table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" bgcolor=\"#ffffff\">\n"
        "<tr><td><table bgcolor=\"#ffffff\" border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#C0C0C0\" "
        "width=\"100%\" cellspacing=\"0\">\n";
    if (!type.heading.empty())
      o += "<tr height=\"23\" bgcolor=\"#336699\"><td colspan=\"100\"><table border=\"0\" width=\"100%\" cellspacing=\"0\" "
           "cellpadding=\"3\"><tr><td><font color=\"#FFFFFF\">&nbsp;<img src=\"images/arrow1.gif\">&nbsp;" +
           std::string(type.heading) + "</font></td></tr></table></td></tr>\n";
    o += "<tr height=\"23\" bgcolor=\"#E1E1E1\">"
         "<td align=\"left\"><b><font color=\"#ff6000\">&nbsp;名称</font></b></td>"
         "<td align=\"left\"><b><font color=\"#ff6000\">&nbsp;排列顺序</font></b></td>"
         "<td align=\"center\"><b><font color=\"#ff6000\">操作</font></b></td></tr>\n"
         "<form id=\"modi\" name=\"modi\" method=\"post\" action=\"" + self + "\" onsubmit=\"return CheckEdit()\">"
         "<input type=\"hidden\" id=\"OAID\" name=\"OAID\" value=\"" + html::attr(editKey) + "\">\n";
    long long count = 0;
    for (const auto& r : rows) {
      o += kRow;
      if (r["OAID"].toText() == editKey) {
        o += "<td align=\"left\"><input type=\"text\" id=\"TypeName\" name=\"TypeName\" class=\"middletext\" value=\"" +
             html::attr(r["TypeName"]) + "\"></td><td align=\"left\"><input type=\"text\" id=\"OrderNumber\" "
             "name=\"OrderNumber\" class=\"middletext\" value=\"" + html::attr(r["OrderNumber"]) + "\"></td>"
             "<td align=\"center\">" + editButtons(self) + "</td></tr>\n";
      } else {
        o += "<td align=\"left\">" + html::text(r["TypeName"]) + "</td><td align=\"left\">" +
             html::text(r["OrderNumber"]) + "</td><td align=\"center\">" +
             rowLinks("OA_Dictionary.asp", r["OAID"], "&CurrentType=" + code) + "</td></tr>\n";
      }
      ++count;
    }
    o += fillerRows(count, 3, kRow);
    o += "</form>\n<form id=\"frmAdd\" name=\"frmAdd\" method=\"post\" action=\"" + self + "\" onsubmit=\"return CheckAdd();\">"
         "<tr width=\"100%\" height=\"23\" bgcolor=\"#ffffff\">"
         "<td align=\"left\"><input type=\"text\" id=\"TypeNameA\" name=\"TypeNameA\" class=\"middletext\" maxlength=\"50\"></td>"
         "<td align=\"left\"><input type=\"text\" id=\"OrderNumberA\" name=\"OrderNumberA\" class=\"middletext\" maxlength=\"50\"></td>"
         "<td align=\"center\"><input type=\"submit\" id=\"submit\" name=\"submit\" value=\"增加\" class=\"buttons02\"></td></tr>\n"
         "</form>\n</table></td></tr>\n</table>\n";
    if (code == "5")
      o += "<table border=\"0\" width=\"100%\"><tr bgcolor=\"#ffffff\" height=\"23\"><td align=\"center\" valign=\"middle\" "
           "height=\"30\"><input type=\"button\" id=\"f\" name=\"f\" value=\"关闭窗口\" class=\"buttons02\" "
           "onclick=\"javascript:window.close();window.opener.location.reload();\"></td></tr></table>\n";
    o += "</center></div>\n";
    ctx.response.write(o);
  });
}

}  // namespace

void PQoadictionary::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Request& rq = ctx.request;
  const std::string current = rq["CurrentType"].toText();
  const DictionaryType* type = nullptr;
  for (const DictionaryType& t : kTypes)
    if (t.code == current) type = &t;
  if (!type || !runtime::haspower(ctx, type->right)) runtime::endPage();

  const std::string editKey = runOrderedEdits(ctx, {"OA_Dictionary", "TypeName", "ZDType", Value(current), kChecks});
  writeEditorHead(ctx, "类别管理", orderCheckScript(kChecks));
  const db::Recordset rows = ctx.db().query(
      "SELECT OAID, TypeName, OrderNumber FROM OA_Dictionary WHERE ZDType = ? ORDER BY OrderNumber, OAID", {current});
  showcontent(ctx, *type, rows, editKey);
  ctx.response.write("</body>\n</html>\n");
}

}  // namespace lumora::desk::lists
