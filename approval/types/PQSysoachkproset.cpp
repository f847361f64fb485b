// The process-set list: every set with its application type, filtered by
// one type or all, a page at a time in the database; each row leads to the
// set's form designer, node chart, edit form and delete.
#include "approval/types/pages.h"

#include <string>

#include "approval/process_store.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/output/list_footer.h"
#include "runtime/access/rights.h"
#include "runtime/output/search_bar.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::approval::types {
namespace {

namespace search = runtime::search;

// Opens the document, the body and the form "info"; I_init writes the closing tags after the
// footer. The form's action is empty, so info.submit() posts the chosen type back to this same
// page. OpenType hands the picker a callback that does nothing, so no value comes back from the
// type dialog.
void writeHead(runtime::PageContext& ctx) {
  ctx.response.write(R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
)HTML" + runtime::pickerScriptTag(1) + R"HTML(
<script language="javascript">
function OpenType(url) {
  pickerOpen(url, {width: 300, height: 380}, function (value) {});
}
</script>
</head>
<body leftmargin="0" topmargin="0">
<form id="info" name="info" method="POST" action="">
)HTML");
}

// Opens the list table, which I_init closes once the rows are out. The heading has six cells, the
// same number as the colspan of the title row, the cells of writeRow and the 6 given to
// writeBlankRows, so a new column has to change in each of these places.
void writeTitle(runtime::PageContext& ctx, const std::string& filter) {
  auto& out = ctx.response;
  // The "all" option is marked selected whatever the filter is. When a type below is marked as
  // well, the browser takes the last marked option of a single select, so the type wins.
  out.write(R"HTML(<table width="100%" border="1" align="center" bgcolor="#ffffff" bordercolorlight="#C0C0C0" bordercolordark="#ffffff" cellspacing="0">
<tr bgcolor="#336699" height="23"><td colspan="6"><font color="#ffffff"><img src="../images/arrow1.gif">&nbsp;审批流程设置&nbsp;
<select id="lb" name="lb" size="1" onchange="info.submit()">
<option value="all" selected>所有类别</option>
)HTML");
  // The key is compared with the filter as text. A filter that equals no key marks no type, and
  // the select then shows the "all" entry.
  for (const auto& type : ctx.db().query("SELECT OAID, TypeName FROM OA_ApplyType ORDER BY OAID")) {
    const std::string key = type["OAID"].toText();
    out.write("<option value=\"" + html::attr(key) + "\"" + (key == filter ? " selected" : "") + ">" +
              html::text(type["TypeName"]) + "</option>\n");
  }
  out.write(R"HTML(</select>&nbsp;&nbsp;&nbsp;&nbsp;<input type="button" id="button2" name="button2" value="申请类别" class="buttons02" onclick="OpenType('OA_ApplyTypeTab.asp')">
</font></td></tr>
<tr bgcolor="#e1e1e1" height="23">
<td align="center" nowrap><b><font color="#ff6000">流程名称</font></b></td>
<td align="center" nowrap width="100"><b><font color="#ff6000">申请类别</font></b></td>
<td align="center" nowrap width="80"><b><font color="#ff6000">申请单设置</font></b></td>
<td align="center" nowrap width="80"><b><font color="#ff6000">审批点设置</font></b></td>
<td align="center" nowrap width="60"><b><font color="#ff6000">修改</font></b></td>
<td align="center" nowrap width="60"><b><font color="#ff6000">删除</font></b></td>
</tr>
)HTML");
}

// Writes one set as six cells. Its key goes into the addresses of the form designer, the node
// chart, the edit form and the delete question, so the query must deliver OAID along with the two
// names and CurrentUsrID.
void writeRow(runtime::PageContext& ctx, const db::Row& set) {
  const std::string key = set["OAID"].toText();
  // A set with a null CurrentUsrID sends 0 in the designer's address.
  const std::string form = set["CurrentUsrID"].isNull() ? "0" : set["CurrentUsrID"].toText();
  const std::string designer =
      "../Usr_Table.asp?TableType=A&action=add&CurrentUsrID=" + url::param(form) + "&OAID=" + url::param(key);
  auto& out = ctx.response;
  out.write("<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\" "
            "onmouseout=\"this.bgColor='#ffffff'\">\n");
  out.write("<td nowrap>&nbsp;" + html::text(set["ProcessName"]) + "&nbsp;</td>\n");
  out.write("<td nowrap>&nbsp;" + html::text(set["TypeName"]) + "&nbsp;</td>\n");
  out.write("<td align=\"center\"><input type=\"button\" value=\"定义申请单\" class=\"buttons02\" id=\"Button1\" "
            "name=\"Button1\" onclick=\"" + runtime::navigateScript("window", designer) + "\"></td>\n");
  out.write("<td align=\"center\"><input type=\"button\" value=\"定义流程\" class=\"buttons02\" id=\"Button1\" "
            "name=\"Button1\" onclick=\"" +
            runtime::navigateScript("window", "OA_ProcessNodesDis.asp?OAID=" + url::param(key)) +
            "\"></td>\n");
  // Two layers of escaping: url::param encodes the value inside the address, then html::attr
  // encodes the finished address, with its "&" separators, for the href.
  out.write("<td align=\"center\" width=\"60\"><a href=\"" +
            html::attr("OA_ChkProcess.asp?OAID=" + url::param(key) + "&AddOrEdit=edit") +
            "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a></td>\n");
  out.write("<td align=\"center\" width=\"60\"><a href=\"" +
            html::attr("OA_ChkProcessDelAlert.asp?OAID=" + url::param(key) +
                       "&ProcessName=" + url::param(set["ProcessName"])) +
            "\"><img src=\"../images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a></td>\n</tr>\n");
}

}  // namespace

// The four runtime steps come first, then the head, the rights check, the filter, the query and
// the page from top to bottom. The table and the form are opened in helpers and closed here, so
// the order of the writes is the nesting of the HTML.
void PQSysoachkproset::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  writeHead(ctx);
  // Checked before the filter is read and before this page queries the sets.
  if (!runtime::haspower(ctx, std::string(kOfficeSetup))) runtime::endPage();
  std::string filter = ctx.request["lb"].toText();
  // A first visit carries no "lb"; it is treated like the "all" option.
  if (filter.empty()) filter = "all";

  search::ListQuery q;
  q.columns = "a.OAID, a.ProcessName, a.CurrentUsrID, b.TypeName";
  // An inner join: a set whose ApplyType matches no type row is not listed, not even under "all".
  q.from = "OA_CheckProSet a JOIN OA_ApplyType b ON a.ApplyType = b.OAID";
  q.orderBy = "a.OAID";
  if (filter != "all") {
    // A filter that is no type key lists nothing; it never reaches the SQL as text.
    const std::optional<long long> type = whole::read(filter, whole::kKindKey);
    // The condition "1 = 0" keeps the query valid with no rows, so the title, the blank rows and
    // the footer are still drawn.
    q.where = type ? "a.ApplyType = ?" : "1 = 0";
    // Filled only when the condition holds a "?", so that markers and values stay equal in number.
    if (type) q.params = {*type};
  }
  const search::Result r =
      search::run(ctx.db(), q, {}, ctx.request["start"], search::rowsPerPage(ctx));

  writeTitle(ctx, filter);
  long long shown = 0;
  for (const auto& set : r.rows) {
    writeRow(ctx, set);
    ++shown;
  }
  const long long rows = r.paging.rowsPerPage;
  // Pads a short page. With 10 rows a page and 7 shown, 7 % 10 = 7 and the call gets 7 and 10;
  // with 10 shown the remainder is 0 and nothing is added. An empty list also has remainder 0,
  // hence the separate test for it.
  if (shown == 0 || shown % rows != 0) runtime::writeBlankRows(ctx, shown % rows, rows, 6);
  ctx.response.write("</table>\n");
  runtime::writeListFooter(ctx, r.paging,
                           "<input type=\"button\" value=\"添加\" id=\"BtnClear\" name=\"BtnClear\" class=\"buttons02\" "
                           "onclick=\"window.location.href='OA_ChkProcess.asp?AddOrEdit=add'\">",
                           "../");
  ctx.response.write("</form>\n</body>\n</html>\n");
}

}  // namespace lumora::approval::types
