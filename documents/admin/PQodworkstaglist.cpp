// The work stage list: the stages in their order, one page at a time, each
// with its edit and delete links, and the add button under the list.
#include "documents/admin/pages.h"

#include "documents/list_paging.h"
#include "runtime/output/list_footer.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::admin {
namespace {

constexpr std::string_view kTableHead = R"HTML(<div align="center">
<table width="100%" border="1" bgcolor="#ffffff" bordercolorlight="#C0C0C0" bordercolordark="#ffffff" cellspacing="0">
<tr height="23" bgcolor="#336699"><td colspan="4"><font color="#ffffff"><img src="images/arrow1.gif" align="absmiddle">工作点管理</font></td></tr>
<tr height="21" bgcolor="#E1E1E1">
<td align="center"><font color="#ff6000"><b>顺序编号</b></font></td>
<td align="center"><font color="#ff6000"><b>工作点名称</b></font></td>
<td align="center"><font color="#ff6000"><b>修改</b></font></td>
<td align="center"><font color="#ff6000"><b>删除</b></font></td>
</tr>
)HTML";

constexpr std::string_view kAddButton =
    R"HTML(<input type="button" name="BtnClear" value="添加" class="buttons02" onclick="window.location.href='OD_WorkStag.asp?AddOrEdit=add'">)HTML";

const std::string kPageHead = std::string(kListHead) + std::string(kListBody);

}  // namespace

void PQodworkstaglist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx, "PQmyconfig2I_init");
  if (!runtime::haspower(ctx, "CHKODC03")) runtime::endPage();
  runtime::search::ListQuery q;
  q.columns = "ODID, StagName, OrderNumber";
  q.from = "OD_WorkStag";
  // Equal order numbers keep the order of their keys, so pages never overlap.
  q.orderBy = "OrderNumber, ODID";
  runtime::writeAdminList(ctx, {kPageHead, kTableHead, 4, kAddButton, "", "</form>\n</body>\n</html>\n"}, q,
                          [&](const db::Row& row) {
    const std::string id = row["ODID"].toText();
    ctx.response.write("<td align=\"center\" nowrap>&nbsp;" + html::text(row["OrderNumber"]) + "&nbsp;</td>\n"
                       "<td align=\"left\" nowrap>&nbsp;" + html::text(row["StagName"]) + "&nbsp;</td>\n"
                       "<td align=\"center\" nowrap><a href=\"OD_WorkStag.asp?AddOrEdit=edit&amp;ODID=" + id +
                       "\"><img src=\"images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a></td>\n"
                       "<td align=\"center\" nowrap><a href=\"OD_WorkStagDelAlert.asp?ODID=" + id + "&amp;StagName=" +
                       html::attr(url::param(row["StagName"])) +
                       "\"><img src=\"images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a></td>\n</tr>\n");
  });
}

}  // namespace lumora::documents::admin
