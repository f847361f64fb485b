// The work-point list: the work points in their order, one page at a time,
// each with its edit and delete links, and the add button under the list.
#include "helpdesk/settings/pages.h"

#include "helpdesk/admin_list.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::settings {
namespace {

// Shows the work points as a paged table for users who hold the right to manage them. The page
// runs the startup steps, checks the right, describes its query in a ListQuery and hands that to
// writeAdminList with the fixed markup and a callback that writes one row's cells. The links lead
// to the form and to the delete question, which take the work point by its QAID.
constexpr std::string_view kTableHead = R"HTML(<div align="center">
<table width="100%" border="1" bgcolor="#ffffff" bordercolorlight="#C0C0C0" bordercolordark="#ffffff" cellspacing="0" align="center">
<tr height="23" bgcolor="#336699"><td colspan="4"><font color="#ffffff"><img src="../images/arrow1.gif" align="absmiddle">请求处理工作点管理</font></td></tr>
<tr height="21" bgcolor="#E1E1E1">
<td align="center"><font color="#ff6000"><b>顺序编号</b></font></td>
<td align="center"><font color="#ff6000"><b>请求处理工作点名称</b></font></td>
<td align="center"><font color="#ff6000"><b>修改</b></font></td>
<td align="center"><font color="#ff6000"><b>删除</b></font></td>
</tr>
)HTML";

// The link carries no QAID; the save page adds a new work point when the key is empty.
constexpr std::string_view kAddButton =
    R"HTML(<input type="button" name="BtnClear" id="BtnClear" value="添加" class="buttons02" onclick="window.location.href='QA_WorkStag.asp?AddOrEdit=add'">)HTML";

}  // namespace

void PQHelqaworkstagli::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  // The form's save and the delete check this same right themselves, so hiding the list is not
  // what protects them.
  if (!runtime::haspower(ctx, "CHKQAA09")) runtime::endPage();
  runtime::search::ListQuery q;
  // The row callback reads its fields by these names, so a new cell needs its column added here.
  q.columns = "QAID, StagName, OrderNumber";
  q.from = "QA_WorkStag";
  // Equal order numbers keep the order of their keys, so pages never overlap.
  q.orderBy = "OrderNumber, QAID";
  runtime::writeAdminList(ctx, {kAdminListHead, kTableHead, 4, kAddButton, "../", kAdminListTail}, q,
                          [&](const db::Row& row) {
    const std::string id = row["QAID"].toText();
    // The four cells match the four headings and the colspan in kTableHead. The name in the delete
    // link is encoded for the URL first and for the attribute second: "A&B" travels as "A%26B",
    // where a bare "&" would cut the parameter short.
    ctx.response.write("<td align=\"center\" nowrap>&nbsp;" + html::text(row["OrderNumber"]) + "&nbsp;</td>\n"
                       "<td align=\"left\" nowrap>&nbsp;" + html::text(row["StagName"]) + "&nbsp;</td>\n"
                       "<td align=\"center\" nowrap><a href=\"QA_WorkStag.asp?AddOrEdit=edit&amp;QAID=" + id +
                       "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a></td>\n"
                       "<td align=\"center\" nowrap><a href=\"QA_WorkStagDelAlert.asp?QAID=" + id + "&amp;StagName=" +
                       html::attr(url::param(row["StagName"])) +
                       "\"><img src=\"../images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a></td>\n</tr>\n");
  });
}

}  // namespace lumora::helpdesk::settings
