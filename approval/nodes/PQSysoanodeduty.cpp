// The dialog that picks the approver positions of a node: every position
// travels to the browser once; the department filter and the moves between
// the available and the chosen list run there. Saving hands back the
// position list ("*12*7*30*") and the labels joined by "、".
#include "approval/nodes/pages.h"

#include <string>

#include "approval/nodes/node_graph.h"
#include "approval/process_store.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::approval::nodes {
namespace {

// Lets the user choose positions in the browser and returns the choice as one string. The server
// writes the form first, then writePositions opens a script element with the data, and this text
// supplies the functions and the closing tag, so the two must stay together and in that order.
// ChangeDepart rebuilds the available list from DutyArray, leaving out positions already chosen.
// Option values may be "id#department" or a bare id, so comparisons go through idOf. SaveAndExit
// joins ids and labels with a fixed separator, which the receiver of the value must split on.
constexpr std::string_view kRoutines = R"HTML(
function idOf(v) { v = String(v); var i = v.indexOf("#"); return i < 0 ? v : v.substring(0, i); }
function departOf(v) { v = String(v); var i = v.indexOf("#"); return i < 0 ? "" : v.substring(i + 1); }
function holds(list, id) {
  for (var i = 0; i < list.options.length; i++) if (idOf(list.options[i].value) == id) return true;
  return false;
}
function addOption(list, value, text) { list.options[list.options.length] = new Option(text, value); }
function ChangeDepart() {
  var src = document.getElementById("SourcePosition"), dst = document.getElementById("TargetPosition");
  var filter = document.getElementById("ZQID").value;
  src.options.length = 0;
  for (var k = 1; k <= TotalCount; k++) {
    var key = DutyArray[1][k];
    if ((filter == "ALL" || filter == departOf(key)) && !holds(dst, idOf(key))) addOption(src, idOf(key), DutyArray[2][k]);
  }
}
function doSeleOne() {
  var src = document.getElementById("SourcePosition"), dst = document.getElementById("TargetPosition");
  if (src.selectedIndex < 0) { alert("请选择要增加的职位！"); return; }
  var o = src.options[src.selectedIndex];
  if (!holds(dst, idOf(o.value))) addOption(dst, idOf(o.value), o.text);
  src.remove(src.selectedIndex);
}
function doDeSeleOne() {
  var src = document.getElementById("SourcePosition"), dst = document.getElementById("TargetPosition");
  if (dst.selectedIndex < 0) { alert("请选择要删除的职位！"); return; }
  var o = dst.options[dst.selectedIndex];
  if (!holds(src, idOf(o.value))) addOption(src, o.value, o.text);
  dst.remove(dst.selectedIndex);
}
function doSeleAll() {
  var src = document.getElementById("SourcePosition"), dst = document.getElementById("TargetPosition");
  if (src.options.length == 0) return;
  for (var i = 0; i < src.options.length; i++)
    if (!holds(dst, idOf(src.options[i].value))) addOption(dst, idOf(src.options[i].value), src.options[i].text);
  src.options.length = 0;
}
function doDeSeleAll() {
  var src = document.getElementById("SourcePosition"), dst = document.getElementById("TargetPosition");
  if (dst.options.length == 0) return;
  for (var i = 0; i < dst.options.length; i++)
    if (!holds(src, idOf(dst.options[i].value))) addOption(src, dst.options[i].value, dst.options[i].text);
  dst.options.length = 0;
}
function SaveAndExit() {
  var dst = document.getElementById("TargetPosition");
  if (dst.options.length == 0) { alert("请选择职位！"); return; }
  var ids = "*", labels = [];
  for (var i = 0; i < dst.options.length; i++) {
    ids += idOf(dst.options[i].value) + "*";
    labels.push(dst.options[i].text);
  }
  window.returnValue = ids + "$#@&!" + labels.join("、");
  pickerClose(window.returnValue);
}
</script>
)HTML";

// The positions as the script's data: keys "id#department" and labels, and
// the available list filled at load.
void writePositions(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  // Both arrays begin with null so that positions count from 1, as the loops up to TotalCount
  // expect. The closing brackets are added when the arrays are written.
  std::string keys = "[null", labels = "[null";
  long long n = 0;
  // The left join keeps a position whose department has no row; its label then ends in empty
  // brackets.
  for (const auto& p : ctx.db().query(
           "SELECT p.ZQID, p.Department, p.DutyName, d.DepartName FROM ZQ_DutyPower p"
           " LEFT JOIN ZQ_Department d ON d.DepartMentID = p.Department ORDER BY p.Department, p.ZQID")) {
    // Position 12 of department 3 becomes "12#3": departOf takes the part after the first "#" for
    // the filter, and idOf the part before it for the moves and the saved list.
    const std::string key = p["ZQID"].toText() + "#" + p["Department"].toText();
    const std::string label = p["DutyName"].toText() + "(" + p["DepartName"].toText() + ")";
    // Keys and labels are appended in the same pass, so one index k serves DutyArray[1] and
    // DutyArray[2] alike.
    keys += ", \"" + js::str(key) + "\"";
    labels += ", \"" + js::str(label) + "\"";
    ++n;
  }
  // The script element stays open here; kRoutines closes it. With no positions, TotalCount is 0
  // and both arrays hold only null, so the loops do nothing.
  out.write("<script language=\"javascript\">\nvar TotalCount = " + std::to_string(n) + ";\nvar DutyArray = [[], " +
            keys + "], " + labels + "]];\n");
  // addOption is called before its text appears, which works because function declarations are
  // hoisted within one script element. Moving kRoutines into an element of its own after this one
  // would break the first fill. The options added here keep the full "id#department" value, while
  // ChangeDepart later adds bare ids.
  out.write("(function () {\n  var src = document.getElementById(\"SourcePosition\");\n"
            "  for (var k = 1; k <= TotalCount; k++) addOption(src, DutyArray[1][k], DutyArray[2][k]);\n})();\n");
}

}  // namespace

// Writes the dialog from top to bottom; the form's elements must exist before the script that
// fills them runs.
void PQSysoanodeduty::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // A user without a set-up right sees an empty dialog under its title.
  out.write("<html>\n<head>\n<title>选择职位</title>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n");
  // The code below relies on endPage not returning: without a set-up right neither the form nor
  // the positions are written.
  if (!hasAnySetupRight(ctx)) runtime::endPage();
  out.setExpires(0);
  out.write("<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n" +
            runtime::pickerScriptTag(1) + "\n</head>\n");
  // Both position lists are sent empty. The available one is filled by the script at load, and the
  // chosen one always starts empty, since no earlier choice is read from the request. The value
  // "ALL" is the word ChangeDepart tests for to switch the filter off.
  out.write(R"HTML(<body leftmargin="10" topmargin="10" bgcolor="#6699cc">
<table width="350" align="center" bgcolor="#f3f3f3" border="1" bordercolor="#000000" bordercolordark="#ffffff" cellspacing="0" cellpadding="0">
<tr><td colspan="3" height="20" bgcolor="#336699" align="center"><font color="#ffffff">选择职位</font></td></tr>
<tr><td colspan="3">职位部门<select id="ZQID" name="ZQID" onchange="ChangeDepart()">
<option value="ALL">----所有部门----</option>
)HTML");
  // The option values written here are compared as text with the department part of each key, so
  // they must be the same ids that ZQ_DutyPower.Department holds.
  writeDepartmentOptions(ctx);
  out.write(R"HTML(</select></td></tr>
<tr height="30"><td align="center"><b>待选择职位</b></td><td></td><td align="center"><b>已选择职位</b></td></tr>
<tr><td align="center"><select id="SourcePosition" name="SourcePosition" size="12" style="width:200px" ondblclick="doSeleOne()"></select></td>
<td valign="middle" align="center">
<input type="button" id="bSAll" name="bSAll" value=" >> " title="选择所有职位" class="buttonsShort" onclick="doSeleAll()"><br>
<input type="button" id="bSone" name="bSone" value=" > " title="选择当前职位" class="buttonsShort" onclick="doSeleOne()"><br>
<input type="button" id="bDSone" name="bDSone" value=" < " title="取消当前选定职位" class="buttonsShort" onclick="doDeSeleOne()"><br>
<input type="button" id="bDSAll" name="bDSAll" value=" << " title="取消所有已选定职位" class="buttonsShort" onclick="doDeSeleAll()">
</td>
<td align="center"><select id="TargetPosition" name="TargetPosition" size="12" style="width:200px" ondblclick="doDeSeleOne()"></select></td></tr>
<tr><td colspan="3" height="40" align="left"><font color="red">提示：</font>双击当前项可以添加/删除该项。</td></tr>
<tr><td colspan="3" align="center"><input type="button" id="btnSave" name="btnSave" value="保存" class="buttons02" onclick="SaveAndExit()"> <input type="button" id="btnCancle" name="btnCancle" value="取消" class="buttons02" onclick="pickerClose()"></td></tr>
</table>
</body>
</html>
)HTML");
  // Comes after the form because its script looks up SourcePosition as soon as it runs; placed
  // earlier, the lookup would find nothing.
  writePositions(ctx);
  // Must follow directly: it continues the script element writePositions left open, and markup
  // written between the two would be read as script.
  out.write(kRoutines);
}

}  // namespace lumora::approval::nodes
