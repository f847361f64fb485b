// The room form: an empty one for "add", one room's stored values for
// "edit", for holders of the room-administration right.
#include "meetings/rooms/pages.h"

#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/text/html.h"

namespace lumora::meetings::rooms {
namespace {

// The literal stops inside the heading cell's font tag, so I_init must write the title and close
// font, cell and row next. The script's check refuses an empty name and looks at the capacity only
// when something was typed, since a room may have none.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript" src="../type.js"></script>
<script language="javascript">
function GoBack()
{
  window.history.back();
}
function check()
{
  if (document.form1.Name.value.length == 0) {
    alert("请填写会议室名称");
    document.form1.Name.focus();
    return false;
  }
  if (document.form1.Contain.value != "" && !isNumber(document.form1.Contain.value)) {
    alert("容纳人数必须是数字！");
    document.form1.Contain.focus();
    return false;
  }
  return true;
}
</script>
</head>
<body bgcolor="#ffffff" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<form name="form1" id="form1" method="post" action="MeetingRoomInforDo.asp" onsubmit="return check()">
<div align="center">
<table width="90%" border="0" cellspacing="0" cellpadding="0">
<tr><td height="23" bgcolor="#336699"><font color="#ffffff">&nbsp;<img src="../images/arrow1.gif">&nbsp;)HTML";

// Every field is text and starts empty, so "add" and an "edit" whose key finds no row both draw
// blank inputs without a special case.
struct Room {
  std::string key, name, address, contain, assets, remark;
};

// Only value goes through html::attr. The label and the text after the box are written as markup,
// because the name's label carries a font tag for its red star; pass constants there, not stored
// data.
std::string textRow(std::string_view label, std::string_view name, std::string_view value, int maxLength,
                    std::string_view after = {}) {
  return "<tr><td nowrap align=\"right\">" + std::string(label) + "</td><td><input type=\"text\" name=\"" +
         std::string(name) + "\" class=\"longtext\" maxlength=\"" + std::to_string(maxLength) + "\" value=\"" +
         html::attr(value) + "\">" + std::string(after) + "</td></tr>\n";
}

// The stored text stands between tags here, not in an attribute, hence html::text instead of the
// html::attr of textRow. The name doubles as the element's id.
std::string areaRow(std::string_view label, std::string_view name, std::string_view value) {
  return "<tr><td nowrap align=\"right\">" + std::string(label) + "</td><td><textarea name=\"" + std::string(name) +
         "\" id=\"" + std::string(name) + "\" rows=\"5\" cols=\"60\">" + html::text(value) + "</textarea></td></tr>\n";
}

}  // namespace

void PQMeemeetingroomi::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // Nothing further down tests the right again, so the rest of the method counts on endPage not
  // returning. The same holds for the mode test below.
  if (!runtime::haspower(ctx, "CHKHYS01")) runtime::endPage();
  const std::string mode = ctx.request["AddOrEdit"].toText();
  // The comparison is exact: "Edit" or a missing value ends the page before any query or output.
  if (mode != "add" && mode != "edit") runtime::endPage();
  Room room;
  if (mode == "edit") {
    // A key that is no whole number never reaches the SQL: the error report.
    const long long key = runtime::wholeNumber(ctx.request["OAID"]);
    // The columns are read by name below, so their order here is free, but each name must stay in
    // the list.
    const db::Recordset rs = ctx.db().query(
        "SELECT OAID, Name, Address, Contain, Assets, Remark FROM OA_MeetingRoom_Infor WHERE OAID = ?", {key});
    // A room deleted since the list was drawn gives no row; room then keeps its empty strings.
    if (!rs.eof())
      room = {rs["OAID"].toText(),    rs["Name"].toText(),   rs["Address"].toText(),
              rs["Contain"].toText(), rs["Assets"].toText(), rs["Remark"].toText()};
  }
  auto& out = ctx.response;
  out.write(kHead);
  out.write(std::string(mode == "add" ? "新建会议室信息" : "修改会议室信息") + "</font></td></tr>\n<tr><td>\n");
  out.write("<table name=\"inforFoundation\" id=\"inforFoundation\" width=\"100%\" border=\"0\">\n");
  // The save page chooses between update and insert by this hidden mode. The key travels along
  // only for "edit", as a new room has none yet.
  out.write("<tr><td colspan=\"2\"><input type=\"hidden\" name=\"AddOrEdit\" value=\"" + html::attr(mode) + "\">" +
            (mode == "edit" ? "<input type=\"hidden\" name=\"OAID\" value=\"" + html::attr(room.key) + "\">" : "") +
            "</td></tr>\n");
  // The field names from here on are the ones the save page reads from the request. The limit of
  // 50 lies within the 100 characters which that page accepts for name and address.
  out.write(textRow("会议室名称<font color=\"#ff0000\">*</font>", "Name", room.name, 50));
  out.write(textRow("地点", "Address", room.address, 50));
  out.write(textRow("容纳人数", "Contain", room.contain, 20, "人"));
  out.write(areaRow("配置设备", "Assets", room.assets));
  out.write(areaRow("备注说明", "Remark", room.remark));
  out.write("<tr><td colspan=\"2\"><font color=\"#ff0000\">*号要求必须填写</font></td></tr>\n"
            "<tr><td colspan=\"2\">&nbsp;</td></tr>\n</table>\n</td></tr>\n"
            "<tr><td align=\"right\"><input type=\"submit\" name=\"btnOK\" value=\"确认\" class=\"buttons02\">　"
            "<input type=\"button\" name=\"btnret\" value=\"返回\" class=\"buttons02\" onclick=\"GoBack()\"></td></tr>\n"
            "</table>\n</div>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::meetings::rooms
