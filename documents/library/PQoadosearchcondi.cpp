// The dialog that asks for the conditions of a library search. It needs no
// login and no database: a static form with today's date in both date
// boxes; the answer goes back as the dialog's value.
#include <string>

#include "documents/library/pages.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/helpers.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_scripts.h"

namespace lumora::documents::library {
namespace {

// Builds the search dialog as fixed HTML around one computed value, the current date. On load the
// dialog's value is an object with an empty type, which the opener's searchDoc ignores. doSearch
// replaces it with an object of type "dosearch" that holds the six conditions, and hands the same
// object to pickerClose. The property names of that object are the contract with searchDoc in
// library.cpp, so both sides must change together.
constexpr std::string_view kHead = R"(<html>
<head>
<title>查询条件</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript">
window.addEventListener("load", function () { var o = new Object(); o.type = ""; window.returnValue = o; });
</script>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
)";

// isDate takes year, month and day parted by "-" or "/", then lets Date build the day and compares
// month and day, since Date rolls over instead of failing: 2023-02-30 becomes March 2 and is
// refused. Empty text is refused as well. The year is not compared; Date reads 0 to 99 as 1900 to
// 1999, so a comparison would refuse a year typed as 24. The script element is left open for the
// text that I_init appends.
constexpr std::string_view kScript = R"(<script language="javascript">
function isDate(text) {
  var m = /^\s*(\d{1,4})[-\/](\d{1,2})[-\/](\d{1,2})\s*$/.exec(text);
  if (!m) return false;
  var d = new Date(+m[1], +m[2] - 1, +m[3]);
  return d.getMonth() == +m[2] - 1 && d.getDate() == +m[3];
}
function doSearch() {
  var f = document.form1, o = new Object();
  o.type = "dosearch";
  o.DocName = f.docName.value;
  o.DocSource = f.DocSource.value;
  o.DocContent = f.DocContent.value;
  o.StartDate = f.startDate.value;
  o.EndDate = f.endDate.value;
  o.IsRead = f.IsRead.value;
  window.returnValue = o;
  pickerClose(o);
}
)";

// Label and control are inserted unescaped, so both must be finished HTML.
std::string row(std::string_view label, std::string_view control) {
  return "<tr><td align=\"right\" nowrap><font color=\"#ff6000\">" + std::string(label) + "</font>&nbsp;</td><td>" +
         std::string(control) + "</td></tr>\n";
}

}  // namespace

void PQoadosearchcondi::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.setExpires(0);
  out.setBuffer(true);
  runtime::PQhtfunctionI_init(ctx);
  // The date is taken once and used in both boxes, so they agree even when the page is built at
  // midnight.
  const std::string today = runtime::formatdate(ctx, Value(ctx.now())).toText();
  out.write(std::string(kHead) + runtime::pickerScriptTag() + "</head>\n<body bgcolor=\"#97B0D0\">\n");
  out.write("<table bgcolor=\"#F5F8F7\" border=\"1\" bordercolorlight=\"#054B92\" bordercolordark=\"#ffffff\""
            " width=\"100%\" cellspacing=\"0\">\n<form name=\"form1\" method=\"post\">\n<tr><td>\n"
            "<table bgcolor=\"#F5F8F7\" border=\"1\" bordercolorlight=\"#054B92\" bordercolordark=\"#ffffff\""
            " width=\"100%\" cellspacing=\"0\">\n");
  // Script names are case-sensitive: the control is docName here, while doSearch hands it on as
  // DocName. The two date boxes differ from their properties in the same way.
  out.write(row("文档名称", "<input type=\"text\" name=\"docName\">"));
  out.write(row("文档内容包含", "<input type=\"text\" name=\"DocContent\">"));
  // The empty value stands for no restriction and is handed on as it is.
  out.write(row("文档来源",
                "<select name=\"DocSource\" id=\"DocSource\" style=\"width:150px\"><option value=\"\" selected>全部</option>"
                "<option value=\"0\">直接发布</option><option value=\"1\">来自公文</option></select>"));
  out.write(row("是否阅读",
                "<select name=\"IsRead\" id=\"IsRead\" style=\"width:150px\"><option value=\"\" selected>全部</option>"
                "<option value=\"0\">未阅读</option><option value=\"1\">已阅读</option></select>"));
  out.write(row("更新日期介于",
                "<input type=\"text\" name=\"startDate\" class=\"txtinput\" value=\"" + today + "\">(YYYY-MM-DD)"));
  out.write(row("与", "<input type=\"text\" name=\"endDate\" class=\"txtinput\" value=\"" + today + "\">(YYYY-MM-DD)"));
  // The second button calls pickerClose without an answer; searchDoc does nothing for a null
  // answer or one with an empty type.
  out.write("<tr><td colspan=\"2\" align=\"center\" height=\"30\">"
            "<input type=\"button\" value=\"确定\" class=\"buttons02\" onclick=\"doSubmit()\"> "
            "<input type=\"button\" value=\"关闭\" class=\"buttons02\" onclick=\"pickerClose()\"></td></tr>\n"
            "</table>\n</td></tr>\n</form>\n</table>\n");
  out.write(kScript);
  // Goes into the script element that kScript left open, so it shares one script with isDate and
  // doSearch; the closing tag comes after it.
  out.write(runtime::dialogDateCheck());
  out.write("</script>\n");
  out.write("</body>\n</html>\n");
}

}  // namespace lumora::documents::library
