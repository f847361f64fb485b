// The dialog of the query's search conditions: customer, subject, number,
// content, type, a range of entry dates and the state. 确定 hands the
// values back to the query page once both dates read as dates; closing the
// dialog hands back an empty condition.
#include "helpdesk/query/pages.h"

#include "helpdesk/search_terms.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_scripts.h"

namespace lumora::helpdesk::query {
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

}  // namespace

void PQHelqadosearchco::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(0);
  ctx.response.setBuffer(true);
  auto& out = ctx.response;
  out.write(kHead);
  out.write(runtime::dialogDateCheck());
  out.write(kHeadEnd);
  out.write(dialogRow("客户编号", dialogTextBox("UserName")));
  out.write(dialogRow("客户姓名", dialogTextBox("TureName")));
  out.write(dialogRow("请求主题包含", dialogTextBox("docName")));
  out.write(dialogRow("请求编号", dialogTextBox("QANumber")));
  out.write(dialogRow("请求内容包含", dialogTextBox("DocContent")));
  writeDialogTypes(ctx, "请求类型");
  out.write(dialogRow("创建日期介于", dialogTextBox("startDate", "txtinput", kDateWidth) + "(YYYY-MM-DD)"));
  out.write(dialogRow("与", dialogTextBox("endDate", "txtinput", kDateWidth) + "(YYYY-MM-DD)"));
  out.write(dialogRow("处理状态", "<select name=\"ReqStatus\" id=\"ReqStatus\" size=\"1\" style=\"width:150px\">"
                            "<option value=\"\">---全部---</option><option value=\"0\">进行</option>"
                            "<option value=\"1\">完成</option></select>"));
  out.write(kDialogButtons);
  out.write("</table>\n</td></tr></table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::helpdesk::query
