// The text template list: every template with a check box and an edit
// link, filled to blocks of ten rows, and the button that deletes the
// checked ones.
#include "documents/templates/pages.h"

#include "runtime/output/list_scripts.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::templates {
namespace {

// Checks the right CHKODC05, then writes the whole table of text templates in one pass, without
// paging, and pads it with blank rows. The page has two ways on: a row's edit link opens the form
// with its OAID, and the delete button runs clickdelete, which gathers the ticked rows into the
// hidden field dellist and, once confirmed, sends that to the delete page in the address. The
// delete page splits the list at each asterisk and returns here by redirect. The text below ends
// inside an open script element, so more script can follow it.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript">
function clickdelete()
{
  isselected();
  if (document.searchform.dellist.value == "") {
    alert("没有选择删除项");
    return;
  }
  if (confirm("确实要删除选中记录吗？"))
    window.location.href = "OD_GongWenModelDel.asp?dellist=" + document.searchform.dellist.value;
}
)HTML";

// Closes the script element that kHead leaves open, so it must come after the tick functions. The
// hidden field dellist and the form name searchform are what clickdelete looks up; renaming either
// breaks the delete button.
constexpr std::string_view kHeadAfter = R"HTML(</script>
</head>
<body bgcolor="#ffffff" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<form name="searchform" id="searchform" method="post">
<input type="hidden" name="dellist" value="">
<div align="center">
<table width="100%" border="1" cellspacing="0" cellpadding="2" bordercolorlight="#C0C0C0" bordercolordark="#ffffff">
<tr bgcolor="#336699"><td colspan="2"><font color="#ffffff"><img src="images/arrow1.gif" align="absmiddle">&nbsp;设置公文模板</font></td></tr>
<tr>
<td><font color="#ff6000"><b>邮件公文模板设置</b></font></td>
<td align="right" width="300"><input type="button" name="Clear" id="Clear" value="删除选中项" class="buttons02" onclick="clickdelete()">&nbsp;<input type="button" name="btnSearch" id="btnSearch" value=" 添加 " class="buttons02" onclick="window.location.href='OD_GongWenModel.asp?AddOrEdit=add'"></td>
</tr>
</table>
<table width="100%" border="1" cellspacing="0" bgcolor="#ffffff" bordercolorlight="#C0C0C0" bordercolordark="#ffffff">
<tr height="21" bgcolor="#E1E1E1">
<td width="20" align="center"><input type="checkbox" name="clickall" onclick="selectall(this.checked)"></td>
<td align="left"><font color="#ff6000"><b>公文模板名称</b></font></td>
<td align="center" width="40"><font color="#ff6000"><b>操作</b></font></td>
</tr>
)HTML";

constexpr long long kBlock = 10;

}  // namespace

void PQodgongwenmodell::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx, "PQmyconfig2I_init");
  ctx.session.set("CurrentURL", "OD_GongWenModelList.asp");
  // The menus offer the list to the keepers of text templates only; so does the list.
  if (!runtime::haspower(ctx, "CHKODC05")) runtime::endPage();
  auto& out = ctx.response;
  // The order of the three parts matters: the tick functions are bare script and have to land
  // between the opening in kHead and the closing tag in kHeadAfter.
  out.write(std::string(kHead) + std::string(runtime::kRowTickFunctions) + std::string(kHeadAfter));
  // An expiry in the past makes the browser fetch the list again, so a template just saved or
  // deleted is not shown from an old copy.
  ctx.response.setExpires(-1);
  // Counts the real rows only; the padding after the loop is worked out from it.
  long long written = 0;
  for (const db::Row& row : ctx.db().query("SELECT OAID, Title FROM OD_GongWenModel ORDER BY OAID")) {
    const std::string id = row["OAID"].toText();
    out.write("<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
              " onmouseout=\"this.bgColor='#ffffff'\">\n");
    // The key is part of the box's name and id, while the value is the same for each row: the
    // template with OAID 7 gets check7. The script can tell rows apart by that name only, so its
    // form must stay in step with the tick functions.
    out.write("<td align=\"center\" bgcolor=\"#E1E1E1\"><input type=\"checkbox\" name=\"check" + id + "\" id=\"check" +
              id + "\" value=\"on\" onclick=\"changechecked(this)\"></td>\n");
    out.write("<td align=\"left\">&nbsp;" + html::text(row["Title"]) + "</td>\n");
    out.write("<td align=\"center\" width=\"40\"><a href=\"OD_GongWenModel.asp?AddOrEdit=edit&amp;OAID=" + id +
              "\"><img src=\"images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a></td>\n</tr>\n");
    ++written;
  }
  // Filled to a whole number of blocks of ten rows, ten when there is none.
  const long long filler = written % kBlock == 0 && written > 0 ? 0 : kBlock - written % kBlock;
  // With 7 templates 3 blank rows follow, with 13 there are 7, and with 20 none. An empty table
  // gives 10 - 0 = 10; without the test for written > 0 it would count as a full block and get no
  // rows. Blank rows have the same three cells as real ones but no check box, so there is nothing
  // in them to tick.
  for (long long i = 0; i < filler; ++i)
    out.write("<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
              " onmouseout=\"this.bgColor='#ffffff'\"><td align=\"center\" bgcolor=\"#E1E1E1\">&nbsp;&nbsp;</td>"
              "<td>&nbsp;&nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td></tr>\n");
  out.write("</table>\n</div>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::documents::templates
