// The store-room register: every room in key order with its keeper's
// name, one page at a time, with edit and delete icons and the add button.
#include "materials/rooms/pages.h"

#include "materials/list_page.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::rooms {
namespace {

// Describes the store-room register in a RegisterList, and writeRegisterList makes the page from
// it. The rights check stands between the start-ups and the description, so a user without the
// right gets no list. The query's columns are read by name in roomRow, whose cells must line up
// with kHeaderRow.
constexpr std::string_view kHeadLinks = R"~(<link rel="stylesheet" href="../style.css" type="text/css" title="style">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../pqquellin.js"></script>
)~";

// Five headings: key, room, keeper, edit, delete. roomRow writes its cells in this order and
// list.cells repeats the count, so a new column changes all three.
constexpr std::string_view kHeaderRow = R"~(<tr height="21" bgcolor="#E1E1E1">
<td align="left" width="50" nowrap><font color="#ff6000"><b>序号</b></font></td>
<td align="left" nowrap><font color="#ff6000"><b>&nbsp;库房名称</b></font></td>
<td align="left" nowrap><font color="#ff6000"><b>&nbsp;管理员</b></font></td>
<td align="center" width="50" nowrap><font color="#ff6000"><b>修改</b></font></td>
<td align="center" width="50" nowrap><font color="#ff6000"><b>删除</b></font></td>
</tr>
)~";

// The key goes into both icon addresses: room 7 gets MaterialStoreRoomEdit.asp?CSID=7 and
// MaterialStoreRoomDelete.asp?CSID=7.
std::string roomRow(const db::Row& row) {
  const std::string id = row["CSID"].toText();
  return listRow("<td align=\"left\" width=\"50\" nowrap>&nbsp;" + html::text(id) + "&nbsp;</td><td align=\"left\" nowrap>&nbsp;" +
                 html::text(row["StoreRoom"]) + "&nbsp;</td><td align=\"left\" nowrap> &nbsp; " + html::text(row["TureName"]) +
                 "</td>" + editCell("MaterialStoreRoomEdit.asp?CSID=" + id, "width=250,height=110,top=130,left=250") +
                 deleteCell("MaterialStoreRoomDelete.asp?CSID=" + id));
}

}  // namespace

void PQMatmaterialstor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN10")) runtime::endPage();
  RegisterList list;
  list.headLinks = kHeadLinks;
  list.warning = "如果您删除该项,则该项包含的名细均会删除,确实要删除该记录吗？";
  list.title = "库房管理";
  list.heading = "库房列表";
  list.addPage = "MaterialStoreRoomAdd.asp";
  // The same window size as in roomRow's edit cell; the form of room_form.cpp is laid out to fit
  // it.
  list.addFeatures = "width=250,height=110,top=130,left=250";
  list.emptyText = "没有定义库房";
  list.headerRow = kHeaderRow;
  list.cells = 5;
  list.query.columns = "r.CSID, r.StoreRoom, u.TureName";
  list.query.from = "CS_MaterialRoom r";
  // The left join keeps a room whose keeper is empty or matches no account, with a Null name. An
  // inner join would drop such a room from the register, and with it its edit icon.
  list.query.joins = "LEFT JOIN ZQ_UserInfor u ON u.UserName = r.HandleMan";
  list.query.key = "r.CSID";
  list.query.orderBy = "r.CSID";
  list.row = roomRow;
  writeRegisterList(ctx, list);
}

}  // namespace lumora::materials::rooms
