// The waiting list: the requests whose flow stands at a work point that
// names the signed-in user and which he has not passed on there, newest
// first, all on one page, with the quick search by subject or number.
#include "helpdesk/handling/pages.h"

#include <string>

#include "helpdesk/request_lists.h"
#include "runtime/flows/record_flow.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"
#include "runtime/output/record_sheet.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::handling {
namespace {

namespace search = runtime::search;

// Leaves the body and searchform open. Everything I_init writes afterwards lies inside that form,
// so both of its exits must write the closing tags. isdelete() is called by the delete link of
// each row.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript">
function isdelete()
{
  return window.confirm("确实要删除这条服务请求记录吗？");
}
</script>
</head>
<body link="#003399" alink="#003399" vlink="#003399" bgcolor="#ffffff" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<form id="searchform" name="searchform" method="post" action="QA_AcceptList.asp?action=search">
)HTML";

// Both calls of writeBar take these options, so the bar is set up the same before and after a
// search.
constexpr search::BarOptions kBar{
    .kinds = kRequestSearchKinds, .assets = "../", .pagingLine = search::PagingLine::Left};

// Builds one table row of eight cells. Their number and order must match the labels in
// writeHeader, its colspan of 8 and the 8 passed to writeBlankRows.
std::string rowHtml(const db::Row& row) {
  // Encoded for a query string here and again by html::attr where it enters an href. The visible
  // number cell takes the raw column through html::text instead.
  const std::string number = url::param(row["QANumber"]);
  // StagName comes from a left join and is null when the work point has no row in QA_WorkStag.
  // Such a request is still listed, with a red note in place of the link.
  const std::string stage =
      row["StagName"].isNull()
          ? std::string("<font color=\"red\">不清楚</font>")
          : "<a href=\"QA_ManageSequenceDis.asp?QANumber=" + html::attr(number) + "\">" + html::text(row["StagName"]) +
                "</a>";
  std::string out(runtime::kListRowOpen);
  out += "<td align=\"center\">" + runtime::priorityIcon(row["ImpDegree"].toText(), "../") + "</td>";
  out += "<td align=\"left\">" + customerLink(row["TureName"], row["UserName"]) + "</td>";
  out += "<td align=\"left\">" + html::text(row["QANumber"]) + "</td>";
  out += "<td align=\"left\">" + html::text(row["ODSubject"]) + "</td>";
  out += "<td align=\"center\">" + html::text(row["ODDate"]) + "</td>";
  out += "<td align=\"left\">" + stage + "</td>";
  out += "<td align=\"center\"><a href=\"QA_FeedBackMain.asp?QANumber=" + html::attr(number) +
         "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" alt=\"请求处理\"></a></td>";
  // When the handler cancels the question, isdelete() returns false and the browser does not
  // follow the link.
  out += "<td align=\"center\"><a href=\"QA_ManageDel.asp?QANumber=" + html::attr(number) +
         "\" onclick=\"return isdelete()\"><img src=\"../images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a></td>";
  return out + "</tr>\n";
}

// Opens the list table and leaves it open for the rows; I_init closes it. The search bar sits in a
// row of this table, while the page without a result writes it straight into the form.
void writeHeader(runtime::PageContext& ctx, const search::BarState& state) {
  auto& out = ctx.response;
  out.write("<table align=\"center\" bgcolor=\"#ffffff\" border=\"1\" bordercolordark=\"#ffffff\""
            " bordercolorlight=\"#C0C0C0\" cellspacing=\"0\" width=\"100%\">\n");
  out.write("<tr bgcolor=\"#336699\" height=\"23\"><td colspan=\"8\"><img src=\"../images/arrow1.gif\">"
            "<font color=\"#ffffff\">接收请求列表</font></td></tr>\n");
  out.write("<tr bgcolor=\"#ffffff\"><td colspan=\"8\">\n");
  search::writeBar(ctx, state, kBar);
  out.write("</td></tr>\n");
  std::string head = "<tr bgcolor=\"#e1e1e1\" height=\"23\">";
  // The label is wrapped in a string_view so that == compares the text; on a plain const char* it
  // would compare addresses. Only the priority column gets a fixed width.
  for (const char* label : {"优先级", "客户", "请求编号", "主题", "时间", "办理状态", "请求处理", "删除"})
    head += std::string("<td align=\"center\" nowrap") + (std::string_view(label) == "优先级" ? " width=\"50\"" : "") +
            "><b><font color=\"#ff6000\">" + label + "</font></b></td>";
  out.write(head + "</tr>\n");
}

}  // namespace

void PQHelqaacceptlist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  // Marks the page as already expired, so that the browser asks again instead of showing a list
  // from which requests may have gone.
  ctx.response.setExpires(-1);
  ctx.session.set("PQCUrrentURL", "QA_AcceptList.asp");
  ctx.response.write(kHead);
  // Without a search request only the bar is shown, and the list query is not run.
  if (!search::wantsResult(ctx.request)) {
    search::writeBar(ctx, search::BarState::none(), kBar);
    ctx.response.write("</form>\n</body>\n</html>\n");
    return;
  }
  const std::string user = ctx.session.get("UserName").toText();
  const search::Criteria terms = withoutRepeats(search::requestCriteria(ctx.request, kRequestSearchFields));
  const search::Condition cond = search::conditionOf(terms, kRequestSearchFields);
  // One statement: the current point and the handler's rows joined, the
  // requests he passed on there left out.
  const auto waiting = runtime::record_flow::waitingFor(runtime::record_flow::kRequestFlow, user);
  // Placeholders are bound by position. The waiting parts stand before the search condition in the
  // statement, so their values must come first here too.
  std::vector<Value> params = waiting.params;
  params.insert(params.end(), cond.params.begin(), cond.params.end());
  // The aliases m and s must come from waiting.from. The left joins keep requests whose work point
  // or customer is unknown, and AND is added only when there is a search condition.
  const db::Recordset rows = ctx.db().query(
      "SELECT m.QAID, m.QANumber, m.ODSubject, m.UserName, m.ImpDegree, m.ODDate, m.CurrentStag, w.StagName, c.TureName"
      " FROM " + waiting.from +
          " LEFT JOIN QA_WorkStag w ON w.QAID = s.WorkStag LEFT JOIN ZQ_Customer c ON c.UserName = m.UserName"
          " WHERE " + waiting.where + (cond.sql.empty() ? "" : " AND " + cond.sql) + " ORDER BY m.QAID DESC",
      params);
  // The rows are collected first because the header, which precedes them on the page, needs their
  // count.
  std::string body;
  long long listed = 0;
  for (const auto& row : rows) {
    body += rowHtml(row);
    ++listed;
  }
  const long long perPage = search::rowsPerPage(ctx);
  // Rounds the page count up: 41 rows at 20 a page give (41 + 19) / 20 = 3, and no rows give 0.
  // perPage must not be zero.
  writeHeader(ctx, {std::nullopt, (listed + perPage - 1) / perPage, terms});
  runtime::guard(ctx, "PQHelqaacceptlist.showcontent", [&] { ctx.response.write(body); });
  // Filler rows up to the next whole page.
  if (listed % perPage != 0 || listed == 0) runtime::writeBlankRows(ctx, listed % perPage, perPage, 8);
  ctx.response.write("</table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::helpdesk::handling
