// The publisher picker of the report search: one member of staff, or "不设置
// 发布者", handed back as account "-" name through the picker helper.
#include "workplan/reports/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "workplan/staff_picker.h"

namespace lumora::workplan {
namespace {

constexpr std::string_view kScript = R"HTML(function AddEntry(value, text) {
  var list = document.getElementById("SourceUser");
  list.options[list.options.length] = new Option(text, value);
}
function ChangeDepart() {
  var list = document.getElementById("SourceUser");
  var dept = document.getElementById("DepartMentID").value;
  while (list.options.length > 0) list.remove(0);
  AddEntry("0#0", "不设置发布者");
  for (var i = 1; i <= TotalCount; i++) {
    var item = UserArray[1][i], at = item.indexOf("#");
    if (dept == "ALL" || item.substring(at + 1) == dept) AddEntry(item, UserArray[2][i]);
  }
}
function SaveAndExit() {
  var list = document.getElementById("SourceUser");
  if (list.selectedIndex < 0) { alert("请选择员工！"); return; }
  var entry = list.options[list.selectedIndex];
  window.returnValue = entry.value.split("#")[0] + "-" + entry.text;
  pickerClose(window.returnValue);
}
ChangeDepart();
)HTML";

}  // namespace

void PQWorpeopleselect::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  out.setExpires(0);
  out.write("<html>\n<head>\n<title>选择员工</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n" +
            runtime::pickerScriptTag(1) + "</head>\n<body bgcolor=\"#6699cc\" topmargin=\"10\" leftmargin=\"10\">\n<center>\n"
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" bordercolor=\"#000000\" bordercolordark=\"#FFFFFF\" bgcolor=\"#f3f3f3\">\n"
            "<tr><td height=\"20\" bgcolor=\"#336699\" align=\"center\"><font color=\"#FFFFFF\">选择发布者</font></td></tr>\n"
            "<tr><td align=\"center\">用户部门<select name=\"DepartMentID\" id=\"DepartMentID\" onchange=\"ChangeDepart()\">"
            "<option value=\"ALL\" selected>----所有部门----</option>");
  writeScopeDepartments(ctx, 0);
  out.write("</select></td></tr>\n<tr><td align=\"center\"><select name=\"SourceUser\" id=\"SourceUser\" size=\"8\""
            " style=\"width: 200px\" ondblclick=\"SaveAndExit()\"></select></td></tr>\n"
            "<tr><td align=\"center\"><input type=\"button\" class=\"buttons02\" value=\"确定\" onclick=\"SaveAndExit()\">&nbsp;"
            "<input type=\"button\" class=\"buttons02\" value=\"取消\" onclick=\"pickerClose()\"></td></tr>\n</table>\n</center>\n"
            "<script language=\"javascript\">\n" + staffTableScript(ctx));
  out.write(kScript);
  out.write("</script>\n</body>\n</html>\n");
}

}  // namespace lumora::workplan
