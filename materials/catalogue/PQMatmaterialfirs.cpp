// The first-class list: every first class in id order, one page at a time,
// with its rename and delete icons, the add button and the pager.
#include "materials/catalogue/pages.h"

#include "materials/list_page.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::catalogue {
namespace {

constexpr std::string_view kHeadLinks = R"~(<link rel="stylesheet" href="../style.css" type="text/css" title="style">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../PQQUELLIN.js"></script>
)~";

// The four headings stand over the four cells that firstClassRow() builds, and list.cells repeats
// the number; a new column has to be added in all three places.
constexpr std::string_view kHeaderRow = R"~(<tr height="21" bgcolor="#E1E1E1">
<td align="center" width="100" nowrap><font color="#ff6000"><b>物资编号</b></font></td>
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>大类名称</b></font></td>
<td align="center" width="50" nowrap><font color="#ff6000"><b>修改</b></font></td>
<td align="center" width="50" nowrap><font color="#ff6000"><b>删除</b></font></td>
</tr>
)~";

// The id is written in two forms: html::text() for the cell the user reads, url::param() for the
// addresses behind the edit and delete icons. Using one form for both would break on characters
// that are special in the other place.
std::string firstClassRow(const db::Row& row) {
  const std::string id = url::param(row["FirstClassID"]);
  return listRow("<td align=\"center\" width=\"100\" nowrap>&nbsp;" + html::text(row["FirstClassID"]) +
                 "&nbsp;</td><td align=\"left\" nowrap>&nbsp;" + html::text(row["CSName"]) + "&nbsp;</td>" +
                 editCell("MaterialFirstClassEdit.asp?FirstClassID=" + id, "width=250,height=110,top=130,left=250") +
                 deleteCell("MaterialFirstDelete.asp?FirstClassID=" + id));
}

}  // namespace

// Asks for CHKFIN12, the same right that the pages for adding, renaming and deleting a first class
// ask for, and does so before the list is put together.
void PQMatmaterialfirs::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN12")) runtime::endPage();
  // This method writes nothing itself: it fills in the description of the list and hands it to
  // writeRegisterList() as the last step, so all fields must be set before that call.
  RegisterList list;
  list.headLinks = kHeadLinks;
  list.warning = "该操作将删除此类物资相关的所有台帐！确实要删除该记录和其相关的台帐吗？";
  list.title = "类别管理";
  list.heading = "物资大类列表";
  list.addPage = "MaterialFirstClassAdd.asp?action=addclass";
  list.addFeatures = "width=250,height=110,top=130,left=250";
  list.emptyText = "没有定义类别";
  list.headerRow = kHeaderRow;
  list.cells = 4;
  // firstClassRow() reads its values by these column names, so a column dropped or renamed here
  // has to change there too.
  list.query.columns = "FirstClassID, CSName";
  list.query.from = "CS_MaterialFirstClass";
  list.query.key = "FirstClassID";
  // The pages are cut from this order, so it decides which classes share a page.
  list.query.orderBy = "FirstClassID";
  list.row = firstClassRow;
  writeRegisterList(ctx, list);
}

}  // namespace lumora::materials::catalogue
