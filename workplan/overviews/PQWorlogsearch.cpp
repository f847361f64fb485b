// The overview's search dialog: a department filter over the staff list,
// the chosen people and a date range, handed back to the overview as one
// text. The department list shows the viewer's scope of the view asked
// for; the dialog posts nothing.
#include "workplan/overviews/pages.h"

#include <string>

#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "workplan/staff_picker.h"

namespace lumora::workplan::overviews {
namespace {

constexpr std::string_view kScript = R"HTML(function userAccount(v) { return String(v).split("#")[0]; }
function userDepartment(v) { var p = String(v).split("#"); return p.length > 1 ? p[1] : ""; }
function listHas(list, account) {
  for (var i = 0; i < list.options.length; i++) if (userAccount(list.options[i].value) == account) return true;
  return false;
}
function addOption(list, value, text) { list.options[list.options.length] = new Option(text, value); }
function ChangeDepart() {
  var src = document.getElementById("SourceUser"), target = document.getElementById("TargetUser");
  var dep = document.getElementById("DepartMentID").value;
  for (var n = src.options.length; n > 0; n--) src.remove(0);
  for (var i = 1; i <= TotalCount; i++) {
    if (dep != "ALL" && dep != userDepartment(UserArray[1][i])) continue;
    if (!listHas(target, userAccount(UserArray[1][i]))) addOption(src, userAccount(UserArray[1][i]), UserArray[2][i]);
  }
}
function doSeleOne() {
  var src = document.getElementById("SourceUser"), target = document.getElementById("TargetUser");
  if (src.selectedIndex < 0) { alert("请选择要增加的用户！"); return; }
  var o = src.options[src.selectedIndex];
  if (!listHas(target, userAccount(o.value))) addOption(target, userAccount(o.value), o.text);
  src.remove(src.selectedIndex);
}
function doDeSeleOne() {
  var src = document.getElementById("SourceUser"), target = document.getElementById("TargetUser");
  if (target.selectedIndex < 0) { alert("请选择要删除的用户！"); return; }
  var o = target.options[target.selectedIndex];
  if (!listHas(src, o.value)) addOption(src, o.value, o.text);
  target.remove(target.selectedIndex);
}
function doSeleAll() {
  var src = document.getElementById("SourceUser"), target = document.getElementById("TargetUser");
  var n = src.options.length;
  if (n == 0) return;
  for (var i = 0; i < n; i++) {
    var o = src.options[i];
    if (!listHas(target, userAccount(o.value))) addOption(target, userAccount(o.value), o.text);
  }
  for (var k = 0; k < n; k++) src.remove(0);
}
function doDeSeleAll() {
  var src = document.getElementById("SourceUser"), target = document.getElementById("TargetUser");
  var n = target.options.length;
  if (n == 0) return;
  for (var i = 0; i < n; i++) {
    var o = target.options[i];
    if (!listHas(src, o.value)) addOption(src, o.value, o.text);
  }
  for (var k = 0; k < n; k++) target.remove(0);
}
function searchDate(text) {
  var m = /^\s*(\d{1,4})[-\/](\d{1,2})[-\/](\d{1,2})\s*$/.exec(text);
  if (!m) return null;
  var d = new Date(+m[1], +m[2] - 1, +m[3]);
  return d.getMonth() == +m[2] - 1 && d.getDate() == +m[3] ? d : null;
}
function SaveAndExit() {
  var target = document.getElementById("TargetUser");
  var s = document.getElementsByName("SDate")[0], e = document.getElementsByName("EDate")[0];
  if (target.options.length == 0) { alert("请选择用户！"); return; }
  var from = searchDate(s.value), to = searchDate(e.value);
  if (from == null) { alert("请输入正确的的起始日期"); s.focus(); return; }
  if (to == null) { alert("请输入正确的截止日期"); e.focus(); return; }
  if (to < from) { alert("截止日期应该大于或者等于开始日期"); e.focus(); return; }
  var accounts = [], names = [];
  for (var i = 0; i < target.options.length; i++) {
    accounts.push("'" + target.options[i].value + "'");
    names.push("'" + target.options[i].text + "'");
  }
  window.returnValue = accounts.join(",") + "$#@&!" + names.join(",") + "$#@&!" + s.value + "$#@&!" + e.value;
  pickerClose(window.returnValue);
}
)HTML";

// Every listed member of staff, whatever the view: the filter works in the
// browser.
void writeUserTable(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.write("<script language=\"javascript\">\n<!--\n" + staffTableScript(ctx));
  out.write(kScript);
  out.write("(function () {\n  var src = document.getElementById(\"SourceUser\");\n"
            "  for (var i = 1; i <= TotalCount; i++) addOption(src, UserArray[1][i], UserArray[2][i]);\n})();\n//-->\n</script>\n");
}

}  // namespace

void PQWorlogsearch::I_init(runtime::PageContext& ctx) {
  // The head follows the session check, so a visitor without a session
  // receives the entry script alone.
  runtime::PQdbconnI_init(ctx);
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title>选择用户</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  out.setExpires(0);
  const Value action = ctx.request["action"];
  const std::string view = action.isText() ? action.text() : "";
  long long scope = 0;
  if (view == "sub" && runtime::haspower(ctx, "CHKPMM04")) {
    const Value own = ctx.db().scalar("SELECT DepartMentID FROM ZQ_UserInfor WHERE UserName = ?",
                                      {ctx.session.get("UserName").toText()});
    scope = own.isBlank() ? 0 : own.toInt64();
  } else if (!(view == "total" && runtime::haspower(ctx, "CHKPMM05"))) {
    runtime::endPage();  // no view of the overview's: an empty dialog
  }
  // The dialog is 355 x 370: narrow margins and date fields keep the two
  // lists side by side and both dates inside it.
  out.write("<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\" title=\"style\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n" +
            runtime::pickerScriptTag(1) +
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n</head>\n"
            "<body topmargin=\"4\" leftmargin=\"4\" bgcolor=\"#6699cc\">\n"
            "<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr><td align=\"center\">\n"
            "<table align=\"center\" width=\"80%\" bgcolor=\"#f3f3f3\" border=\"1\" bordercolor=\"#000000\""
            " bordercolordark=\"#ffffff\" cellpadding=\"0\" cellspacing=\"0\">\n"
            "<tr><td colspan=\"3\" height=\"22\" bgcolor=\"#336699\" align=\"left\">&nbsp;<font color=\"#ffffff\">一、选择用户</font></td></tr>\n"
            "<tr><td colspan=\"3\" nowrap>用户部门<select name=\"DepartMentID\" id=\"DepartMentID\" onchange=\"ChangeDepart()\">");
  out.write("<option value=\"ALL\">----所有部门----</option>");
  writeScopeDepartments(ctx, scope);
  const Date today = ctx.now();
  out.write("</select></td></tr>\n<tr height=\"30\"><td align=\"center\"><b>待选择用户</b></td><td>&nbsp;</td>"
            "<td align=\"center\"><b>已选择用户</b></td></tr>\n<tr align=\"center\"><td><select id=\"SourceUser\" name=\"SourceUser\""
            " size=\"12\" style=\"width:150px\" ondblclick=\"doSeleOne()\"></select></td><td valign=\"middle\">"
            "<input type=\"button\" id=\"bSAll\" name=\"bSAll\" value=\" >> \" class=\"buttonsShort\" onclick=\"doSeleAll()\" title=\"选择所有用户\"><br>"
            "<input type=\"button\" id=\"bSone\" name=\"bSone\" value=\" > \" class=\"buttonsShort\" onclick=\"doSeleOne()\" title=\"选择当前用户\"><br>"
            "<input type=\"button\" id=\"bDSone\" name=\"bDSone\" value=\" < \" class=\"buttonsShort\" onclick=\"doDeSeleOne()\" title=\"取消当前选定用户\"><br>"
            "<input type=\"button\" id=\"bDSAll\" name=\"bDSAll\" value=\" << \" class=\"buttonsShort\" onclick=\"doDeSeleAll()\" title=\"取消所有已选定用户\">"
            "</td><td><select id=\"TargetUser\" name=\"TargetUser\" size=\"12\" style=\"width:150px\" ondblclick=\"doDeSeleOne()\"></select></td></tr>\n"
            "<tr><td colspan=\"3\" height=\"22\" bgcolor=\"#336699\" align=\"left\">&nbsp;<font color=\"#ffffff\">二、日期</font></td></tr>\n"
            "<tr><td colspan=\"3\" align=\"right\" nowrap>日志日期介于：<input type=\"text\" name=\"SDate\" class=\"txtinput\" style=\"width:80px\" value=\"" +
            vb::formatDateYMD(Date::fromDayNumber(today.dayNumber() - 7)) + "\"><font color=\"#ff6000\">与&nbsp;</font>"
            "<input type=\"text\" name=\"EDate\" class=\"txtinput\" style=\"width:80px\" value=\"" + vb::formatDateYMD(today) + "\">(YYYY-MM-DD)</td></tr>\n"
            "<tr><td colspan=\"3\" align=\"center\"><input type=\"button\" id=\"btnSave\" name=\"btnSave\" value=\"查询\" class=\"buttons02\""
            " onclick=\"SaveAndExit()\"> <input type=\"button\" id=\"btnCancle\" name=\"btnCancle\" value=\"取消\" class=\"buttons02\""
            " onclick=\"pickerClose()\"></td></tr>\n</table>\n</td></tr></table>\n</body>\n</html>\n");
  writeUserTable(ctx);
}

}  // namespace lumora::workplan::overviews
