// The process template list, one page at a time: each template opens its
// work point chart, its form and its delete.
#include "documents/templates/pages.h"

#include "documents/list_paging.h"
#include "runtime/output/list_footer.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::templates {
namespace {

// Checks the right CHKODC04, then hands a query description, the fixed page parts and a row
// callback to writeAdminList, which calls back to have a template's cells written. The callback
// turns one row into a name and three ways on: chart, edit form and delete prompt. All three carry
// the template's ODID; chart and delete prompt also get its name in the address.
constexpr std::string_view kTableHead = R"HTML(<div align="center">
<table width="100%" border="1" bgcolor="#ffffff" bordercolorlight="#C0C0C0" bordercolordark="#ffffff" cellspacing="0">
<tr height="23" bgcolor="#336699"><td colspan="4"><font color="#ffffff">&nbsp;<img src="images/arrow1.gif" align="absmiddle">&nbsp;流程模板管理</font></td></tr>
<tr height="21" bgcolor="#E1E1E1">
<td align="left" nowrap><font color="#ff6000"><b>流程模板名称</b></font></td>
<td align="center" width="60" nowrap><font color="#ff6000"><b>定义流程</b></font></td>
<td align="center" width="60" nowrap><font color="#ff6000"><b>修改</b></font></td>
<td align="center" width="60" nowrap><font color="#ff6000"><b>删除</b></font></td>
</tr>
)HTML";

constexpr std::string_view kAddButton =
    R"HTML(<input type="button" name="btnAdd" value="添加" class="buttons02" onclick="window.location.href='OD_FileModel.asp?AddOrEdit=add'">)HTML";

// Joined once at start-up and kept for the life of the program, so a view of it handed to
// writeAdminList stays valid during the call.
const std::string kPageHead = std::string(kListHead) + std::string(kListBody);

}  // namespace

void PQodfilemodellist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx, "PQmyconfig2I_init");
  runtime::PQhtfunctionI_init(ctx);
  // The menus offer the list to template keepers only; so does the list.
  if (!runtime::haspower(ctx, "CHKODC04")) runtime::endPage();
  // The callback reads its values by column name, so a field it uses must also stand in columns.
  // Ordering by the key gives the pages a fixed sequence.
  runtime::search::ListQuery q;
  q.columns = "ODID, ModelName";
  q.from = "OD_FileModel";
  q.orderBy = "ODID";
  // The 4 is the column count: it has to agree with the headings and the colspan in kTableHead and
  // with the cells the callback writes.
  runtime::writeAdminList(ctx, {kPageHead, kTableHead, 4, kAddButton, "", "</form>\n</body>\n</html>\n"}, q,
                          [&](const db::Row& row) {
    const std::string id = row["ODID"].toText();
    // Encoded for the address first, so that an ampersand in a name cannot end the parameter. The
    // button then adds js::str and html::attr, in that order, because the browser undoes the
    // attribute before it runs the script; the plain delete link holds no script and needs
    // html::attr alone.
    const std::string name = url::param(row["ModelName"]);
    // Starts at the first cell yet ends with the closing tr: the row's opening tag is not written
    // here.
    ctx.response.write("<td nowrap>&nbsp;" + html::text(row["ModelName"]) + "&nbsp;</td>\n"
                       "<td align=\"center\" width=\"60\" nowrap><input type=\"button\" value=\"定义流程\""
                       " class=\"buttons02\" onclick=\"window.location.href='OD_ModelDis.asp?ODID=" + id +
                       "&amp;ModelName=" + html::attr(js::str(name)) + "'\"></td>\n"
                       "<td align=\"center\" width=\"60\" nowrap><a href=\"OD_FileModel.asp?AddOrEdit=edit&amp;ODID=" +
                       id + "\"><img src=\"images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a></td>\n"
                       "<td align=\"center\" width=\"60\" nowrap><a href=\"OD_FileModelDelAlert.asp?ODID=" + id +
                       "&amp;ModelName=" + html::attr(name) +
                       "\"><img src=\"images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a></td>\n</tr>\n");
  });
}

}  // namespace lumora::documents::templates
