// The administrators' list of the meeting rooms, in key order, page by
// page, with the footer that adds a room.
#include "meetings/rooms/pages.h"

#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::meetings::rooms {
namespace {

namespace search = runtime::search;

// The search form opened at the end stays open until the last write of I_init, so the table and
// the paging bar both lie inside it. In the script, M is the name shown in the question and N the
// key sent to the delete page; declining the question does nothing.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript">
function MeetngDelete(M, N)
{
  if (confirm("真的要删除会议室“" + M + "”吗？")) window.location.href = "MeetingRoomDel.asp?OAID=" + N;
}
</script>
</head>
<body bgcolor="#ffffff" text="#000000" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<form id="searchform" name="searchform" method="post" action="MeetingRoomList.asp?action=search">
)HTML";

// The div and the second table stay open for the rows, and I_init closes them. The header has four
// cells, which must agree with the cells of writeRoom and with the 4 passed to writeBlankRows.
constexpr std::string_view kTable = R"HTML(<div align="center">
<table class="ISSUETBL" width="100%" border="1" cellspacing="0" cellpadding="3" bordercolor="#a9a9a9" style="font-family: 宋体; font-size: 9pt; color: #000099">
<tr><td bgcolor="#336699"><font color="#ffffff">&nbsp;<img src="../images/arrow1.gif">&nbsp;会议室信息管理</font></td></tr>
</table>
<table width="100%" bgcolor="#ffffff" border="1" bordercolordark="#ffffff" bordercolorlight="#C0C0C0" cellspacing="0">
<tr bgcolor="#E1E1E1" height="23"><td nowrap><b><font color="#ff6000">&nbsp;名称</font></b></td><td nowrap><b><font color="#ff6000">&nbsp;地点</font></b></td><td nowrap><b><font color="#ff6000">&nbsp;容纳人数</font></b></td><td width="70" align="center" nowrap><b><font color="#ff6000">操作</font></b></td></tr>
)HTML";

// The window features for the room card, given as the third argument of window.open. The text
// stands inside a single-quoted script string, so it must hold no single quote.
constexpr std::string_view kCard =
    "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=70,menubar=no,width=310,height=380";

// Writes one room as one row of four cells: the name that opens the card, the address, the
// capacity, and the edit and delete images. The key is read once and used in all three links.
void writeRoom(runtime::PageContext& ctx, const db::Row& row) {
  const std::string key = row["OAID"].toText();
  // In the delete call the name passes js::str first and html::attr last. The browser undoes the
  // attribute's escapes before it runs the script, so the order must not be swapped: a quote in a
  // room's name has to be still escaped when the script is read.
  ctx.response.write(
      "<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\" onmouseout=\"this.bgColor='#ffffff'\">"
      "<td nowrap>&nbsp;<span style=\"cursor:pointer; color: blue; text-decoration: none\" onclick=\"" +
      html::attr("window.open('MeetingRoomInforDis.asp?OAID=" + key + "','','" + std::string(kCard) + "')") + "\">" +
      html::text(row["Name"]) + "</span></td><td nowrap>&nbsp;" + html::text(row["Address"]) +
      "</td><td nowrap>&nbsp;" + html::text(row["Contain"]) +
      "</td><td align=\"center\" nowrap><a href=\"MeetingRoomInfor.asp?AddOrEdit=edit&amp;OAID=" + key +
      "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" alt=\"修改会议室信息\"></a>&nbsp;<img src=\"../images/L_delete.GIF\""
      " border=\"0\" alt=\"删除\" style=\"cursor:pointer\" onclick=\"" +
      html::attr("MeetngDelete('" + js::str(row["Name"]) + "','" + js::str(key) + "')") + "\"></td></tr>\n");
}

// The carried text goes back as it came, with " and ", as the list always
// wrote it; it restricts nothing.
std::string carried(const search::Criteria& terms) { return terms.empty() ? std::string() : terms.front().keyword; }

}  // namespace

void PQMeemeetingrooml::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  // Set before the right is tested, so the session holds this address even when the page then ends
  // for lack of the right.
  ctx.session.set("CurrentURL", "MeetingRoomList.asp");
  if (!runtime::haspower(ctx, "CHKHYS01")) runtime::endPage();
  ctx.response.write(kHead);
  search::BarOptions bar;
  bar.controls = search::BarControls::PagingOnly;
  bar.assets = "../";
  // The bar asks this function for the text it carries from page to page, in place of an encoding
  // of the criteria.
  bar.encode = carried;
  // The bar options are filled before the branch below, so the add button goes to the bar whether
  // or not a result is shown.
  bar.pagingLead = "<input type=\"button\" id=\"BtnClear\" name=\"BtnClear\" value=\"添加\" class=\"buttons02\""
                   " onclick=\"window.location.href='MeetingRoomInfor.asp?AddOrEdit=add'\">\n";
  // Without a request for results no query is run: the page consists of the head, a bar with an
  // empty state and the closing tags.
  if (!search::wantsResult(ctx.request)) {
    search::writeBar(ctx, search::BarState::none(), bar);
  } else {
    search::Criteria terms;
    const std::string posted = ctx.request["searchcondation"].toText();
    // Text is kept only when the request marks itself as a search within a result. A posted "x"
    // becomes the single term "x and ", which carried hands back; q.where stays unset, so the same
    // rooms are listed with or without it.
    if (ctx.request["research"].toText() == "result" && !posted.empty()) terms.push_back({"", posted + " and "});
    search::ListQuery q;
    q.columns = "OAID, Name, Address, Contain";
    q.from = "OA_MeetingRoom_Infor";
    q.key = "OAID";
    q.orderBy = "OAID";
    // Fetches the rows of one page, chosen by the posted start, together with the paging figures
    // that the blank rows and the bar need later. It runs before the guarded block, so a failing
    // query is not handled by that guard.
    const search::Result r = search::run(ctx.db(), q, {}, ctx.request["start"], search::rowsPerPage(ctx));
    runtime::guard(ctx, "showcontent", [&] {
      ctx.response.write(kTable);
      // Counts the rows really written, for the filling of the table. With 12 rooms and 15 rows
      // per page, writeBlankRows receives 12, 15 and 4.
      long long written = 0;
      for (const auto& row : r.rows) {
        writeRoom(ctx, row);
        ++written;
      }
      runtime::writeBlankRows(ctx, written, r.paging.rowsPerPage, 4);
      ctx.response.write("</table>\n</div>\n");
    });
    // Stands after the guarded block but uses the same result, so the bar's figures belong to the
    // rows above it.
    search::writeBar(ctx, search::BarState::of(r.paging, terms), bar);
  }
  ctx.response.write("</form>\n</body>\n</html>\n");
}

}  // namespace lumora::meetings::rooms
