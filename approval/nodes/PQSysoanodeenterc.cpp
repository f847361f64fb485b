// The dialog that composes a node's entry condition as a list of items
// (terms on the applicant's positions or their departments, and, or,
// brackets). Saving hands back the machine form the approval entry parses
// (" zqid=12  and  ( department=5 ) ") and the display form, one item a
// line; a list that does not parse is refused in the browser.
#include "approval/nodes/pages.h"

#include <string>

#include "approval/nodes/node_graph.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::approval::nodes {
namespace {

// Each row of ConditionList keeps the machine piece as its option value and the wording as its
// text, and saving walks the rows once to build both forms. Rows zqid=12, and, department=5 give "
// zqid=12  and  department=5 ". wellFormed reads the row values, not the joined string: it accepts
// and and or in any mix without ranking them, wants digits after the sign, refuses more than 64
// nested brackets and must use up every row. An empty list skips that check and returns the bare
// separator, which openWin still takes as an answer and so clears the condition.
constexpr std::string_view kRoutines = R"HTML(<script language="javascript">
function el(id) { return document.getElementById(id); }
function dochange() {
  var position = String(el("ConditionType").value).toLowerCase() == "zqid";
  el("ConditionPosition").style.display = position ? "" : "none";
  el("ConditionDepartment").style.display = position ? "none" : "";
}
function insertItem(value, label) {
  var list = el("ConditionList");
  var o = new Option(label, value);
  if (list.selectedIndex < 0) list.add(o);
  else list.add(o, list.selectedIndex);
}
function doAddCondition() {
  var type = el("ConditionType"), op = el("ConditionIS");
  var values = String(type.value).toLowerCase() == "zqid" ? el("ConditionPosition") : el("ConditionDepartment");
  if (values.selectedIndex < 0) { alert("请选择比较值"); return; }
  var chosen = values.options[values.selectedIndex];
  var value = chosen.value == "all" ? type.value + "<>0" : type.value + op.value + chosen.value;
  var text = chosen.text;
  if (values.id == "ConditionDepartment") text = text.replace(/^[-|]+/, "");
  insertItem(value, type.options[type.selectedIndex].text + " " + op.options[op.selectedIndex].text + " " + text);
}
function doDelCondition() {
  var list = el("ConditionList");
  if (list.selectedIndex < 0) { alert("请选择要删除的条件！"); return; }
  list.remove(list.selectedIndex);
}
function doAnd() { insertItem("and", "并且"); }
function doOr() { insertItem("or", "或者"); }
function doleft() { insertItem("(", "("); }
function doRight() { insertItem(")", ")"); }
// condition := operand { connector operand }; operand := term | "(" condition ")"
function wellFormed(items) {
  var pos = 0;
  function term(v) { return /^(zqid|department)(=|<>)[0-9]+$/.test(v); }
  function condition(depth) {
    if (depth > 64 || !operand(depth)) return false;
    while (pos < items.length && (items[pos] == "and" || items[pos] == "or")) {
      pos++;
      if (!operand(depth)) return false;
    }
    return true;
  }
  function operand(depth) {
    if (pos >= items.length) return false;
    if (items[pos] == "(") {
      pos++;
      if (!condition(depth + 1) || items[pos] != ")") return false;
      pos++;
      return true;
    }
    return term(items[pos++]);
  }
  return condition(0) && pos == items.length;
}
function SaveAndExit() {
  var list = el("ConditionList"), items = [], machine = "", shown = [];
  for (var i = 0; i < list.options.length; i++) {
    items.push(list.options[i].value);
    machine += " " + list.options[i].value + " ";
    shown.push(list.options[i].text + " ");
  }
  if (machine != "" && !wellFormed(items)) {
    alert("输入条件不合法，请检查括号及关系符号是否正确匹配");
    return;
  }
  window.returnValue = machine + "$#@&!" + shown.join("\r");
  pickerClose(window.returnValue);
}
</script>
)HTML";

}  // namespace

// No request field is read and no stored condition is loaded: the list starts empty, so a save
// replaces the whole former condition instead of amending it.
void PQSysoanodeenterc::I_init(runtime::PageContext& ctx) {
  // These set-up calls come before the first use of ctx.db(), in the same order as in
  // startNodePage and on the chart page.
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  // With no cache lifetime, reopening the dialog asks for the positions and departments again.
  out.setExpires(0);
  out.write(R"HTML(<html>
<head>
<title>自定义条件</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
)HTML" + runtime::pickerScriptTag(1) + R"HTML(
</head>
<body topmargin="10" leftmargin="0" bgcolor="#6699cc">
<table width="350" align="center" bgcolor="#f3f3f3" border="1" bordercolor="#000000" cellspacing="0" cellpadding="2">
<tr><td bgcolor="#336699" align="center"><font color="#ffffff">定义条件</font></td></tr>
<tr><td><select id="ConditionType" name="ConditionType" style="width:100px" onchange="dochange()">
<option value="zqid" selected>申请者职位</option>
<option value="department">申请者部门</option>
</select><select id="ConditionIS" name="ConditionIS" style="width:50px">
<option value="=" selected>是</option>
<option value="&lt;&gt;">不是</option>
</select><select id="ConditionPosition" name="ConditionPosition">
<option value="all">所有职位</option>
)HTML");
  // The inner join leaves out a position whose department has no row. The id becomes the number in
  // the term, so it must be digits to pass wellFormed: picking id 12 with the equals sign adds
  // zqid=12. The id goes through html::attr because it sits inside quotes, the label through
  // html::text.
  for (const auto& p : ctx.db().query("SELECT p.ZQID, p.DutyName, d.DepartName FROM ZQ_DutyPower p"
                                      " JOIN ZQ_Department d ON p.Department = d.DepartMentID"
                                      " ORDER BY d.OrderNumber, p.ZQID"))
    out.write("<option value=\"" + html::attr(p["ZQID"]) + "\">" +
              html::text(p["DutyName"].toText() + "【" + p["DepartName"].toText() + "】") + "</option>\n");
  // This list starts hidden because ConditionType starts on zqid. The two must agree in the
  // markup, since dochange runs only when the type is changed, not on load.
  out.write("</select><select id=\"ConditionDepartment\" name=\"ConditionDepartment\" style=\"display:none\">\n"
            "<option value=\"all\">所有部门</option>\n");
  // The options must land between the opening tag above and the closing tag below. doAddCondition
  // strips leading dashes and bars from the chosen label, so the marks that indent a tree do not
  // get into the display text.
  writeDepartmentOptions(ctx);
  // The raw string needs its HTML delimiter: the onclick attributes contain a bracket followed by
  // a quote, which would end a plain raw literal. The values of the bracket buttons are
  // full-width, but the rows they add hold the ASCII brackets that wellFormed compares with.
  out.write(R"HTML(</select></td></tr>
<tr><td><input type="button" id="bAddCondition" name="bAddCondition" value="增加条件" class="buttons02" onclick="doAddCondition()"> <input type="button" id="bDelCondition" name="bDelCondition" value="删除条件" class="buttons02" onclick="doDelCondition()"> <input type="button" id="bAnd" name="bAnd" value="并且" class="buttonsShort" onclick="doAnd()"> <input type="button" id="bOr" name="bOr" value="或者" class="buttonsShort" onclick="doOr()"> <input type="button" id="bleft" name="bleft" value="（" class="buttonsShort" onclick="doleft()"> <input type="button" id="bright" name="bright" value="）" class="buttonsShort" onclick="doRight()"></td></tr>
<tr><td><select id="ConditionList" name="ConditionList" size="12" style="width:100%" ondblclick="doDelCondition()"></select></td></tr>
<tr><td><font color="red">提示：</font><br>1、双击当前项删除该项<br>2、选中某一项可以在该项前面加入条件</td></tr>
<tr><td align="center"><input type="button" id="btnSave" name="btnSave" value="保存" class="buttons02" onclick="SaveAndExit()"> <input type="button" id="btnClose" name="btnClose" value="放弃" class="buttons02" onclick="pickerClose()"></td></tr>
</table>
</body>
</html>
)HTML");
  // The routines can come last because no markup calls them while the page loads; they run from
  // clicks and changes, when the elements they look up by id exist.
  out.write(kRoutines);
}

}  // namespace lumora::approval::nodes
