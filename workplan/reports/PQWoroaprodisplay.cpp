// Shows one report read-only to a holder of its plan's view right: the
// plan path, category, man-days, title, content (through the sanitizer),
// attachments, author and date. Anyone else gets an empty window.
#include "workplan/reports/pages.h"

#include <string>
#include <vector>

#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/output/sanitizer.h"
#include "runtime/frame/startup.h"
#include "workplan/plan_path.h"
#include "workplan/plan_records.h"
#include "workplan/reports/report_records.h"
#include "platform/value/whole.h"

namespace lumora::workplan::reports {
namespace {

// "报告所在计划：&nbsp;根&nbsp;", then a separator and each ancestor from the
// top down, then the plan's own name; plain text whatever the viewer's rights.
std::string planPath(runtime::PageContext& ctx, long long plan) {
  std::string text = "报告所在计划：&nbsp;根&nbsp;";
  // A plan number below 1 names no plan, so the line stops at the root without a query. A plan
  // that is no longer stored ends the same way.
  if (plan < 1) return text;
  const db::Recordset rs = ctx.db().query("SELECT Name, ParentID FROM OA_Work_Plan WHERE ZQID = ?", {plan});
  if (rs.eof()) return text;
  // The walk starts at the parent, so the plan's own name is not in the path and is added at the
  // end. The steps come nearest first and are read backwards: for C under B under A the path holds
  // B, A and the line reads A, B, C. A null parent is passed as 0.
  const std::vector<PathStep> path = ancestors(ctx, rs["ParentID"].isNull() ? 0 : rs["ParentID"].toInt64());
  for (auto step = path.rbegin(); step != path.rend(); ++step) text += html::text(step->name) + "&nbsp;-->&nbsp;";
  return text + html::text(rs["Name"]);
}

// The links are numbered by their place in the list, not by SerialNumber, so gaps left by deleted
// files do not show: serials 2 and 5 appear as 1 and 2. Type '2' limits the rows to attachments of
// reports. A report without any gives empty text.
std::string attachmentLine(runtime::PageContext& ctx, long long key) {
  std::string line;
  int n = 0;
  for (const auto& row : ctx.db().query(
           "SELECT FileName, FileTitle FROM OA_ProAttachments WHERE ProID = ? AND type = '2' ORDER BY SerialNumber",
           {key}))
    line += "&nbsp;附件" + std::to_string(++n) + "：<a href=\"javascript:void(0)\" onclick=\"openWin('" +
            html::attr(js::str("../file/" + row["FileName"].toText())) + "')\">" + html::text(row["FileTitle"]) +
            "</a>\n";
  return line;
}

}  // namespace

// The tests run in a fixed order, key, report, then right to the plan, and the page writes nothing
// of its own until all have passed, which is why a refused window stays empty.
void PQWoroaprodisplay::I_init(runtime::PageContext& ctx) {
  ctx.response.setBuffer(true);
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // A key that names no report shows nothing, as a report the user may not read.
  const std::optional<long long> key = whole::read(ctx.request["ZQID"], whole::kKey);
  // The lines below use the key without testing it again, so they rely on endPage not returning.
  if (!key) runtime::endPage();
  const std::optional<Report> r = findReport(ctx, *key);
  // The report is tested first, so its plan is read only when there is one. A missing report and a
  // forbidden one end alike, and the window does not tell which it was.
  if (!r || !mayViewPlan(ctx, r->plan)) runtime::endPage();
  // ZDType '3' holds the categories of reports; those of plans are type '4'. A blank category is
  // looked up as 0, so the query gets a number in place of a null.
  const Value category = ctx.db().scalar(
      "SELECT TypeName FROM OA_Dictionary WHERE ZDType = '3' AND OAID = ?", {r->category.isBlank() ? Value(0) : r->category});

  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title>工作报告信息显示</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n<script language=\"javascript\">\n"
            "function openWin(url) {\n  window.open(url, \"\", \"directories=no,location=no,resizable=yes,scrollbars=yes,"
            "left=140,top=140,menubar=yes,width=370,height=330\");\n}\n</script>\n</head>\n"
            "<body leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\n"
            "<table width=\"100%\" height=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\" bordercolor=\"#a9a9a9\""
            " class=\"ISSUETBL\" style=\"font-family:宋体;font-size:9pt;color:#000099\">\n");
  out.write("<tr><td height=\"20\" bgcolor=\"#336699\"><font color=\"#ffffff\"><img src=\"../images/arrow1.gif\">" +
            planPath(ctx, r->plan) + "</font></td></tr>\n");
  out.write("<tr><td height=\"20\" bgcolor=\"#BFBFBF\"><font color=\"blue\">&nbsp;报告类别：<font color=\"#FF6600\">" +
            html::text(category) + "</font>&nbsp;&nbsp;&nbsp;&nbsp;所用工时：<font color=\"#FF6600\">" +
            html::text(r->manDays) + "</font></font></td></tr>\n");
  // The subject is plain text and is escaped, while the content is markup from the editor and goes
  // through richText to keep its formatting. The author appears as the looked-up name with the
  // account in brackets, which tells apart people of the same name.
  out.write("<tr><td bgcolor=\"#F5F5F5\" valign=\"top\"><table width=\"100%\" border=\"0\">\n"
            "<tr><td>&nbsp;标题：" + html::text(r->subject) + "</td></tr>\n"
            "<tr><td><hr size=\"1\" color=\"#BFBFBF\"></td></tr>\n"
            "<tr><td><table width=\"95%\" align=\"center\"><tr><td>正文：</td></tr><tr><td bgcolor=\"#ffffff\">" +
            html::richText(ctx.request, r->content.toText()) + "</td></tr></table></td></tr>\n"
            "<tr><td align=\"left\">" + attachmentLine(ctx, *key) + "</td></tr>\n"
            "<tr><td align=\"right\"><font color=\"green\" size=\"2\">作者：" +
            html::text(runtime::showusername(ctx, r->author)) + "【" + html::text(r->author) + "】 时间：" +
            html::text(r->date) + "</font></td></tr>\n</table></td></tr>\n"
            "<tr><td height=\"40\" align=\"right\"><input type=\"button\" name=\"B2\" value=\"关 闭\" class=\"buttons02\""
            " onclick=\"window.close()\"></td></tr>\n</table>\n</body>\n</html>\n");
}

}  // namespace lumora::workplan::reports
