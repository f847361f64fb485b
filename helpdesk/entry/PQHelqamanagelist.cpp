// The requests the signed-in staff member entered, newest first, one page
// at a time, with the search by subject or number: each with its urgency,
// its state in its flow (the flow's definition, the current work stage, or
// the archive text), its edit or view link and its delete link.
#include "helpdesk/entry/pages.h"

#include <string>

#include "helpdesk/request_lists.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"
#include "runtime/output/record_sheet.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::entry {
namespace {

namespace search = runtime::search;

// I_init opens one search form in kHead and closes it at the very end, so the table and the search
// bar both lie inside it. For a blank action or "search" it reads the terms, runs the query over
// the user's own requests, has showcontent write the table through writeRow, and then writes the
// bar with the paging of that same result. The query must therefore run before either part is
// written. These field definitions serve both to read the terms and to build the condition, so the
// two stay in step.
constexpr auto& kFields = kRequestSearchFields;
constexpr auto& kKinds = kRequestSearchKinds;

// The form tag is left open here and I_init closes it. It posts back to this page with
// action=search, the value that I_init accepts for running the query.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript">
function isdelete()
{
  return window.confirm("确实要删除这条服务请求记录吗？");
}
</script>
</head>
<body link="#003399" alink="#003399" vlink="#003399" bgcolor="#ffffff" text="#000000" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<form id="searchform" name="searchform" method="post" action="QA_ManageList.asp?action=search">
)HTML";

// Seven columns: the title's colspan, the cells of writeRow and the count given to
// writeRequestRows must change together.
constexpr std::string_view kTableHead = R"HTML(<div align="center"><table bgcolor="#ffffff" border="1" bordercolordark="#ffffff" bordercolorlight="#C0C0C0" cellspacing="0" width="100%">
<tr bgcolor="#336699" height="23"><td colspan="7"><font color="#ffffff">&nbsp;<img src="../images/arrow1.gif">&nbsp;我录入的服务请求列表</font></td></tr>
<tr bgcolor="#e1e1e1" height="23"><td align="center" width="50" nowrap><b><font color="#ff6000">优先级</font></b></td><td align="left" nowrap><b><font color="#ff6000">&nbsp;&nbsp;请求编号</font></b></td><td align="center" nowrap><b><font color="#ff6000">主题</font></b></td><td align="center" nowrap><b><font color="#ff6000">时间</font></b></td><td align="center" nowrap><b><font color="#ff6000">办理状态</font></b></td><td align="center" nowrap><b><font color="#ff6000">操作</font></b></td><td align="center" nowrap><b><font color="#ff6000">删除</font></b></td></tr>
)HTML";

void writeRow(runtime::PageContext& ctx, const db::Row& row) {
  const std::string number = row["QANumber"].toText();
  const std::string flowLink = "QA_ManageSequenceDis.asp?QANumber=" + url::param(number);
  // Only stage 0, a flow not yet started, gets the edit link; any other value gets the view link.
  // A row with CurrentStag 2 or -1 thus shows info.gif. The edit page checks the stage again,
  // since a flow may start after this list was drawn.
  const bool entered = row["CurrentStag"].toInt64() == 0;
  // The edit page looks a request up by its QAID key, the view page by its number, so the two
  // links carry different fields.
  const std::string action =
      entered ? "<a href=\"QA_Manage.asp?AddOrEdit=edit&amp;QAID=" + html::attr(row["QAID"]) +
                    "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a>"
              : "<a href=\"QA_DisplayOnly.asp?QANumber=" + html::attr(url::param(number)) +
                    "\"><img src=\"../images/info.gif\" border=\"0\" alt=\"查看\"></a>";
  std::string out(runtime::kListRowOpen);
  out += "<td align=\"center\" nowrap>" + runtime::priorityIcon(row["ImpDegree"].toText(), "../") + "</td>";
  out += "<td align=\"left\" nowrap>" + html::text(number) + "</td>";
  out += "<td align=\"left\" nowrap>" + html::text(row["ODSubject"]) + "</td>";
  out += "<td align=\"center\" nowrap>" + html::text(row["ODDate"]) + "</td>";
  out += "<td align=\"center\" nowrap>&nbsp;&nbsp;" + requestStateCell(row, flowLink, flowLink) + "</td>";
  out += "<td align=\"center\" nowrap>" + action + "</td>";
  // Written for a row in any state. The handler returns the answer of isdelete, so declining the
  // question cancels the link.
  out += "<td align=\"center\" nowrap><a href=\"QA_ManageDel.asp?QANumber=" + html::attr(url::param(number)) +
         "\" onclick=\"return isdelete()\"><img src=\"../images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a></td>";
  ctx.response.write(out + "</tr>\n");
}

void showcontent(runtime::PageContext& ctx, const search::Result& result) {
  ctx.response.write(kTableHead);
  writeRequestRows(ctx, result, 7, [&](const db::Row& row) { writeRow(ctx, row); });
  ctx.response.write("</table></div>\n");
}

}  // namespace

void PQHelqamanagelist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  ctx.response.setExpires(-1);
  ctx.session.set("PQCUrrentURL", "QA_ManageList.asp");
  ctx.response.write(kHead);
  const search::BarOptions bar{.kinds = kKinds, .assets = "../"};
  const Value action = ctx.request["action"];
  // A plain visit without an action lists the requests just as a search does. Any other action,
  // say "other", runs no query and shows only the bar with no paging or terms.
  if (!action.isBlank() && action.toText() != "search") {
    search::writeBar(ctx, search::BarState::none(), bar);
  } else {
    const search::Criteria terms = withoutRepeats(search::requestCriteria(ctx.request, kFields));
    const search::ListQuery q = authoredRequests(ctx.session.get("UserName"));
    // The query runs outside the guard below, which covers only the writing of the table; the
    // result stays in scope for the bar's paging.
    const search::Result result = search::run(ctx.db(), q, search::conditionOf(terms, kFields), ctx.request["start"],
                                              search::rowsPerPage(ctx));
    runtime::guard(ctx, "showcontent", [&] { showcontent(ctx, result); });
    search::writeBar(ctx, search::BarState::of(result.paging, terms), bar);
  }
  ctx.response.write("</form>\n</body></html>\n");
}

}  // namespace lumora::helpdesk::entry
