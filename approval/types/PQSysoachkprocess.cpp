// The add and edit form of one process set. Adding offers only the
// application types that no set uses yet; an edited set shows its type as
// text and sends it back hidden, so a set's type never changes.
#include "approval/types/pages.h"

#include <set>
#include <string>

#include "approval/process_store.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::approval::types {
namespace {

// Draws the form that PQSysoachkprocess6 stores. I_init checks the right and the mode, fills a
// Loaded from the set's row when editing, and writes the page from it; writeTypeCell draws the one
// cell that differs between adding and editing. For an add, or a key that finds no set, the three
// texts stay empty, and the same markup serves as a blank form.
struct Loaded {
  std::string type, name, remark;
};

// OpenType reloads this page when the dialog of application types returns, whatever value it hands
// back, so the list of types is read again and includes one just added there.
void writeHead(runtime::PageContext& ctx) {
  ctx.response.write(R"HTML(<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
)HTML" + runtime::pickerScriptTag(1) + R"HTML(
<script language="javascript">
function GoBack() {
  window.history.back();
}
function OpenType(url) {
  pickerOpen(url, {width: 300, height: 380}, function (value) { window.location.reload(); });
}
function check() {
  var name = document.form1.ProcessName;
  if (name.value == "") {
    alert("请填写流程名称");
    name.focus();
    return false;
  }
  if (name.value.indexOf(" ") >= 0) {
    alert("流程名称不能包含空格");
    name.focus();
    return false;
  }
  return true;
}
</script>
</head>
)HTML");
}

void writeTypeCell(runtime::PageContext& ctx, bool edit, const Loaded& loaded) {
  auto& out = ctx.response;
  auto& db = ctx.db();
  if (edit) {
    // An empty or unreadable type is looked up as key 0; when no row is found, the cell says the
    // type is unknown instead of failing.
    const std::optional<long long> key = whole::read(loaded.type, whole::kKindKey);
    const db::Recordset type =
        db.query("SELECT TypeName FROM OA_ApplyType WHERE OAID = ?", {key.value_or(0)});
    out.write(type.eof() ? std::string("不清楚类别") : html::text(type["TypeName"]));
    // This keeps the stored key next to the displayed name. The save page does not read it for an
    // existing set: its update writes only the name and the remark.
    out.write("<input type=\"hidden\" id=\"ApplyType\" name=\"ApplyType\" value=\"" + html::attr(loaded.type) +
              "\">\n");
    return;
  }
  // With types 1, 2 and 3 and sets on 1 and 3, only type 2 is offered. The list can be out of date
  // by the time it is posted, so create in PQSysoachkprocess6 checks again inside its transaction.
  std::set<std::string> inUse;
  for (const auto& set : db.query("SELECT ApplyType FROM OA_CheckProSet")) inUse.insert(set["ApplyType"].toText());
  // When every type already has a set, the list has no options and the browser posts no ApplyType
  // for it.
  out.write("<select size=\"1\" id=\"ApplyType\" name=\"ApplyType\">\n");
  for (const auto& type : db.query("SELECT OAID, TypeName FROM OA_ApplyType ORDER BY OAID")) {
    const std::string key = type["OAID"].toText();
    if (inUse.count(key)) continue;
    out.write("<option value=\"" + html::attr(key) + "\">" + html::text(type["TypeName"]) + "</option>\n");
  }
  out.write("</select>\n<input type=\"button\" id=\"button2\" name=\"button2\" value=\"申请类别\" class=\"buttons02\" "
            "onclick=\"OpenType('OA_ApplyTypeTab.asp')\">\n");
}

}  // namespace

void PQSysoachkprocess::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, std::string(kOfficeSetup))) runtime::endPage();
  const std::string mode = ctx.request["AddOrEdit"].toText();
  // A missing or differently spelled mode ends the request here, before any markup is written; the
  // comparison is exact, so "Add" is refused too.
  if (mode != "add" && mode != "edit") runtime::endPage();
  const bool edit = mode == "edit";
  Loaded loaded;
  if (edit) {
    // A key that is no number names no set: the form shows an unknown set.
    const std::optional<long long> key = whole::read(ctx.request["OAID"], whole::kKindKey);
    if (key) {
      const db::Recordset set = ctx.db().query(
          "SELECT ApplyType, ProcessName, Remark FROM OA_CheckProSet WHERE OAID = ?", {*key});
      // A set deleted in the meantime leaves the texts empty; the form still opens, and its save
      // then reports that the set is gone.
      if (!set.eof())
        loaded = {set["ApplyType"].toText(), set["ProcessName"].toText(), set["Remark"].toText()};
    }
  }

  writeHead(ctx);
  auto& out = ctx.response;
  out.write(R"HTML(<body topmargin="25" leftmargin="0">
<table width="90%" align="center" border="0" cellspacing="0" cellpadding="0">
<tr><td bgcolor="#F5F5F5">
<table width="100%" border="1" cellspacing="0" cellpadding="2" bordercolorlight="#808080" bordercolordark="#FFFFFF">
<tr><td height="20" bgcolor="#336699"><font color="#ffffff"><img src="../images/arrow1.gif">)HTML");
  out.write(edit ? "修改审批流程" : "添加审批流程");
  out.write(R"HTML(</font></td></tr>
<tr><td>
<form id="form1" name="form1" method="post" action="OA_ChkProcessDo.asp" onsubmit="return check()">
<table border="0" cellspacing="0" cellpadding="2">
<tr><td width="115" nowrap>申请类别<font color="red">*</font></td><td width="495">
)HTML");
  // The cell is opened by the markup above and closed below, so writeTypeCell and the hidden key
  // must both be written between the two.
  writeTypeCell(ctx, edit, loaded);
  // The save page tells an add from an edit by this field alone: empty means a new set, anything
  // else an update. It is copied from the request in both modes, so a link that opens the form for
  // adding must carry no OAID.
  out.write("<input type=\"hidden\" id=\"OAID\" name=\"OAID\" value=\"" + html::attr(ctx.request["OAID"]) + "\">\n");
  out.write("</td></tr>\n<tr><td width=\"115\" nowrap>流程名称<font color=\"red\">*</font></td><td width=\"495\">"
            "<input type=\"text\" name=\"ProcessName\" class=\"longtext\" maxlength=\"25\" value=\"" +
            html::attr(loaded.name) + "\"></td></tr>\n");
  // The remark is element content and goes through html::text, while the name above sits in a
  // quoted value and needs html::attr.
  out.write("<tr><td width=\"115\" nowrap>备注</td><td width=\"495\"><textarea name=\"Remark\" cols=\"45\" rows=\"8\">" +
            html::text(loaded.remark) + "</textarea></td></tr>\n");
  out.write(R"HTML(<tr><td width="115" nowrap><font color="red">*号要求必须填写</font></td><td width="495"></td></tr>
<tr><td width="115" nowrap>&nbsp;</td><td width="495">&nbsp;</td></tr>
<tr><td colspan="2" height="10"></td></tr>
<tr><td colspan="2" align="right"><input type="submit" name="btnOK" value="确认" class="buttons02">　<input type="button" name="btnret" value="返回" class="buttons02" onclick="GoBack()"></td></tr>
</table>
</form>
</td></tr>
</table>
</td></tr>
</table>
</body>
</html>
)HTML");
}

}  // namespace lumora::approval::types
