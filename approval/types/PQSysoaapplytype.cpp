// The application types: the list with adding, renaming and deleting in
// place, every action answered with the list. Deleting a type deletes its
// process sets with their nodes, forms and decisions in one transaction;
// the delete, like every change here, is made only by a POST.
#include "approval/types/pages.h"

#include <string>

#include "approval/process_store.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::approval::types {
namespace {

// Serves the list of application types and carries out the changes posted from it. I_init runs the
// start-ups, checks the set-up right, applies the posted change and only then calls showcontent,
// which reads the table afresh, so the answer already shows the result. The text `selected` links
// the two: it is the key of the row drawn as an editor, and "0" stands for no open row. The
// captions of the submit buttons double as action codes that I_init compares, so caption and
// comparison must change together.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<title>申请类别维护</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript">
function AlertMsg(URL) {
  if (!confirm("删除该条记录同时删除以下信息：\n\n1、该请求类别的申请单流程\n\n2、该请求类别的审批流程设置\n\n3、该请求类型的申请以及审批记录\n\n您确信要删除该条记录吗？")) return;
  var f = document.createElement("form");
  f.method = "post";
  f.action = URL;
  document.body.appendChild(f);
  f.submit();
}
function CheckAdd() {
  if (document.frmAdd.TypeNameA.value.length == 0) {
    alert("申请名称不能为空！");
    document.frmAdd.TypeNameA.focus();
    return false;
  }
  return true;
}
function CheckEdit() {
  if (document.modi.TypeName.value.length == 0) {
    alert("申请名称不能为空！");
    document.modi.TypeName.focus();
    return false;
  }
  return true;
}
</script>
</head>
)HTML";

void showcontent(runtime::PageContext& ctx, const std::string& selected) {
  auto& out = ctx.response;
  out.write(R"HTML(<body leftmargin="0" topmargin="0" alink="#003399">
<table width="100%" border="0" cellspacing="0" cellpadding="0">
<tr bgcolor="#336699"><td><font color="#ffffff"><img src="../images/arrow1.gif">申请类型维护</font></td></tr>
<tr><td>
<table width="100%" border="1" cellspacing="0" cellpadding="2" bgcolor="#ebebeb" bordercolorlight="#000000" bordercolordark="#ffffff">
<tr height="25"><td bgcolor="#336699" align="left"><font color="#ffffff">申请名称</font></td><td bgcolor="#336699" align="center"><font color="#ffffff">操作</font></td></tr>
<form method="post" action="OA_ApplyType.asp" id="modi" name="modi" onsubmit="return CheckEdit()">
)HTML");
  // Written even when no row is open, then with "0"; that is harmless because the 改 button that
  // posts this form exists only in an open row.
  out.write("<input type=\"hidden\" name=\"OAID\" value=\"" + html::attr(selected) + "\">\n");
  for (const auto& type : ctx.db().query("SELECT OAID, TypeName FROM OA_ApplyType ORDER BY OAID")) {
    const std::string key = type["OAID"].toText();
    out.write("<tr height=\"23\" onmouseover=\"this.bgColor='#F8F8F8'\" onmouseout=\"this.bgColor='#ebebeb'\">");
    // Keys are compared as text: after a click on OA_ApplyType.asp?OAID=5 the row whose key reads
    // "5" becomes the editor and the others stay plain.
    if (key == selected) {
      out.write("<td><input type=\"text\" id=\"TypeName\" name=\"TypeName\" class=\"middletext\" value=\"" +
                html::attr(type["TypeName"]) + "\"></td>");
      // 否 is a plain button, not a submit: it loads the page again without an OAID, which closes
      // the editor and stores nothing.
      out.write("<td align=\"center\"><input type=\"submit\" id=\"submit\" name=\"submit\" value=\"改\" "
                "class=\"buttonsShort\"> <input type=\"button\" id=\"submit2\" name=\"submit2\" value=\"否\" "
                "class=\"buttonsShort\" onclick=\"window.location.href='OA_ApplyType.asp'\"></td></tr>\n");
      continue;
    }
    out.write("<td>" + html::text(type["TypeName"]) + "</td>");
    // The key is encoded for the query string first and for the attribute second. The delete icon
    // hands its URL to AlertMsg, which posts a form without fields to it, so DeleteOAID arrives in
    // the query string of a POST.
    out.write("<td align=\"center\"><a href=\"OA_ApplyType.asp?OAID=" + html::attr(url::param(key)) +
              "\" title=\"修改\"><img src=\"../images/L_edit.gif\" border=\"0\"></a> "
              "<img src=\"../images/L_Delete.gif\" border=\"0\" title=\"删除\" style=\"cursor:pointer\" "
              "onclick=\"AlertMsg('OA_ApplyType.asp?DeleteOAID=" + html::attr(url::param(key)) +
              "')\"></td></tr>\n");
  }
  // The edit form must end before the add form starts, since HTML forms cannot nest. The add form
  // posts no OAID, so no row is open after an add.
  out.write(R"HTML(</form>
<form method="post" action="OA_ApplyType.asp" id="frmAdd" name="frmAdd" onsubmit="return CheckAdd()">
<tr bgcolor="#ffffff"><td><input type="text" id="TypeNameA" name="TypeNameA" class="middletext" maxlength="50" value=""></td><td align="center"><input type="submit" id="submit" name="submit" value="增加" class="buttons02"></td></tr>
</form>
</table>
</td></tr>
</table>
<hr size="1">
<div align="right"><input type="button" name="B2" value="关 闭" class="buttons02" onclick="parent.pickerClose()"></div>
</body>
</html>
)HTML");
}

}  // namespace

void PQSysoaapplytype::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  if (!runtime::haspower(ctx, std::string(kOfficeSetup))) runtime::endPage();
  auto& db = ctx.db();
  std::string selected = ctx.request["OAID"].toText();
  if (selected.empty()) selected = "0";
  const bool posted = ctx.request.method() == "POST";
  // Taken from the form body and only for a POST; a link that carries submit in its query string
  // leaves the action empty and changes nothing.
  const std::string action = posted ? ctx.request.form()["submit"].toText() : std::string();
  if (action == "增加")
    db.execute("INSERT INTO OA_ApplyType (TypeName) VALUES (?)", {ctx.request["TypeNameA"].toText()});
  if (action == "改") {
    // A key that is no whole number updates nothing, and the list is shown as usual.
    if (const std::optional<long long> key = whole::read(selected, whole::kKindKey))
      db.execute("UPDATE OA_ApplyType SET TypeName = ? WHERE OAID = ?", {ctx.request["TypeName"].toText(), *key});
    // The post still carries the key of the edited row; without this reset, saving row 5 would
    // draw row 5 as an editor again.
    selected = "0";
  }
  if (posted && !ctx.request["DeleteOAID"].toText().empty()) {
    // The result of deleteApplyType is not reported: for a type that is already gone the user just
    // gets the current list.
    if (const std::optional<long long> key = whole::read(ctx.request["DeleteOAID"], whole::kKindKey)) deleteApplyType(db, *key);
  }
  ctx.response.setExpires(-1);
  ctx.response.write(kHead);
  showcontent(ctx, selected);
}

}  // namespace lumora::approval::types
