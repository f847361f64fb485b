// The waiting list: the documents whose flow stands at a work point that
// names the signed-in user and which he has not finished there, newest
// first, one page at a time, with the quick search by subject or number.
#include "documents/handling/pages.h"

#include <string>

#include "documents/document_list.h"
#include "runtime/flows/record_flow.h"
#include "runtime/text/html.h"
#include "runtime/output/list_footer.h"
#include "runtime/output/search_bar.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::handling {
namespace {

namespace search = runtime::search;

// Renders the signed-in user's waiting documents as a table inside one search form. The session's
// account selects the flow condition, the request supplies the search terms and the page start,
// and search::run combines them into one result. writeTable then draws the search bar from that
// result's paging and the same terms, followed by the rows that rowHtml builds. Each row leads on
// to the flow display, the handling tabs and the drop.
constexpr auto& kFields = kDocumentSearchFields;
constexpr auto& kKinds = kDocumentSearchKinds;

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<script language="javascript" src="PQQUELLIN.js"></script>
</head>
<body link="#003399" alink="#003399" vlink="#003399" bgcolor="#ffffff" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<form id="searchform" name="searchform" method="post" action="OD_AcceptList.asp?action=search">
)HTML";

// The mouse-out colour equals the row's bgcolor, so a change to one needs the other, or rows keep
// a different colour after the pointer has passed.
constexpr std::string_view kRowOpen =
    "<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\""
    " onmouseout=\"this.style.backgroundColor='#ffffff'\">";

// Builds one table row. A value bound for an address is encoded for the query string first and
// escaped for the attribute second, while a value shown as text is only escaped as text.
std::string rowHtml(const db::Row& row) {
  // Already encoded here, so the links below use it as it stands; encoding it again would make the
  // target page read a different number.
  const std::string number = url::param(row["ODNumber"]);
  // StagName comes through a left join and is null when no OD_WorkStag row matches; the cell then
  // shows a red label without a link.
  const std::string stage =
      row["StagName"].isNull()
          ? std::string("<font color=\"red\">不清楚</font>")
          : "<a href=\"OD_ManageSequenceDis.asp?ODNumber=" + html::attr(number) + "\">" + html::text(row["StagName"]) + "</a>";
  // The drop carries the point shown here, so it acts only while the
  // document still stands there.
  const std::string drop = "OD_AcceptDelAlert.asp?ODNumber=" + number + "&ODSubject=" + url::param(row["ODSubject"]) +
                           "&CurrentStag=" + url::param(row["CurrentStag"]);
  std::string out(kRowOpen);
  // The icon goes in as ready markup, so it is the one value in the row that is not escaped here.
  out += "<td align=\"center\">" + runtime::priorityIcon(row["ImpDegree"].toText()) + "</td>";
  out += "<td align=\"left\">" + html::text(row["ODNumber"]) + "</td>";
  out += "<td align=\"left\">" + html::text(row["ODSubject"]) + "</td>";
  out += "<td align=\"center\"><a href=\"PeopleInforDis.asp?UserName=" + html::attr(url::param(row["Author"])) + "\">" +
         html::text(row["TureName"]) + "</a></td>";
  out += "<td align=\"center\">" + html::text(row["ODDate"]) + "</td>";
  out += "<td align=\"center\">" + stage + "</td>";
  out += "<td align=\"center\"><a href=\"OD_FeedBackMain.asp?ODNumber=" + html::attr(number) +
         "\"><img src=\"images/L_EDIT.GIF\" border=\"0\" alt=\"公文批改\"></a></td>";
  // The whole drop address is escaped at this point, which is why its parts were joined with plain
  // ampersands above.
  out += "<td align=\"center\"><a href=\"" + html::attr(drop) +
         "\"><img src=\"images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a></td>";
  return out + "</tr>\n";
}

// The table has eight columns: the two colspans, the label list, the cells of rowHtml and the
// blank-row call must change together.
void writeTable(runtime::PageContext& ctx, const search::Result& result, const search::BarOptions& bar,
                const search::Criteria& terms) {
  auto& out = ctx.response;
  out.write("<table align=\"center\" bgcolor=\"#ffffff\" border=\"1\" bordercolordark=\"#ffffff\""
            " bordercolorlight=\"#C0C0C0\" cellspacing=\"0\" width=\"100%\">\n");
  out.write("<tr bgcolor=\"#336699\" height=\"23\"><td colspan=\"8\"><img src=\"images/arrow1.gif\">"
            "<font color=\"#ffffff\">接收公文列表</font></td></tr>\n");
  out.write("<tr bgcolor=\"#ffffff\"><td colspan=\"8\">\n");
  search::writeBar(ctx, search::BarState::of(result.paging, terms), bar);
  out.write("</td></tr>\n");
  std::string head = "<tr bgcolor=\"#e1e1e1\" height=\"23\">";
  // The label is wrapped in a string_view so that its text is compared; comparing the bare
  // pointers would test addresses. Only the first column gets the fixed width.
  for (const char* label : {"优先级", "公文编号", "主题", "作者", "时间", "办理状态", "公文批改", "删除"})
    head += std::string("<td align=\"center\" nowrap") + (std::string_view(label) == "优先级" ? " width=\"50\"" : "") +
            "><b><font color=\"#ff6000\">" + label + "</font></b></td>";
  out.write(head + "</tr>\n");
  // The count lives outside the guarded block and grows only after a row is written, so the
  // padding goes by the rows that reached the page. With 7 rows on a page of 20, writeBlankRows
  // receives 7 and 20.
  long long written = 0;
  runtime::guard(ctx, "PQodacceptlist.showcontent", [&] {
    for (const auto& row : result.rows) {
      out.write(rowHtml(row));
      ++written;
    }
  });
  runtime::writeBlankRows(ctx, written, result.paging.rowsPerPage, 8);
  out.write("</table>\n");
}

}  // namespace

void PQodacceptlist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx, "PQmyconfig2I_init");
  ctx.response.setExpires(-1);
  ctx.session.set("PQCUrrentURL", "OD_AcceptList.asp");
  // The head opens the form, so both ways out of this method must close form, body and html
  // themselves.
  ctx.response.write(kHead);
  const search::BarOptions bar{.kinds = kKinds};
  const Value action = ctx.request["action"];
  // A blank action is a plain opening of the list and "search" is the form's own post. Any other
  // value gets the bar alone, and no list query runs.
  if (!action.isBlank() && action.toText() != "search") {
    search::writeBar(ctx, search::BarState::none(), bar);
    ctx.response.write("</form>\n</body>\n</html>\n");
    return;
  }
  const std::string user = ctx.session.get("UserName").toText();
  // The terms are kept beside the condition made from them: the condition filters the query, the
  // terms go back into the search bar.
  const search::Criteria terms = search::requestCriteria(ctx.request, kFields);
  const search::Condition cond = search::conditionOf(terms, kFields);
  search::ListQuery q;
  // Only w and u are joined below, so the aliases m and s must come from the flow's own from-part.
  // CurrentStag is selected for the drop link.
  q.columns = "m.ODID, m.ODNumber, m.ODSubject, m.Author, m.ImpDegree, m.CurrentStag, m.ODDate, w.StagName, u.TureName";
  const auto waiting = runtime::record_flow::waitingFor(runtime::record_flow::kDocumentFlow, user);
  q.from = waiting.from;
  // Left joins keep a document in the list when its stage name or its author's user row is
  // missing; inner joins would hide work that still waits.
  q.joins = "LEFT JOIN OD_WorkStag w ON w.ODID = s.WorkStag LEFT JOIN ZQ_UserInfor u ON u.UserName = m.Author";
  q.key = "m.ODID";
  // The condition and its parameters come from the same call and belong together; replacing one
  // alone would leave the placeholders and values out of step.
  q.where = waiting.where;
  q.params = waiting.params;
  // The order follows the record key, not the ODDate shown, so the time column need not descend
  // strictly.
  q.orderBy = "m.ODID DESC";
  const search::Result result = search::run(ctx.db(), q, cond, ctx.request["start"], search::rowsPerPage(ctx));
  writeTable(ctx, result, bar, terms);
  ctx.response.write("</form>\n</body>\n</html>\n");
}

}  // namespace lumora::documents::handling
