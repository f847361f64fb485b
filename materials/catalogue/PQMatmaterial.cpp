// The material list: every material in code order, one page at a time,
// with its edit and delete icons, the add button and the pager.
#include "materials/catalogue/pages.h"

#include "materials/list_page.h"
#include "materials/decimal.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::catalogue {
namespace {

// Shows the materials by describing the list as data: I_init tests the right, fills a RegisterList
// with texts, query and header row, and passes it to writeRegisterList. materialRow goes along as
// the function that turns one database row into table markup, built from cell, editCell and
// deleteCell. The queried columns, the header cells and the cells of a row must be kept in step.
constexpr std::string_view kHeadLinks = R"~(<link rel="stylesheet" href="../style.css" type="text/css" title="style">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../pqquellin.js"></script>
)~";

constexpr std::string_view kHeaderRow = R"~(<tr height="21" bgcolor="#E1E1E1">
<td align="left" width="100" nowrap><font color="#ff6000"><b>物资编号</b></font></td>
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>名称</b></font></td>
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>规格</b></font></td>
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>型号</b></font></td>
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>计量单位</b></font></td>
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>价格单位</b></font></td>
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>最高存量</b></font></td>
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>最低存量</b></font></td>
<td align="center" nowrap><font color="#ff6000"><b>修改</b></font></td>
<td align="center" nowrap><font color="#ff6000"><b>删除</b></font></td>
</tr>
)~";

// The value goes into the markup as it is, so callers must escape it first, as materialRow does
// with html::text. An empty width leaves the attribute out.
std::string cell(std::string_view value, std::string_view width = {}) {
  return "<td align=\"left\"" + (width.empty() ? std::string() : " width=\"" + std::string(width) + "\"") +
         " nowrap>&nbsp;" + std::string(value) + "&nbsp;</td>";
}

std::string materialRow(const db::Row& row) {
  // The code is needed in two forms: encoded for the edit and delete addresses here, and escaped
  // as text for the visible cell.
  const std::string code = url::param(row["CS_Number"]);
  return listRow(cell(html::text(row["CS_Number"]), "100") + cell(html::text(row["CSName"])) +
                 cell(html::text(row["CSStandard"])) + cell(html::text(row["CSModel"])) +
                 cell(html::text(row["Unit"])) + cell(html::text(row["MoneyUnit"])) +
                 cell(html::text(plainText(row["MaxNumber"]))) + cell(html::text(plainText(row["MiniNumber"]))) +
                 editCell("MaterialEdit.asp?CS_Number=" + code,
                          "resizable=yes,top=130,left=250, width=370, height=350, scrollbars=yes, toolbar=no") +
                 deleteCell("MaterialDelete.asp?CS_Number=" + code));
}

}  // namespace

void PQMatmaterial::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  // Tested before the list is set up, so a user without the right gets no material data.
  if (!runtime::haspower(ctx, "CHKFIN14")) runtime::endPage();
  RegisterList list;
  list.headLinks = kHeadLinks;
  list.warning = "如果您删除该项,则该项包含的名细均会删除,确实要删除该记录吗？";
  list.title = "物资管理";
  list.heading = "物资名称列表";
  list.addPage = "MaterialAdd.asp";
  list.addFeatures = "width=370,height=350,top=130,left=250";
  list.emptyText = "没有资料记录";
  list.headerRow = kHeaderRow;
  // Eight data columns plus the edit and delete cells, the same ten as in kHeaderRow.
  list.cells = 10;
  // materialRow reads these columns by name, so a column it uses must be listed here.
  list.query.columns = "CS_Number, CSName, CSStandard, CSModel, Unit, MoneyUnit, MaxNumber, MiniNumber";
  list.query.from = "CS_Material";
  list.query.key = "CS_Number";
  list.query.orderBy = "CS_Number";
  list.row = materialRow;
  writeRegisterList(ctx, list);
}

}  // namespace lumora::materials::catalogue
