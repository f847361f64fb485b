// The dialog of the knowledge base's search conditions: writer, subject,
// number, solution, type and a range of update days. 确定 hands the values
// back to the list exactly as typed once both dates read as dates; closing
// the dialog any other way hands back the empty condition.
#include "helpdesk/knowledge/pages.h"

#include "helpdesk/search_terms.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_scripts.h"

namespace lumora::helpdesk::knowledge {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<title>查询条件</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript">
window.addEventListener("load", function () { var o = new Object(); o.type = ""; window.returnValue = o; });
</script>
)HTML";

constexpr std::string_view kLinks = R"HTML(<link rel="stylesheet" href="style.css" type="text/css" title="style">
<script language="javascript" src="type.js"></script>
<link rel="stylesheet" href="table.css" type="text/css">
</head>
<body bgcolor="#97B0D0" text="#000000">
<table width="100%" border="1" cellspacing="0" bgcolor="#F5F8F7" bordercolordark="#ffffff" bordercolorlight="#054B92"><tr><td>
<form name="form1" id="form1" method="post">
<table width="100%" border="1" cellspacing="0" bgcolor="#F5F8F7" bordercolordark="#ffffff" bordercolorlight="#054B92">
)HTML";

constexpr std::string_view kScript = R"HTML(<script language="javascript">
function doSearch()
{
  var f = document.form1, o = new Object();
  o.type = "dosearch";
  o.UserName = f.UserName.value;
  o.QANumber = f.QANumber.value;
  o.DocName = f.docName.value;
  o.DocContent = f.DocContent.value;
  o.ReqTypeID = f.ReqTypeID.value;
  o.StartDate = f.startDate.value;
  o.EndDate = f.endDate.value;
  window.returnValue = o;
  pickerClose(o);
}
)HTML";

// A date box leaves room for its hint inside the narrow dialog.
constexpr std::string_view kDateWidth = " style=\"width:80px\"";

}  // namespace

void PQHelqakbconditio::I_init(runtime::PageContext& ctx) {
  ctx.server.setScriptTimeout(99999);
  runtime::openPageConnection(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(0);
  ctx.response.setBuffer(true);
  auto& out = ctx.response;
  out.write(kHead);
  out.write(runtime::pickerScriptTag(1));
  out.write(kLinks);
  out.write(dialogRow("作者编号", dialogTextBox("UserName")));
  out.write(dialogRow("KB主题包含", dialogTextBox("docName")));
  out.write(dialogRow("KB编号", dialogTextBox("QANumber")));
  out.write(dialogRow("解决方案包含", dialogTextBox("DocContent")));
  writeDialogTypes(ctx, "KB类型");
  out.write(dialogRow("更新日期介于", dialogTextBox("startDate", "txtinput", kDateWidth) + "(YYYY-MM-DD)"));
  out.write(dialogRow("与", dialogTextBox("endDate", "txtinput", kDateWidth) + "(YYYY-MM-DD)"));
  out.write(kDialogButtons);
  out.write("</table>\n</form>\n</td></tr></table>\n");
  out.write(kScript);
  out.write(runtime::dialogDateCheck());
  out.write("</script>\n");
  out.write("</body>\n</html>\n");
}

}  // namespace lumora::helpdesk::knowledge
