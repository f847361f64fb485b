// The condition dialog of a help-desk request search that the information
// folder holds: customer, subject, number, content, request type, a date
// range and the state, handed back to the opener as the dialog's value. It
// posts nothing.
#include <string>

#include "information/classes/pages.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_scripts.h"
#include "runtime/output/trees.h"
#include "runtime/text/html.h"

namespace lumora::information::classes {
namespace {

// Builds a dialog whose answer is a script object and not a post. On load the return value is an
// object with an empty type, so a dialog closed without a search still hands back something the
// opener can test. doSearch replaces it with type "dosearch" and the field values, then passes the
// same object to pickerClose. The server side only writes the markup and reads the request types
// for the selection list.
constexpr std::string_view kHead = R"(<html>
<head>
<title>查询条件</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript">
window.addEventListener("load", function () { var o = new Object(); o.type = ""; window.returnValue = o; });
function doSearch() {
  var f = document.form1, o = new Object();
  o.type = "dosearch";
  o.ReqStatus = f.ReqStatus.value;
  o.UserName = f.UserName.value;
  o.TureName = f.TureName.value;
  o.ClassID = f.ClassID.value;
  o.Title = f.Title.value;
  o.Content = f.Content.value;
  o.SubClassID = f.SubClassID.value;
  o.StartDate = f.startDate.value;
  o.EndDate = f.endDate.value;
  window.returnValue = o;
  pickerClose(o);
}
)";

// Closes the script element that kHead leaves open; the text of dialogDateCheck is written between
// the two and so becomes part of the same script.
constexpr std::string_view kHeadAfter = R"(</script>
)";

// Label and control go out unencoded, which suits the fixed texts passed below; a stored or posted
// value would have to be encoded by the caller.
std::string row(std::string_view label, std::string_view control) {
  return "<tr><td align=\"right\" nowrap><font color=\"#ff6000\">" + std::string(label) + "</font>&nbsp;</td><td nowrap>" +
         std::string(control) + "</td></tr>\n";
}

}  // namespace

void PQInfoadosearchco::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  out.setExpires(0);
  out.setBuffer(true);
  out.write(std::string(kHead) + runtime::dialogDateCheck() + std::string(kHeadAfter) + runtime::pickerScriptTag(1) + "</head>\n<body bgcolor=\"#97B0D0\">\n");
  out.write("<form name=\"form1\" id=\"form1\" method=\"post\">\n"
            "<table bgcolor=\"#F5F8F7\" border=\"1\" bordercolorlight=\"#054B92\" bordercolordark=\"#ffffff\""
            " width=\"100%\" cellspacing=\"0\">\n");
  // The control names are read by doSearch and must match it in case. They do not follow the
  // labels: the customer number travels as UserName and the request number as ClassID.
  out.write(row("客户编号", "<input type=\"text\" name=\"UserName\">"));
  out.write(row("客户姓名", "<input type=\"text\" name=\"TureName\">"));
  out.write(row("请求主题包含", "<input type=\"text\" name=\"Title\">"));
  out.write(row("请求编号", "<input type=\"text\" name=\"ClassID\">"));
  out.write(row("请求内容包含", "<input type=\"text\" name=\"Content\">"));
  out.write("<tr><td align=\"right\" nowrap><font color=\"#ff6000\">请求类型</font>&nbsp;</td><td nowrap>"
            "<select name=\"SubClassID\" id=\"SubClassID\"><option value=\"\">----所有类型----</option>\n");
  // Only types with ParentID 0 are read here. The call for the children runs while the select is
  // still open, so whatever it writes lands between this type's option and the next.
  for (const auto& type : ctx.db().query(
           "SELECT ReqTypeID, ReqTypeName FROM ZQ_ReqType WHERE ParentID = 0 ORDER BY OrderNumber, ReqTypeID")) {
    out.write("<option value=\"" + html::attr(type["ReqTypeID"]) + "\">" + html::text(type["ReqTypeName"]) +
              "</option>\n");
    runtime::tabshowreqtypechild(ctx, type["ReqTypeID"], 0, Value());
  }
  out.write("</select></td></tr>\n");
  // Dates are returned as typed; the fields are startDate and endDate, but the object carries them
  // as StartDate and EndDate.
  out.write(row("更新日期介于", "<input type=\"text\" name=\"startDate\" class=\"txtinput\">(YYYY-MM-DD)"));
  out.write(row("与", "<input type=\"text\" name=\"endDate\" class=\"txtinput\">(YYYY-MM-DD)"));
  // An empty value stands for all states, so choosing 完成 returns ReqStatus "1" and leaving the
  // first entry returns "".
  out.write(row("处理状态",
                "<select name=\"ReqStatus\" id=\"ReqStatus\" style=\"width:150px\">"
                "<option value=\"\" selected>---全部---</option><option value=\"0\">进行</option>"
                "<option value=\"1\">完成</option></select>"));
  out.write("<tr><td colspan=\"2\" align=\"center\" height=\"30\">"
            "<input type=\"button\" id=\"button\" name=\"button\" value=\"确定\" class=\"buttons02\" onclick=\"doSubmit()\"> "
            "<input type=\"button\" id=\"button9\" name=\"button9\" value=\"关闭\" class=\"buttons02\" "
            "onclick=\"pickerClose()\"></td></tr>\n</table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::information::classes
