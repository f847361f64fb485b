// The second-class list: every second class in id order with the name of
// its first class (empty when that has gone), one page at a time, with
// its rename and delete icons, the add button and the pager.
#include "materials/catalogue/pages.h"

#include "materials/list_page.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::catalogue {
namespace {

constexpr std::string_view kHeadLinks = R"~(<script language="javascript" src="../pqquellin.js"></script>
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
)~";

// The five headings follow the order of the cells in secondClassRow(): id, name, first class,
// edit, delete. list.cells holds the same number, so the three change together.
constexpr std::string_view kHeaderRow = R"~(<tr height="21" bgcolor="#E1E1E1">
<td align="center" width="100" nowrap><font color="#ff6000"><b>小类编号</b></font></td>
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>小类名称</b></font></td>
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>大类名称</b></font></td>
<td align="center" width="50" nowrap><font color="#ff6000"><b>修改</b></font></td>
<td align="center" width="50" nowrap><font color="#ff6000"><b>删除</b></font></td>
</tr>
)~";

// Reads the aliases SecondName and FirstName, not CSName, because the query joins two tables that
// both have a CSName column. The id is escaped as text for the cell and as an address parameter
// for the two icons.
std::string secondClassRow(const db::Row& row) {
  const std::string id = url::param(row["SecondClassID"]);
  return listRow("<td align=\"center\" width=\"100\" nowrap>&nbsp;" + html::text(row["SecondClassID"]) +
                 "&nbsp;</td><td align=\"left\" nowrap>&nbsp;" + html::text(row["SecondName"]) +
                 "&nbsp;</td><td align=\"left\" nowrap>&nbsp;" + html::text(row["FirstName"]) + "&nbsp;</td>" +
                 editCell("MaterialSecondClassEdit.asp?SecondClassID=" + id, "width=250,height=110,top=130,left=250") +
                 deleteCell("MaterialSecondDelete.asp?SecondClassID=" + id));
}

}  // namespace

// Asks for CHKFIN13, which the pages for adding and renaming a second class ask for as well; the
// first-class list uses CHKFIN12.
void PQMatmaterialseco::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN13")) runtime::endPage();
  // Collects the texts, the query and the row function; the list is written by writeRegisterList()
  // at the end, once all of them are set.
  RegisterList list;
  list.headLinks = kHeadLinks;
  list.warning = "该操作将删除此类物资相关的所有台帐！确实要删除该记录和其相关的台帐吗？";
  list.title = "类别管理";
  list.heading = "物资小类列表";
  list.addPage = "MaterialSecondClassAdd.asp?action=addclass";
  list.addFeatures = "width=250,height=120,top=130,left=250";
  list.emptyText = "没有定义类别";
  list.headerRow = kHeaderRow;
  list.cells = 5;
  // These aliases are the names that secondClassRow() looks up, so the two have to be changed
  // together.
  list.query.columns = "s.SecondClassID, s.CSName AS SecondName, f.CSName AS FirstName";
  list.query.from = "CS_MaterialSecondClass s";
  // A LEFT JOIN, so that a second class stays in the list, and can still be renamed or deleted
  // from it, when its first class has no row. An inner join would hide it.
  list.query.joins = "LEFT JOIN CS_MaterialFirstClass f ON f.FirstClassID = s.FirstClassID";
  // The key and the order use the table prefix s that is set in from; renaming that prefix means
  // changing the columns, the join, the key and the order.
  list.query.key = "s.SecondClassID";
  list.query.orderBy = "s.SecondClassID";
  list.row = secondClassRow;
  writeRegisterList(ctx, list);
}

}  // namespace lumora::materials::catalogue
