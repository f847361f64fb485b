// The flow of one of the signed-in customer's own requests, read-only: a
// start box, one box per work point in order, coloured done, running or
// waiting, and an end box.
#include "helpdesk/customer/pages.h"

#include <string>
#include <vector>

#include "runtime/access/customer_session.h"
#include "runtime/flows/work_point_form.h"
#include "runtime/frame/lookups.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::customer {
namespace {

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

std::string box(std::string_view id, std::string_view text) {
  return "<tr><td><table id=\"" + std::string(id) + "\" width=\"400\" bgcolor=\"#ebebeb\" border=\"1\""
         " bordercolordark=\"#ffffff\" bordercolorlight=\"#000000\" cellspacing=\"0\"><tr><td align=\"center\" nowrap>" +
         std::string(text) + "</td></tr></table></td></tr>\n";
}

std::string arrow(const std::string& id, std::string_view mark, bool underStep) {
  return "<tr><td><table id=\"" + id + "\" style=\"border-collapse: collapse\" cellspacing=\"" +
         (underStep ? "0" : "1") + "\" cellpadding=\"2\"" + (underStep ? " width=\"400\"" : "") +
         " border=\"0\"><tr style=\"background-color: #ffffff\"><td align=\"right\" width=\"50%\"><b>↓</b></td>"
         "<td align=\"left\" nowrap width=\"50%\">" + std::string(mark) + "&nbsp;</td><td></td></tr></table></td></tr>\n";
}

// Whether the staff member of the browser session may keep this flow: its
// author, or a handler of its first point where that point lets its
// handlers keep the flow. A customer's own session holds no staff account.
bool mayMaintain(runtime::PageContext& ctx, const db::Row& request, const db::Recordset& points) {
  const std::string user = ctx.session.get("UserName").toText();
  if (user == request["Author"].toText()) return true;
  if (points.eof() || points["IsInsert"].toText() != "1") return false;
  for (const std::string& account : runtime::work_point::splitHandlers(points["UserList"].toText()))
    if (account == user) return true;
  return false;
}

std::string stepBox(runtime::PageContext& ctx, const db::Row& p, int n, long long current) {
  const long long order = p["OrderNumber"].toInt64();
  const bool done = order < current, running = order == current;
  std::string handlers;
  bool first = true;
  for (const std::string& account : runtime::work_point::splitHandlers(p["UserList"].toText())) {
    handlers += first ? "办理人员：" : ",";
    first = false;
    handlers += html::text(runtime::showusername(ctx, Value(account)));
  }
  return "<tr><td><table id=\"Table4" + std::to_string(n) + "\" width=\"400\" height=\"80%\" border=\"1\""
         " bordercolordark=\"#ffffff\" bordercolorlight=\"#000000\" cellspacing=\"0\" style=\"background-color: " +
         (done ? "#dcdcdc" : running ? "Moccasin " : "LemonChiffon") + "\"><tr><td align=\"center\" nowrap><b>" +
         (p["StagName"].isNull() ? std::string("<font color=red>工作点：不清楚</font>")
                                 : "工作点：" + html::text(p["StagName"])) +
         "</b></td><td>" + handlers + "</td><td align=\"center\" nowrap width=\"60\">&nbsp;" +
         (done ? "已经完成" : running ? "正在进行" : "等待执行") + "</td></tr>\n<tr><td colspan=\"3\">" +
         (p["ContinueType"].toText() == "1" ? "流转方式：一人完成继续" : "流转方式：全部完成继续") + "&nbsp;&nbsp;" +
         (p["IsInsert"].toText() == "1" ? "<font  color=green>√流程维护</FONT>" : "<font  color=red>×流程维护</FONT>") +
         "</td></tr></table></td></tr>\n";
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
  const db::Recordset request = ctx.db().query(
      "SELECT QANumber, Author, CurrentStag FROM QA_Manage WHERE QANumber = ? AND Author = ?",
      {number, runtime::currentCustomer(ctx)});
  if (request.eof())
    throw db::DbError(db::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
  const db::Recordset points = ctx.db().query(
      "SELECT s.QAID, s.UserList, s.IsInsert, s.ContinueType, s.OrderNumber, w.StagName"
      " FROM QA_Sequence s LEFT JOIN QA_WorkStag w ON w.QAID = s.WorkStag"
      " WHERE s.QANumber = ? ORDER BY s.OrderNumber, s.QAID",
      {request["QANumber"]});
  const bool maintain = mayMaintain(ctx, request.row(), points);
  long long current = 0;
  for (const auto& p : points)
    if (p["QAID"].toInt64() == request["CurrentStag"].toInt64()) current = p["OrderNumber"].toInt64();

  out.write("<table id=\"Table6\" width=\"100%\" align=\"center\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
            "<tr bgcolor=\"#336699\" height=\"23\"><td align=\"left\" nowrap height=\"25\"><font color=\"#ffffff\"><b>"
            "【请求编号：" + html::text(number) + "】流程</b></font><input type=\"button\" id=\"Button1\" name=\"Button1\""
            " class=\"buttons02\" value=\"返回\" onclick=\"window.location.href='HomeQA_ManageList.asp'\"></td></tr>\n"
            "<tr><td height=\"5\"></td></tr>\n<tr><td align=\"center\"><table id=\"Table1\" align=\"center\" border=\"0\""
            " cellspacing=\"0\" cellpadding=\"0\">\n");
  out.write(box("Table2", "请求办理开始"));
  if (points.eof()) {
    out.write(arrow("Table7", "←", true));
  } else {
    out.write(arrow("Table3", "", false));
  }
  int n = 0;
  for (const auto& p : points) {
    out.write(stepBox(ctx, p, ++n, current));
    const long long order = p["OrderNumber"].toInt64();
    out.write(arrow("Table5" + std::to_string(n), order < current ? "完成" : maintain ? "←" : "", true));
  }
  out.write(box("Table8", "请求待归档"));
  out.write("</table></td></tr>\n</table>\n</p>\n</body>\n</html>\n");
}

}  // namespace lumora::helpdesk::customer
