// ZQ_DutyPower.asp: the rights editor of one position, new or existing,
// for administrators of all departments or of their own ones.
#include "core/positions/pages.h"

#include "core/positions/rights_form.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/trees.h"

#include <optional>

namespace lumora::core::positions {
namespace {

// Draws the form that edits one position's name and rights and posts it to ZQ_DutyPowerDo.asp.
// I_init first settles who may see it and which position is meant, and starts the page only when
// those checks are over. The stored code list then goes to RightsForm, which draws the sections.
// In the browser, check puts the gathered codes into the hidden field FunList; its script is
// written in three pieces, kScriptStart, the output of collectEntries and kScriptEnd, which make
// sense only in that order.
constexpr std::string_view kHead =
    "<html>\r\n<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
    "<title>人员权限管理</title>\r\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">\r\n"
    "<script language=\"javascript\" src=\"type.js\"></script>\r\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"table.css\">\r\n"
    "</head>\r\n";

// Ends inside check, with strFunList still empty, so the text from collectEntries lands in that
// function. Returning false for an empty department or position name stops the submit.
constexpr std::string_view kScriptStart =
    "<script language=\"JavaScript\">\r\n<!--\r\n"
    "function HasThisElement(ID){\r\n"
    "b=false;\r\n"
    "for(Fi=0;Fi<document.form1.elements.length;Fi++)\r\n"
    "if(document.form1.elements[Fi].name==ID){\r\n"
    "b=true;\r\nbreak;\r\n}\r\n"
    "return b;\r\n}\r\n"
    "function check(){\r\n"
    " if(window.form1.Department.value.length==0) {\r\n"
    "alert(\"请填写部门名称\");\r\nwindow.form1.Department.focus();\r\nreturn false;\r\n}\r\n"
    " if(window.form1.DutyName.value.length==0) {\r\n"
    "alert(\"请填写职位名称\");\r\nwindow.form1.DutyName.focus();\r\nreturn false;\r\n}\r\n"
    "var strFunList=\"\";\r\nvar i;\r\n";

// check closes the list with a star and overwrites the FunList value the page was sent with.
// menuclick takes the name of a header box and compares its last three characters with the box
// values: a name ending in HRS sets the shown boxes whose name starts with CHK and whose value is
// HRS. If no element has the given name, flag stays false and the family is unticked.
constexpr std::string_view kScriptEnd =
    "window.form1.FunList.value=strFunList+\"*\";\r\n return true;\r\n}\r\n"
    // A header box gives its state to the shown boxes of its family; a
    // hidden box keeps what the position holds.
    "function menuclick(obj){\r\n"
    "var els=document.form1.elements,flag=false,i,m;\r\n"
    "for(i=0;i<els.length;i++){if(els[i].name==obj){flag=els[i].checked;break;}}\r\n"
    "for(i=0;i<els.length;i++){m=els[i];\r\n"
    "if(m.name.substring(0,3)==\"CHK\")\r\n"
    "if(m.value==obj.substring(obj.length-3))\r\n"
    "if(m.style.display!=\"none\")\r\nm.checked=flag;\r\n}\r\n}\r\n"
    "// -->\r\n</script>\r\n";

// What an edit loads; when adding, or when the row has gone, the strings stay empty and department
// stays unset.
struct Loaded {
  std::string name, list;
  Value department;
};

}  // namespace

void PQzqdutypower::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQtreeviewjsI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  if (!runtime::haspower(ctx, "CHKHRS01") && !runtime::haspower(ctx, "CHKHRS02")) runtime::endPage();

  // A key that is no number is refused: it never reaches the SQL.
  const std::optional<long long> departmentKey = ctx.request.number("DepartmentID");
  if (!departmentKey) runtime::endPage();
  const long long departmentId = *departmentKey;
  const db::Recordset department = ctx.db().query(
      "SELECT DepartName FROM ZQ_Department WHERE DepartMentID = ?", {departmentId});
  // A department that is not found gives an empty name, so the title shows an empty pair of
  // brackets; access is decided further down.
  const std::string departmentName = department.eof() ? "" : department["DepartName"].toText();

  const Value mode = ctx.request["AddOrEdit"];
  const std::string modeText = mode.isText() ? mode.text() : "";
  // Only the exact words add and edit go on; a missing or non-text value has become the empty
  // string and ends the page.
  if (modeText != "add" && modeText != "edit") runtime::endPage();
  Loaded loaded;
  std::string title = "新增(" + departmentName + ")部门职位";
  if (modeText == "edit") {
    title = "修改(" + departmentName + ")部门职位";
    const std::optional<long long> position = ctx.request.number("ZQID");
    if (!position) runtime::endPage();
    const db::Recordset row = ctx.db().query(
        "SELECT DutyName, FunList, Department FROM ZQ_DutyPower WHERE ZQID = ?", {*position});
    // If the position has gone, the editor opens empty but still carries the ZQID, so a save is
    // answered with the message that the record does not exist and adds nothing.
    if (!row.eof()) loaded = {row["DutyName"].toText(), row["FunList"].toText(), row["Department"]};
  }
  if (!positions::mayManageDepartment(ctx, Value(departmentId))) runtime::endPage();
  // DepartmentID and ZQID are separate values of the request, so the department the position is
  // stored under is checked as well as the one named. An unset department means nothing was
  // loaded.
  if (!loaded.department.isEmpty() && !positions::mayManageDepartment(ctx, loaded.department))
    runtime::endPage();

  auto& out = ctx.response;
  out.write(kHead);
  out.write(kScriptStart);
  out.write(positions::collectEntries(ctx));
  out.write(kScriptEnd);
  out.write("<body marginwidth=\"0\" topmargin=\"2\" leftmargin=\"0\">\r\n");
  out.write("<form method=\"post\" action=\"ZQ_DutyPowerDo.asp\" onsubmit=\"return check()\" id=\"form1\" name=\"form1\">\r\n");
  out.write("<div align=\"center\">\r\n");
  out.write("<table border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#054B92\" cellspacing=\"0\" width=\"100%\" height=\"100%\">\r\n");
  out.write("\t<tr>\r\n\t<td>\r\n");
  out.write("\t<table border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#054B92\" cellspacing=\"0\" width=\"100%\" ID=\"Table5\">\r\n");
  out.write("\t\t<tr>\r\n\t\t<td bgcolor=\"#336699\" height=\"20\">\r\n");
  out.write("\t\t<p><font color=\"#FFFFFF\">&nbsp;<img src=\"images/arrow1.gif\">&nbsp;" + html::text(title) +
            "</font></td>\r\n\t\t</tr>\r\n");
  out.write("\t\t<tr>\r\n\t\t<td><center>\r\n");
  out.write("\t\t<table border=\"0\" width=\"100%\" ID=\"Table6\">\r\n");
  out.write("\t\t\t<tr>\r\n\t\t\t<td width=\"115\" nowrap>职位名称<font color=\"#ff0000\">*</font></td>\r\n");
  out.write("\t\t\t<td width=\"495\">\r\n");
  out.write("\t\t\t<input type=\"hidden\" name=\"Department\" value=\"" + html::attr(ctx.request["DepartmentID"]) + "\">\r\n");
  // An empty ZQID tells the save page to add a position; otherwise it updates the one named.
  out.write("\t\t\t<input type=\"hidden\" name=\"ZQID\" value=\"" + html::attr(ctx.request["ZQID"]) + "\">\r\n");
  out.write("\t\t\t<input type=\"hidden\" name=\"FunList\" value=\"" + html::attr(loaded.list) + "\">\r\n");
  out.write("\t\t\t<input type=\"text\" name=\"DutyName\" class=\"longtext\" maxlength=\"15\" value=\"" +
            html::attr(loaded.name) + "\" ID=\"Text1\"></td>\r\n\t\t\t</tr>\r\n");
  out.write("\t\t\t<tr>\r\n\t\t\t<td width=\"115\" nowrap>职能描述</td>\r\n\t\t\t<td width=\"495\"></td>\r\n\t\t\t</tr>\r\n");
  out.write("\t\t\t<tr>\r\n\t\t\t<td width=\"115\"></td>\r\n\t\t\t<td width=\"495\">\r\n");
  out.write("\t\t<table border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#054B92\" cellspacing=\"0\" width=\"100%\" height=\"100%\">\r\n");
  // The save page runs the same sections with Drawing::Silent to learn which codes the form
  // offered, so a section has to come out the same in both.
  positions::RightsForm(ctx, loaded.list, positions::Drawing::Write).drawSections();
  out.write("<!--结束-->\r\n\t\t</table>\r\n\t\t\t</td>\r\n\t\t\t</tr>\r\n");
  out.write("\t\t\t<tr>\r\n\t\t\t<td width=\"115\"><font color=\"#ff0000\">*号要求必须填写</font></td>\r\n\t\t\t<td width=\"495\"></td>\r\n\t\t\t</tr>\r\n");
  out.write("\t\t\t<tr>\r\n\t\t\t<td width=\"115\"></td>\r\n\t\t\t<td width=\"495\"></td>\r\n\t\t\t</tr>\r\n");
  out.write("\t\t</table>\r\n\t\t</center></td>\r\n\t\t</tr>\r\n\t</table>\r\n\t</td>\r\n\t</tr>\r\n");
  out.write("\t<tr>\r\n\t<td height=\"10\"></td>\r\n\t</tr>\r\n");
  out.write("\t<tr>\r\n\t<td align=\"right\">\r\n");
  out.write("\t<input type=\"submit\" name=\"btnOK\" value=\"确认\" class=\"buttons02\" ID=\"Submit1\">　"
            "<input type=\"button\" name=\"btnret\" value=\"返回\" class=\"buttons02\" ID=\"Button1\" onclick=\"javascript:history.back();\">\r\n");
  out.write("\t</td>\r\n\t</tr>\r\n</table>\r\n</div>\r\n</form>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::core::positions
