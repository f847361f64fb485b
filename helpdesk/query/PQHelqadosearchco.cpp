// The dialog of the query's search conditions: customer, subject, number,
// content, type, a range of entry dates and the state. 确定 hands the
// values back to the query page once both dates read as dates; closing the
// dialog hands back an empty condition.
#include "helpdesk/query/pages.h"

#include "helpdesk/search_terms.h"
#include "runtime/output/trees.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>查询条件</title>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<script language="javascript" src="../picker.js"></script>
<script language="javascript">
window.returnValue = {type: ""};
function doSearch()
{
  var f = document.form1;
  var c = {type: "dosearch", ReqStatus: f.ReqStatus.value, UserName: f.UserName.value, TureName: f.TureName.value,
           QANumber: f.QANumber.value, DocName: f.docName.value, DocContent: f.DocContent.value,
           ReqTypeID: f.ReqTypeID.value, StartDate: f.startDate.value, EndDate: f.endDate.value};
  window.returnValue = c;
  pickerClose(c);
}
)HTML";

constexpr std::string_view kHeadEnd = R"HTML(</script>
</head>
<body bgcolor="#97B0D0" text="#000000">
<form name="form1" id="form1" method="post">
<table width="100%" border="1" cellspacing="0" bgcolor="#F5F8F7" bordercolorlight="#054B92" bordercolordark="#ffffff"><tr><td>
<table width="100%" border="1" cellspacing="0" bgcolor="#F5F8F7" bordercolorlight="#054B92" bordercolordark="#ffffff">
)HTML";

// A date box leaves room for its hint inside the narrow dialog.
constexpr std::string_view kDateWidth = " style=\"width:90px\"";

std::string row(std::string_view caption, const std::string& control) {
  return "<tr><td align=\"right\" nowrap><font color=\"#ff6000\">" + std::string(caption) +
         "&nbsp;</font></td><td nowrap>" + control + "</td></tr>\n";
}

std::string textBox(std::string_view name, std::string_view cls = "middletext", std::string_view more = "") {
  return "<input type=\"text\" name=\"" + std::string(name) + "\" id=\"" + std::string(name) + "\" class=\"" +
         std::string(cls) + "\"" + std::string(more) + ">";
}

}  // namespace

void PQHelqadosearchco::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(0);
  ctx.response.setBuffer(true);
  auto& out = ctx.response;
  out.write(kHead);
  out.write(kDialogDateCheck);
  out.write(kHeadEnd);
  out.write(row("客户编号", textBox("UserName")));
  out.write(row("客户姓名", textBox("TureName")));
  out.write(row("请求主题包含", textBox("docName")));
  out.write(row("请求编号", textBox("QANumber")));
  out.write(row("请求内容包含", textBox("DocContent")));
  out.write("<tr><td align=\"right\" nowrap><font color=\"#ff6000\">请求类型&nbsp;</font></td><td nowrap>"
            "<select name=\"ReqTypeID\" id=\"ReqTypeID\"><option value=\"\">----所有类型----</option>\n");
  for (const auto& t : ctx.db().query(
           "SELECT ReqTypeID, ReqTypeName FROM ZQ_ReqType WHERE ParentID = 0 ORDER BY OrderNumber, ReqTypeID")) {
    out.write("<option value=\"" + html::attr(t["ReqTypeID"]) + "\">" + html::text(t["ReqTypeName"]) + "</option>\n");
    runtime::tabshowreqtypechild(ctx, t["ReqTypeID"], Value(0), Value());
  }
  out.write("</select></td></tr>\n");
  out.write(row("创建日期介于", textBox("startDate", "txtinput", kDateWidth) + "(YYYY-MM-DD)"));
  out.write(row("与", textBox("endDate", "txtinput", kDateWidth) + "(YYYY-MM-DD)"));
  out.write(row("处理状态", "<select name=\"ReqStatus\" id=\"ReqStatus\" size=\"1\" style=\"width:150px\">"
                            "<option value=\"\">---全部---</option><option value=\"0\">进行</option>"
                            "<option value=\"1\">完成</option></select>"));
  out.write("<tr><td colspan=\"2\" align=\"center\" height=\"30\"><input type=\"button\" name=\"button\" id=\"button\""
            " value=\"确定\" class=\"buttons02\" onclick=\"doSubmit()\">&nbsp;&nbsp;<input type=\"button\" name=\"button9\""
            " id=\"button9\" value=\"关闭\" class=\"buttons02\" onclick=\"pickerClose()\"></td></tr>\n");
  out.write("</table>\n</td></tr></table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::helpdesk
