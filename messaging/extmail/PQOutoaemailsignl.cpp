// The user's mail signatures by title, with add, edit and multi-delete.
// The table always fills up to a multiple of ten rows, whatever the user's
// rows-per-page setting says.
#include "messaging/extmail/pages.h"
#include "runtime/html.h"
#include "runtime/list_footer.h"
#include "runtime/startup.h"

namespace lumora::messaging::extmail {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<title></title>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript">
function isselected()
{
  var f = document.searchform;
  f.dellist.value = "";
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (e.type == "checkbox" && e.name != "clickall" && e.name.indexOf("check") == 0 && e.checked) {
      if (f.dellist.value != "") f.dellist.value += "*";
      f.dellist.value += e.name.substring(5);
    }
  }
}
function clickdelete()
{
  isselected();
  if (document.searchform.dellist.value == "") {
    alert("没有选择删除项");
    return;
  }
  if (confirm("确实要删除选中记录吗？"))
    window.location.href = "OA_EmailSignDel.asp?dellist=" + document.searchform.dellist.value;
}
function selectall(state)
{
  var f = document.searchform;
  for (var i = 0; i < f.elements.length; i++)
    if (f.elements[i].type == "checkbox") f.elements[i].checked = state;
}
function isallselected()
{
  var f = document.searchform, all = 0, checked = 0;
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (e.type == "checkbox" && e.name.indexOf("check") >= 0) {
      all++;
      if (e.checked) checked++;
    }
  }
  return all == checked;
}
function changechecked(box)
{
  if (box.checked) {
    if (isallselected()) document.searchform.clickall.checked = true;
  } else {
    document.searchform.clickall.checked = false;
  }
}
</script>
</head>
<body leftmargin="0" topmargin="0" marginwidth="0" marginheight="0" bgcolor="#ffffff" text="#000000" alink="#003399">
<form name="searchform" id="searchform" method="post">
<input type="hidden" name="dellist" value="">
<div align="center">
<table class="ISSUETBL" border="1" width="100%" cellpadding="3" cellspacing="0" bordercolor="#a9a9a9" style="font-family: 宋体; font-size: 9pt; color: #000099">
<tr><td bgcolor="#336699"><font color="#FFFFFF"><img src="../images/arrow1.gif">设置签名</font></td></tr>
<tr><td><table border="0" width="100%" cellpadding="3"><tr><td><b><font color="#ff6000">邮件签名设置</font></b></td><td align="right" width="300"><input type="button" class="buttons02" id="Clear" name="Clear" value="删除选中项" onclick="clickdelete()"> <input type="button" class="buttons02" id="btnSearch" name="btnSearch" value=" 添加 " onclick="window.location.href='OA_EmailSign.asp?AddOrEdit=add'"></td></tr></table></td></tr>
</table>
<table bgcolor="#ffffff" border="1" bordercolordark="#ffffff" bordercolorlight="#C0C0C0" width="100%" cellspacing="0">
<tr height="21" bgcolor="#E1E1E1"><td align="center" width="20"><input type="checkbox" name="clickall" onclick="selectall(this.checked)"></td><td align="left"><b><font color="#ff6000">签名名称</font></b></td><td align="center" width="40"><b><font color="#ff6000">操作</font></b></td></tr>
)HTML";

constexpr std::string_view kTail = "</table>\n</div>\n</form>\n</body>\n</html>\n";
constexpr long long kRowsPerTable = 10;

}  // namespace

void PQOutoaemailsignl::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx, "PQmyconfig2I_init");
  ctx.session.set("CurrentURL", Value("OA_EmailSignList.asp"));
  auto& out = ctx.response;
  out.write(kHead);
  ctx.response.setExpires(-1);
  long long count = 0;
  for (const auto& row : ctx.db().query("SELECT OAID, QMTitle FROM OA_EmailQianMing WHERE UserName = ? ORDER BY OAID",
                                        {ctx.session.get("UserName")})) {
    const std::string key = row["OAID"].toText();
    out.write("<tr height=\"23\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" "
              "onmouseout=\"this.style.backgroundColor='#ffffff'\"><td align=\"center\" bgcolor=\"#E1E1E1\" nowrap>"
              "<input type=\"checkbox\" id=\"check" + key + "\" name=\"check" + key +
              "\" value=\"on\" onclick=\"changechecked(this)\"></td><td align=\"left\" nowrap>&nbsp;" +
              html::text(row["QMTitle"].toText()) + "</td><td align=\"center\" width=\"40\" nowrap>"
              "<a href=\"OA_EmailSign.asp?AddOrEdit=edit&amp;OAID=" + key +
              "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" title=\"修改当前行记录\"></a></td></tr>\n");
    ++count;
  }
  if (count == 0 || count % kRowsPerTable != 0) runtime::writeBlankRows(ctx, kRowsPerTable - count % kRowsPerTable, 3);
  out.write(kTail);
}

}  // namespace lumora::messaging::extmail
