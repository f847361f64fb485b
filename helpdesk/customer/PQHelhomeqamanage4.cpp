// The signed-in customer's own requests, newest first, one page at a time,
// with the search by subject or number: each with its urgency, its state
// in its flow and its view link. Requests staff entered for him are not his.
#include "helpdesk/customer/pages.h"

#include <string>

#include "helpdesk/request_lists.h"
#include "runtime/access/customer_session.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"
#include "runtime/output/record_sheet.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::customer {
namespace {

namespace search = runtime::search;

// Lists the requests the signed-in customer is the author of, inside a search form that stays open
// from kHead to the last write of I_init, so that table and search bar both belong to it. I_init
// checks the customer, turns the request values into search terms, runs them over his requests and
// passes the result to showcontent, which has writeRow write each row. The bar is written last
// because it shows the paging of that same result.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<link rel="stylesheet" href="../style.css" type="text/css" title="style">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="PQQUELLIN.js"></script>
</head>
<body link="#003399" alink="#003399" vlink="#003399" bgcolor="#ffffff" text="#000000" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<form id="searchform" name="searchform" method="post" action="HomeQA_ManageList.asp?action=search">
)HTML";

// Six headings, a title row spanning 6 and the six cells of writeRow belong together: a new column
// must be added in all three and in the count showcontent passes. The table is left open here and
// closed by showcontent.
constexpr std::string_view kTableHead = R"HTML(<div align="center"><center><table bgcolor="#ffffff" border="1" bordercolordark="#ffffff" bordercolorlight="#C0C0C0" cellspacing="0" width="100%">
<tr bgcolor="#336699" height="23"><td colspan="6"><font color="#ffffff">&nbsp;<img src="../images/arrow1.gif">&nbsp;我的服务请求列表</font></td></tr>
<tr height="21" bgcolor="#E1E1E1"><td align="center" width="50" nowrap bgcolor="#f2f8ff"><b><font color="#ff6000">优先级</font></b></td><td align="left" nowrap bgcolor="#f2f8ff"><b><font color="#ff6000">&nbsp;&nbsp;请求编号</font></b></td><td align="center" nowrap bgcolor="#f2f8ff"><b><font color="#ff6000">主题</font></b></td><td align="center" nowrap bgcolor="#f2f8ff"><b><font color="#ff6000">时间</font></b></td><td nowrap bgcolor="#f2f8ff"><b><font color="#ff6000">&nbsp;办理状态</font></b></td><td align="center" nowrap bgcolor="#f2f8ff"><b><font color="#ff6000">操作</font></b></td></tr>
)HTML";

void writeRow(runtime::PageContext& ctx, const db::Row& row) {
  // Encoded once for use in the three links; the visible cell below takes the stored value through
  // html::text instead, since an address and page text need different escaping.
  const std::string number = url::param(row["QANumber"]);
  std::string out(runtime::kListRowOpen);
  out += "<td align=\"center\" nowrap>" + runtime::priorityIcon(row["ImpDegree"].toText(), "../") + "</td>";
  out += "<td align=\"left\" nowrap>" + html::text(row["QANumber"]) + "</td>";
  out += "<td align=\"left\" nowrap>" + html::text(row["ODSubject"]) + "</td>";
  out += "<td align=\"center\" nowrap>" + html::text(row["ODDate"]) + "</td>";
  out += "<td nowrap>&nbsp; " +
         requestStateCell(row, "QA_ManageSequenceDis.asp?QANumber=" + number, "HomeQA_SequenceDis.asp?QANumber=" + number,
                          "Button1") +
         "</td>";
  out += "<td align=\"center\" nowrap><a href=\"HomeQA_DisplayOnly.asp?QANumber=" + html::attr(number) +
         "\"><img src=\"../images/info.gif\" border=\"0\" alt=\"查看\"></a></td>";
  ctx.response.write(out + "</tr>\n");
}

void showcontent(runtime::PageContext& ctx, const search::Result& result) {
  ctx.response.write(kTableHead);
  writeRequestRows(ctx, result, 6, [&](const db::Row& row) { writeRow(ctx, row); });
  ctx.response.write("</table></center></div>\n");
}

}  // namespace

void PQHelhomeqamanage4::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  ctx.response.setExpires(-1);
  // The customer check runs before the first write, so no part of the list is put out ahead of it.
  runtime::requireCustomer(ctx, "../");
  ctx.response.write(kHead);
  const search::BarOptions bar{.kinds = kRequestSearchKinds, .assets = "../"};
  const Value action = ctx.request["action"];
  // A first visit without an action and a posted "search" both list the requests; another value,
  // say "print", gets the bare bar and no query.
  if (!action.isEmpty() && action.toText() != "search") {
    search::writeBar(ctx, search::BarState::none(), bar);
  } else {
    // The same field table reads the terms and builds the condition, and the same terms go back
    // into the bar, so the bar shows what was really searched.
    const search::Criteria terms = withoutRepeats(search::requestCriteria(ctx.request, kRequestSearchFields));
    // The author is taken from the session and not from a request value, so a changed address
    // cannot name another customer.
    const search::ListQuery q = authoredRequests(Value(runtime::currentCustomer(ctx)));
    const search::Result result = search::run(ctx.db(), q, search::conditionOf(terms, kRequestSearchFields),
                                              ctx.request["start"], search::rowsPerPage(ctx));
    // Only the writing of the table runs under the guard. The query has already run, and its
    // result is still at hand for the bar below.
    runtime::guard(ctx, "showcontent", [&] { showcontent(ctx, result); });
    search::writeBar(ctx, search::BarState::of(result.paging, terms), bar);
  }
  // Closes the form that kHead opened, on both branches.
  ctx.response.write("</form>\n</body></html>\n");
}

}  // namespace lumora::helpdesk::customer
