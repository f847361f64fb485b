// The progress list: the plan path of the shown plan, the search and report
// buttons, and the progress table of its sub-plans and reports. CatNumber 0
// shows the top plans. Plan keys are read at full width throughout.
#include "workplan/progress/pages.h"

#include <string>
#include <utility>
#include <vector>

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "workplan/plan_path.h"
#include "workplan/plan_records.h"
#include "workplan/progress/progress_rows.h"
#include "platform/value/whole.h"

namespace lumora::workplan::progress {
namespace {

// Writes the progress list as one stream: head and scripts, the plan path with its buttons, the
// rows from tsdstructure, and last a hidden search form. I_init parses CatNumber once, and that
// number drives the path, the address kept in the session, the report link and the rows. The
// scripts written first work on elements written later: searchPro fills form1 and posts it, and
// ChangeDis finds a row and its folder image by "Status" and "img" plus the ZQID it is given.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<title></title>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
)HTML";

// ApplyOrCheck stores this window in win.creator, and closeActionWindow reaches the list through
// that property to reload it, so the name must stay the same on both sides. The fixed window names
// make a second call reuse the open pop-up, while the empty name in openWin opens a new one.
// searchPro leaves the form alone when the picker returns null or a value without a type.
constexpr std::string_view kScripts = R"HTML(<script language="javascript">
function OpenProDetail(url) {
  var win = window.open(url, "newWin", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=120,menubar=no,width=430,height=420");
  win.creator = self;
  win.focus();
}
function openWin(url) {
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=no,width=370,height=330");
}
function ChangeDis(ZQID) {
  var row = document.getElementById("Status" + ZQID);
  var img = document.getElementById("img" + ZQID);
  if (row.style.display == "none") {
    row.style.display = "";
    img.src = "../images/tree_OFolder.gif";
  } else {
    row.style.display = "none";
    img.src = "../images/tree_CFolder.gif";
  }
}
function ApplyOrCheck(url) {
  var win = window.open(url, "QANewWin", "directories=no,scrollbars=yes,location=no,resizable=yes,left=200,top=180,menubar=no,width=420,height=180");
  win.creator = self;
  win.focus();
}
function searchPro() {
  pickerOpen("OA_DoSearchcondition.asp", {width: 310, height: 200}, function (value) {
    if (value == null || !value.type) return;
    var f = document.form1;
    f.ProName.value = value.ProName;
    f.ProContent.value = value.ProContent;
    f.StartDate.value = value.StartDate;
    f.EndDate.value = value.EndDate;
    f.ProUserName.value = value.ProUserName;
    f.submit();
  });
}
</script>
)HTML";

// A number is taken as it is, a text only if whole::read accepts it, and other values give 9. The
// lower bound keeps the page size usable: 0 or -5 becomes 1.
long long rowsPerPage(const Value& v) {
  if (!v.isNumber() && !(v.isText() && whole::read(v, whole::kKey))) return 9;
  return std::max<long long>(1, v.toInt64());
}

}  // namespace

void PQWoroaprojectlis::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  auto& out = ctx.response;
  out.setExpires(0);
  out.write(kHead);
  out.write(runtime::pickerScriptTag(1));
  out.write(kScripts);
  out.write("</head>\n<body bgcolor=\"#ffffff\" text=\"#000000\" alink=\"#003399\" leftmargin=\"0\" topmargin=\"0\""
            " marginwidth=\"0\" marginheight=\"0\" style=\"margin:0\">\n");
  out.setExpires(-1);
  const std::optional<long long> plan = whole::read(ctx.request["CatNumber"], whole::kKey);
  // The head and the opening body tag are already out, so an unreadable CatNumber ends in an empty
  // page without a message, and CurrentURL keeps its former value. The test is for a missing
  // number, not for zero, because 0 stands for the top level. endPage does not return, so plan
  // holds a value from here on.
  if (!plan) runtime::endPage();
  // Made from the parsed number instead of the request text, so the session address and the report
  // link carry a plain whole number.
  const std::string key = std::to_string(*plan);
  ctx.session.set("CurrentURL", "workplan/OA_ProjectList.asp?CatNumber=" + key);

  std::string shownName;
  // Also fills shownName, which the report link below needs. The path goes into the cell without
  // html::text, so it has to arrive as finished markup.
  const std::string path = currentPlanPath(ctx, *plan, shownName);
  out.write("<center>\n<table width=\"100%\" class=\"ISSUETBL\" border=\"1\" cellpadding=\"3\" bordercolor=\"#f2f8ff\""
            " style=\"font-size:9pt;font-family:宋体;color:#000099\">\n"
            "<tr><td colspan=\"7\" bgcolor=\"#336699\" height=\"23\"><img src=\"../images/arrow1.gif\" align=\"absmiddle\">"
            " <font color=\"#ffffff\">计划查询</font></td></tr>\n"
            "<tr><td colspan=\"7\"><table width=\"100%\" border=\"0\"><tr><td><font color=\"#ff6000\">" + path +
            "</font></td><td width=\"120\" align=\"center\" nowrap><input type=\"button\" value=\"查询\" class=\"buttons02\""
            " onclick=\"searchPro()\">");
  // The top level is no plan, so it gets no report button. The plan name is wrapped in the reverse
  // of the order in which the browser unwraps it: url::param for the query, js::str for the script
  // string, html::attr for the onclick attribute. Changing that order would let a quote or an
  // ampersand in a name break the link.
  if (*plan != 0)
    out.write(" <input type=\"button\" value=\"报告\" class=\"buttons02\" onclick=\"window.location.href='" +
              html::attr(std::string_view(js::str("OA_ProjectInfor.asp?AddOrEdit=add&CatNumber=" + key +
                                                  "&CatNumberDis=" + url::param(shownName)))) +
              "'\">");
  // Closes the heading table and opens the list table. Its seven headings, the first one blank,
  // set the columns that the rows of tsdstructure have to fit.
  out.write("</td></tr></table></td></tr>\n</table>\n"
            "<table width=\"100%\" border=\"1\" bordercolorlight=\"#C0C0C0\" bordercolordark=\"#ffffff\" bgcolor=\"#ffffff\""
            " cellspacing=\"0\">\n<tr bgcolor=\"#E1E1E1\" height=\"23\"><td align=\"center\" bgcolor=\"#E1E1E1\"></td>"
            "<td align=\"center\"><font color=\"#ff6000\">信息</font></td><td align=\"left\"><font color=\"#ff6000\">名称</font></td>"
            "<td align=\"left\"><font color=\"#ff6000\">状态</font></td><td align=\"center\" width=\"100\"><font color=\"#ff6000\">发起人</font></td>"
            "<td align=\"center\" width=\"100\"><font color=\"#ff6000\">部门</font></td>"
            "<td align=\"center\" width=\"150\"><font color=\"#ff6000\">发起日期</font></td></tr>\n");
  // The guard keeps an error in the rows from ending the page, so the table is still closed and
  // the search form still written.
  runtime::guard(ctx, "tsdstructure", [&] { tsdstructure(ctx, *plan, rowsPerPage(ctx.myconfig.MaxRowPerPage)); });
  // The field names must match those searchPro sets. CatNumber goes along so that the search knows
  // the level it was started from; the other fields stay empty until the picker answers.
  out.write("</table>\n</center>\n<form name=\"form1\" method=\"post\" action=\"OA_ProSearch.asp\">\n"
            "<input type=\"hidden\" name=\"CatNumber\" value=\"" + html::attr(ctx.request["CatNumber"]) + "\">\n"
            "<input type=\"hidden\" name=\"ProName\" value=\"\">\n<input type=\"hidden\" name=\"ProContent\" value=\"\">\n"
            "<input type=\"hidden\" name=\"StartDate\" value=\"\">\n<input type=\"hidden\" name=\"EndDate\" value=\"\">\n"
            "<input type=\"hidden\" name=\"ProUserName\" value=\"\">\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::workplan::progress
