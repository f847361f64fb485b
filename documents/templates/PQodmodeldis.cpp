// Draws one process template as a chart: the start box, the work points in
// their order with edit, delete and insert links, and the end box.
#include "documents/templates/pages.h"

#include "documents/list_paging.h"
#include "runtime/flows/work_point_form.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::documents {
namespace {

constexpr std::string_view kStartBox = R"HTML(<table id="Table2" width="400" border="1" style="border-collapse:collapse" bgcolor="LemonChiffon">
<tr><td align="center" nowrap>公文办理开始</td></tr>
</table>
)HTML";

constexpr std::string_view kPlainArrow = R"HTML(<table id="Table3" width="400" border="0" bgcolor="#ffffff">
<tr><td width="20%" align="right"><b>↓</b></td><td width="80%"></td></tr>
</table>
)HTML";

constexpr std::string_view kEnd = R"HTML(<table id="Table8" width="400" border="1" style="border-collapse:collapse" bgcolor="LemonChiffon">
<tr><td align="center" nowrap>公文待归档</td></tr>
</table>
</td></tr>
</table>
</body>
</html>
)HTML";

std::string insertRow(std::string_view id, std::string_view after, std::string_view templateKey,
                      std::string_view templateName) {
  return "<table id=\"" + std::string(id) + "\" width=\"400\" border=\"0\" bgcolor=\"#ffffff\">\n"
         "<tr><td width=\"50%\" align=\"right\"><b>↓</b></td><td width=\"50%\" align=\"left\">←"
         "<a href=\"OD_Model.asp?CurrentNumber=" + html::attr(url::param(after)) +
         "&amp;AddOrEdit=add&amp;ModelID=" + html::attr(url::param(templateKey)) +
         "&amp;ModelName=" + html::attr(url::param(templateName)) + "\">插入工作点</a></td></tr>\n"
         "</table>\n";
}

}  // namespace

void PQodmodeldis::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // Only template keepers reach the chart from the menus; so only they see it.
  if (!runtime::haspower(ctx, "CHKODC04")) runtime::endPage();
  const Value templateKey = ctx.request["ODID"];
  const std::string templateName = ctx.request["ModelName"].toText();
  auto& out = ctx.response;
  out.write(kListHead);
  out.write("<body leftmargin=\"1\" topmargin=\"1\">\n");
  out.write("<table id=\"Table6\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
            "<tr bgcolor=\"#336699\" height=\"23\"><td align=\"left\" nowrap><font color=\"#ffffff\"><b>&nbsp;" +
            html::text(templateName) +
            "流程定义&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<input type=\"button\" value=\"返回\" class=\"buttons02\""
            " onclick=\"window.location.href='OD_FileModelList.asp'\"></b></font></td></tr>\n"
            "<tr><td height=\"5\"></td></tr>\n<tr><td align=\"center\">\n"
            "<table id=\"Table1\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n<tr><td>\n");
  out.write(kStartBox);

  // The stage names come with the points, and every handler's name in one
  // query, so the chart costs the same for any number of points.
  const db::Recordset points = ctx.db().query(
      "SELECT p.ODID, p.ModelID, p.UserList, p.IsInsert, p.ContinueType, p.OrderNumber,"
      " s.ODID AS StagID, s.StagName"
      " FROM OD_FileModelDetail p LEFT JOIN OD_WorkStag s ON s.ODID = p.WorkStag"
      " WHERE p.ModelID = ?"
      " ORDER BY p.OrderNumber, p.ODID",
      {templateKey.toInt64()});
  std::vector<std::string> everyone;
  for (const db::Row& p : points)
    for (std::string& a : runtime::work_point::splitHandlers(p["UserList"].toText())) everyone.push_back(std::move(a));
  const auto names = runtime::work_point::handlerNames(ctx.db(), everyone);

  if (!points.eof()) out.write(kPlainArrow);
  int i = 0;
  for (const db::Row& p : points) {
    ++i;
    const bool known = !p["StagID"].isNull() && !p["StagID"].isEmpty();
    const std::string stageName = known ? p["StagName"].toText() : "不清楚";
    const std::string order = p["OrderNumber"].toText();
    const std::string model = p["ModelID"].toText();
    out.write("<table id=\"Table4" + std::to_string(i) +
              "\" width=\"400\" border=\"1\" style=\"border-collapse:collapse\" bgcolor=\"LemonChiffon\">\n<tr>\n");
    out.write("<td width=\"120\" align=\"center\" nowrap><b>" +
              (known ? "工作点：" + html::text(stageName) : std::string("<font color=red>工作点：不清楚</font>")) +
              "</b></td>\n<td nowrap>");
    bool first = true;
    for (const std::string& account : runtime::work_point::splitHandlers(p["UserList"].toText())) {
      const auto found = names.find(account);
      out.write(std::string(first ? "办理人员：" : ",") + "<a href=\"PeopleInforDis.asp?UserName=" +
                html::attr(url::param(account)) + "\">" +
                (found == names.end() ? "" : html::text(found->second)) + "</a>");
      first = false;
    }
    out.write("</td>\n<td width=\"45\" align=\"center\">"
              "<a href=\"OD_Model.asp?CurrentNumber=" + html::attr(url::param(order)) +
              "&amp;AddOrEdit=edit&amp;ModelID=" + html::attr(url::param(model)) +
              "&amp;ODID=" + p["ODID"].toText() + "&amp;ModelName=" + html::attr(url::param(templateName)) +
              "\"><img src=\"images/L_EDIT.GIF\" alt=\"修改\" border=\"0\"></a>"
              "<a href=\"OD_ModelDelAlert.asp?ModelID=" + html::attr(url::param(model)) +
              "&amp;ODID=" + p["ODID"].toText() + "&amp;ModelName=" + html::attr(url::param(stageName)) +
              "\"><img src=\"images/L_delete.GIF\" alt=\"删除\" border=\"0\"></a></td>\n</tr>\n");
    out.write(std::string("<tr><td colspan=\"3\">") +
              (p["ContinueType"].toText() == "1" ? "流转方式：一人完成继续" : "流转方式：全部完成继续") +
              "&nbsp;&nbsp;" +
              (p["IsInsert"].toText() == "1" ? "<font  color=green>√流程维护</FONT>"
                                             : "<font  color=red>×流程维护</FONT>") +
              "</td></tr>\n</table>\n");
    out.write(insertRow("Table5" + std::to_string(i), order, model, templateName));
  }
  if (i == 0) out.write(insertRow("Table7", "0", templateKey.toText(), templateName));
  out.write(kEnd);
}

}  // namespace lumora::documents
