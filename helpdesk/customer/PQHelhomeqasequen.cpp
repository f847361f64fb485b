// The flow of one of the signed-in customer's own requests, read-only: a
// start box, one box per work point in order, coloured done, running or
// waiting, and an end box.
#include "helpdesk/customer/pages.h"

#include <string>

#include "runtime/access/customer_session.h"
#include "runtime/flows/record_chart.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::customer {
namespace {

// Draws the flow of one request as a chain of boxes for the customer who is its author. I_init
// finds the request by number and author together, loads its work points, works out which one is
// current and leaves the drawing to writeChain. kChart describes the chart to both the loading and
// the drawing, so the two must keep using the same one. mayMaintain decides separately whether the
// browser session also belongs to a staff member who may keep the flow.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="PQQUELLIN.js"></script>
</head>
<BODY leftmargin=1 topmargin=1>
<p align="center">
)HTML";

// The form and delete pages are empty and handlerLinks is off, so the chart is given no address
// that could change a point. The texts hold finished markup, colours included, and are not plain
// words to be escaped.
constexpr runtime::record_chart::ChartPage kChart{.flow = runtime::record_flow::kRequestFlow,
                                                  .stages = runtime::work_point::kHelpDeskStages,
                                                  .models = "QA_FileModel",
                                                  .shownField = "QANumberDis",
                                                  .formPage = "",
                                                  .deletePage = "",
                                                  .assets = "../",
                                                  .numberLabel = "请求编号",
                                                  .startText = "请求办理开始",
                                                  .endText = "请求待归档",
                                                  .marks = runtime::record_chart::ChartMarks::Arrows,
                                                  .handlerLinks = false,
                                                  .runningColour = "Moccasin ",
                                                  .waitingText = "等待执行",
                                                  .unknownStage = "<font color=red>工作点：不清楚</font>",
                                                  .maintained = "<font  color=green>√流程维护</FONT>",
                                                  .notMaintained = "<font  color=red>×流程维护</FONT>"};

// Whether the staff member of the browser session may keep this flow: its
// author, or a handler of its first point where that point lets its
// handlers keep the flow. A customer's own session holds no staff account.
bool mayMaintain(runtime::PageContext& ctx, const db::Row& request, const db::Recordset& points) {
  const std::string user = ctx.session.get("UserName").toText();
  if (user == request["Author"].toText()) return true;
  // The test for eof must come first: a request without points has no row to read IsInsert from.
  // Otherwise the recordset still stands on its first row, which is the first point the rule
  // speaks of.
  if (points.eof() || points["IsInsert"].toText() != "1") return false;
  // Accounts are compared whole after the split, so a list holding "joanna" does not let "ann" in,
  // as a search within the text would.
  for (const std::string& account : runtime::work_point::splitHandlers(points["UserList"].toText()))
    if (account == user) return true;
  return false;
}

}  // namespace

void PQHelhomeqasequen::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  runtime::requireCustomer(ctx, "../");
  auto& out = ctx.response;
  out.write(kHead);
  const Value number = ctx.request["QANumber"];
  // With the author in the condition, another customer's number gives no row, just like a number
  // that does not exist. Both end in the same error below, and the page does not tell them apart.
  const db::Recordset request = ctx.db().query(
      "SELECT QANumber, Author, CurrentStag FROM QA_Manage WHERE QANumber = ? AND Author = ?",
      {number, runtime::currentCustomer(ctx)});
  if (request.eof())
    throw db::DbError(db::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
  // From here on the points are looked up by the number as stored, not as it came in the request.
  const db::Recordset points = runtime::record_chart::chartPoints(ctx.db(), kChart, request["QANumber"]);
  const bool maintain = mayMaintain(ctx, request.row(), points);
  // CurrentStag holds the key of a point, while the chart goes by position, so the key is
  // translated. With CurrentStag 52 and points of key 51, 52 and 53 at OrderNumber 1, 2 and 3,
  // current becomes 2. When no point has that key, as before the flow starts, it stays 0.
  long long current = 0;
  for (const auto& p : points)
    if (p["PointKey"].toInt64() == request["CurrentStag"].toInt64()) current = p["OrderNumber"].toInt64();

  // Opens the outer table and Table1 within it; writeChain fills Table1, and the write after it
  // closes both. The number is escaped because it is the request's own value.
  out.write("<table id=\"Table6\" width=\"100%\" align=\"center\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
            "<tr bgcolor=\"#336699\" height=\"23\"><td align=\"left\" nowrap height=\"25\"><font color=\"#ffffff\"><b>"
            "【请求编号：" + html::text(number) + "】流程</b></font><input type=\"button\" id=\"Button1\" name=\"Button1\""
            " class=\"buttons02\" value=\"返回\" onclick=\"window.location.href='HomeQA_ManageList.asp'\"></td></tr>\n"
            "<tr><td height=\"5\"></td></tr>\n<tr><td align=\"center\"><table id=\"Table1\" align=\"center\" border=\"0\""
            " cellspacing=\"0\" cellpadding=\"0\">\n");
  runtime::record_chart::writeChain(ctx, kChart, number, points, {.currentOrder = current, .editor = maintain, .shownModel = std::nullopt});
  out.write("</table></td></tr>\n</table>\n</p>\n</body>\n</html>\n");
}

}  // namespace lumora::helpdesk::customer
