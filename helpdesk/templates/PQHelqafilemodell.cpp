// The flow-template list, one page at a time, in the order of the keys: each
// template with its default mark, the button that opens its steps, and its
// edit and delete links; the add button under the list.
#include "helpdesk/templates/pages.h"

#include "helpdesk/admin_list.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::templates {
namespace {

// Shows the flow templates as a table in which each row leads on to the template's steps, its form
// and its delete prompt. The page supplies the fixed pieces of HTML, a query description and a
// callback that writes the cells of one row; writeAdminList joins them. The header's colspan, its
// five titles, the count passed to writeAdminList and the cells of a row must agree, so a new
// column means changing all four.
constexpr std::string_view kTableHead = R"HTML(<div align="center">
<table width="100%" border="1" bgcolor="#ffffff" bordercolorlight="#C0C0C0" bordercolordark="#ffffff" cellspacing="0" align="center">
<tr height="23" bgcolor="#336699"><td colspan="5"><font color="#ffffff"><img src="../images/arrow1.gif" align="absmiddle">请求处理流程模板管理</font></td></tr>
<tr height="21" bgcolor="#E1E1E1">
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>请求处理流程模板名称</b></font></td>
<td align="center" width="60" nowrap><font color="#ff6000"><b>默认流程</b></font></td>
<td align="center" width="60" nowrap><font color="#ff6000"><b>定义流程</b></font></td>
<td align="center" width="60" nowrap><font color="#ff6000"><b>修改</b></font></td>
<td align="center" width="60" nowrap><font color="#ff6000"><b>删除</b></font></td>
</tr>
)HTML";

// The link carries no QAID, so the form opens with an empty key and the save page inserts instead
// of updating.
constexpr std::string_view kAddButton =
    R"HTML(<input type="button" name="BtnClear" id="BtnClear" value="添加" class="buttons02" onclick="window.location.href='QA_FileModel.asp?AddOrEdit=add'">)HTML";

}  // namespace

void PQHelqafilemodell::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::search::ListQuery q;
  // The row callback reads its values by these names, so a column used there must be listed here.
  q.columns = "QAID, ModelName, IsDefault";
  q.from = "QA_FileModel";
  q.orderBy = "QAID";
  runtime::writeAdminList(ctx, {kAdminListHead, kTableHead, 5, kAddButton, "../", kAdminListTail}, q,
                          [&](const db::Row& row) {
    // The callback closes the row with </tr> but does not open it; the opening tag has to be
    // written before it is called.
    const std::string id = row["QAID"].toText();
    // Encoded for the query string first, so that an & in a name does not start a new parameter.
    // The steps button then adds script and attribute escaping, in that order, because its link
    // sits in a script string inside an attribute; the delete link needs the attribute escaping
    // alone. The visible cell uses the raw column with html::text.
    const std::string name = url::param(row["ModelName"]);
    ctx.response.write("<td nowrap>&nbsp;" + html::text(row["ModelName"]) + "&nbsp;</td>\n"
                       "<td align=\"center\" width=\"60\" nowrap>&nbsp;<font size=\"3\"><b>" +
                       (row["IsDefault"].toText() == "1" ? "√" : "×") + "</b></font>&nbsp;</td>\n"
                       "<td align=\"center\" width=\"60\" nowrap><input type=\"button\" value=\"定义流程\""
                       " class=\"buttons02\" onclick=\"window.location.href='QA_ModelDis.asp?QAID=" + id +
                       "&amp;ModelName=" + html::attr(js::str(name)) + "'\"></td>\n"
                       "<td align=\"center\" width=\"60\" nowrap><a href=\"QA_FileModel.asp?AddOrEdit=edit&amp;QAID=" +
                       id + "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a></td>\n"
                       "<td align=\"center\" width=\"60\" nowrap><a href=\"QA_FileModelDelAlert.asp?QAID=" + id +
                       "&amp;ModelName=" + html::attr(name) +
                       "\"><img src=\"../images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a></td>\n</tr>\n");
  });
}

}  // namespace lumora::helpdesk::templates
