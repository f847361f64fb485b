// The report search under one plan node: the reports of the node and of
// every plan below it that match the conditions and whose plan the user may
// view, grouped by plan and newest first. The search runs once; its keys
// travel in the pager form, and each page reads and checks again only the
// reports it shows. A request covers a year of report dates at most.
#include "workplan/reports/pages.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/access/accounts.h"
#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/output/search_bar.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "workplan/logs/log_records.h"
#include "workplan/plan_path.h"
#include "workplan/plan_records.h"
#include "runtime/output/list_footer.h"
#include "platform/value/whole.h"

namespace lumora::workplan::reports {
namespace {

namespace search = runtime::search;

constexpr std::string_view kHead = R"HTML(<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript">
function OpenProDetail(url) {
  var w = window.open(url, "newWin", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=120,menubar=no,width=430,height=420");
  w.creator = self;
  w.focus();
}
</script>
<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript" src="../picker.js"></script>
<script language="javascript">
function searchPro() {
  pickerOpen("OA_DoSearchcondition.asp", {width: 310, height: 230}, function (value) {
    if (value == null || !value.type) return;
    var f = document.form1;
    f.ProName.value = value.ProName;
    f.ProContent.value = value.ProContent;
    f.StartDate.value = value.StartDate;
    f.ProUserName.value = value.ProUserName;
    f.EndDate.value = value.EndDate;
    f.submit();
  });
}
</script>
</head>
<body alink="#003399" bgcolor="#ffffff" text="#000000" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
)HTML";

// The date bounds of a new search: as posted, but a year at most; a
// missing bound is set a year from the other (from today when both are).
struct DateRange {
  Date from, to;
};
DateRange dateRange(runtime::PageContext& ctx, const Value& start, const Value& end) {
  const auto day = [](const Value& v) { return logs::requestDay(v); };
  DateRange r;
  if (!end.isBlank()) r.to = day(end);
  else if (!start.isBlank()) r.to = Date::fromDayNumber(vb::dateAdd("yyyy", 1, day(start)).dayNumber() - 1);
  else r.to = logs::requestDay(ctx.now());
  r.from = logs::boundedStart(start.isBlank() ? Date::fromDayNumber(0) : day(start), r.to);
  return r;
}

// The keys found, grouped by plan in the order of the plan list and newest
// first within each plan.
std::vector<long long> runSearch(runtime::PageContext& ctx, long long node) {
  const std::vector<long long> plans =
      runtime::subTree(ctx, "SELECT ZQID FROM OA_Work_Plan WHERE ParentID = ?", node);
  const DateRange range = dateRange(ctx, ctx.request["StartDate"], ctx.request["EndDate"]);
  std::string marks;
  std::vector<Value> params;
  for (const long long p : plans) {
    marks += marks.empty() ? "?" : ", ?";
    params.push_back(p);
  }
  params.push_back(Value(range.from));
  params.push_back(Value(Date::fromDayNumber(range.to.dayNumber() + 1)));
  std::string sql = "SELECT ZQID, CatNumber FROM OA_WorkPlan_Report WHERE CatNumber IN (" + marks + ")"
                    " AND ProDate >= ? AND ProDate < ?";
  // A word matches itself; an empty one matches every report.
  for (const char* column : {"ProSubject", "ProContent"}) {
    const std::string word = ctx.request[column == std::string_view("ProSubject") ? "ProName" : "ProContent"].toText();
    if (word.empty()) continue;
    sql += std::string(" AND ") + column + " LIKE ? ESCAPE '\\'";
    params.push_back("%" + search::escapeLike(word) + "%");
  }
  if (const Value who = ctx.request["ProUserName"]; !who.isBlank()) {
    sql += " AND UserName = ?";
    params.push_back(who.toText());
  }
  sql += " ORDER BY ProDate DESC, ZQID DESC";
  std::map<long long, std::vector<long long>> byPlan;
  const ViewTokens tokens(ctx);
  for (const auto& row : ctx.db().query(sql, params)) {
    const long long plan = row["CatNumber"].toInt64();
    if (tokens.mayView(plan)) byPlan[plan].push_back(row["ZQID"].toInt64());
  }
  std::vector<long long> keys;
  for (const long long p : plans)
    if (const auto it = byPlan.find(p); it != byPlan.end()) keys.insert(keys.end(), it->second.begin(), it->second.end());
  return keys;
}

std::vector<std::string> carriedKeys(const Value& list) {
  if (list.isBlank()) return {};
  return vb::split(list.toText(), "*");
}

std::string joinKeys(const std::vector<long long>& keys) {
  std::string out;
  for (const long long k : keys) out += (out.empty() ? "" : "*") + std::to_string(k);
  return out;
}

constexpr std::string_view kRowHover =
    " onmouseover=\"this.style.backgroundColor='#F8F8F8'\" onmouseout=\"this.style.backgroundColor='#ffffff'\"";

// The rows of the page on show: each visited key is read again and shown
// only when its report and plan exist and the user may view the plan.
void writeRows(runtime::PageContext& ctx, const std::vector<std::string>& keys, const search::Paging& paging) {
  std::vector<long long> visited;
  const long long first = paging.offset();
  for (long long i = first; i < first + paging.rowsPerPage && i < static_cast<long long>(keys.size()); ++i)
    visited.push_back(whole::read(keys[i], whole::kKey).value_or(0));
  std::map<long long, db::Row> found;
  std::vector<Value> params;
  std::string marks;
  for (const long long k : visited)
    if (k > 0) {
      marks += marks.empty() ? "?" : ", ?";
      params.push_back(k);
    }
  db::Recordset rs;
  if (!params.empty())
    rs = ctx.db().query("SELECT r.ZQID, r.CatNumber, r.ProSubject, r.UserName, r.ProDate, p.Name, u.TureName, d.DepartName"
                        " FROM OA_WorkPlan_Report r JOIN OA_Work_Plan p ON p.ZQID = r.CatNumber"
                        " LEFT JOIN ZQ_UserInfor u ON u.UserName = r.UserName"
                        " LEFT JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID"
                        " WHERE r.ZQID IN (" + marks + ")",
                        params);
  std::map<long long, const db::Row*> byKey;
  for (const auto& row : rs) byKey[row["ZQID"].toInt64()] = &row;
  const ViewTokens tokens(ctx);
  const std::string user = ctx.session.get("UserName").toText();
  auto& out = ctx.response;
  for (const long long k : visited) {
    const auto it = byKey.find(k);
    if (it == byKey.end()) continue;
    const db::Row& r = *it->second;
    if (!tokens.mayView(r["CatNumber"].toInt64())) continue;
    const std::string key = r["ZQID"].toText();
    std::string links;
    if (runtime::sameAccount(r["UserName"].toText(), user))
      links = "<a href=\"OA_ProjectInfor.asp?AddOrEdit=edit&ZQID=" + key + "\"><img src=\"../images/L_edit.gif\" border=\"0\""
              " title=\"修改工作报告\"></a><a href=\"OA_ProjectDelAlert.asp?ZQID=" + key + "&&Subject=" +
              html::attr(url::param(r["ProSubject"])) + "\"><img src=\"../images/L_Delete.gif\" border=\"0\" title=\"删除工作报告\"></a>";
    out.write("<tr height=\"23\"" + std::string(kRowHover) + "><td width=\"50\" align=\"center\" nowrap>"
              "<img src=\"../images/Doc_document.gif\">" + links + "</td><td align=\"left\" nowrap>"
              "<a href=\"javascript:OpenProDetail('OA_ProDisplay.asp?ZQID=" + key + "')\">" + html::text(r["ProSubject"]) +
              "</a></td><td align=\"left\" nowrap><a href=\"OA_ProjectList.asp?CatNumber=" + r["CatNumber"].toText() + "\">" +
              html::text(r["Name"]) + "</a></td><td align=\"center\" nowrap>&nbsp;" + html::text(r["TureName"]) +
              "</td><td align=\"center\" nowrap>&nbsp;" + html::text(r["DepartName"]) + "</td><td align=\"center\" nowrap>" +
              html::text(r["ProDate"]) + "</td></tr>\n");
  }
  out.write(runtime::fillerRowsToPage(static_cast<long long>(visited.size()), paging.rowsPerPage, "<tr>", 6));
}

void writePager(runtime::PageContext& ctx, const std::string& list, long long count, const search::Paging& p,
                const Value& node) {
  const std::string page = std::to_string(p.page), pages = std::to_string(p.pages);
  ctx.response.write(
      "<table width=\"100%\" height=\"20\" cellspacing=\"0\"><tr><td class=\"FLDHDR\" height=\"20\" nowrap valign=\"middle\">"
      "<input type=\"hidden\" name=\"start\" value=\"" + page + "\"><input type=\"hidden\" name=\"AuthoredID\" value=\"" +
      html::attr(list) + "\"><input type=\"hidden\" name=\"AuthoredRecord\" value=\"" + std::to_string(count) +
      "\"><input type=\"hidden\" name=\"CatNumber\" value=\"" + html::attr(node) +
      "\"><input type=\"hidden\" name=\"currentPg\" value=\"" + page + "\"><input type=\"hidden\" name=\"lastPg\" value=\"" +
      pages + "\"><input type=\"hidden\" name=\"prevPg\" value=\"" + std::to_string(p.page - 1) +
      "\"><input type=\"hidden\" name=\"nextPg\" value=\"" + std::to_string(p.page + 1) +
      "\"><input type=\"hidden\" name=\"totalRecord\" value=\"" + pages +
      "\"><input type=\"hidden\" name=\"sortColumn\" value=\"\"><input type=\"hidden\" name=\"sortDirection\" value=\"\">"
      "<input type=\"hidden\" name=\"foundRec\"><input type=\"hidden\" name=\"btnAction\">"
      "<input type=\"hidden\" name=\"action\" value=\"search\"></td><td class=\"FLDHDR\" height=\"20\" nowrap valign=\"middle\""
      " align=\"center\"><img src=\"../images/first.gif\" alt=\"到第一页\" onclick=\"gotoFirst(document.info)\">"
      "<img src=\"../images/prev.gif\" title=\"到上页\" onclick=\"gotoPrev(document.info)\"><font color=\"black\">" +
      (p.pages > 0 ? "第 " + page + " / " + pages + " 页" : std::string("没有记录")) +
      "</font><img src=\"../images/next.gif\" title=\"到下页\" onclick=\"gotoNext(document.info)\">"
      "<img src=\"../images/last.gif\" title=\"到最后页\" onclick=\"gotoLast(document.info)\">"
      "<input type=\"text\" name=\"txtGoto\" size=\"3\" class=\"shorttextgoto\">"
      "<img src=\"../images/b_goto.gif\" alt=\"输入要跳到的页码,然后点击“跳转”\" onclick=\"validateGoto(document.info)\">"
      "</td></tr></table>\n");
}

}  // namespace

void PQWoroaprosearch::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  auto& out = ctx.response;
  out.write(kHead);
  out.setExpires(-1);
  const Value node = ctx.request["CatNumber"];
  const std::optional<long long> plan = whole::read(node, whole::kKey);
  if (!plan) runtime::endPage();
  std::string planName;
  const std::string path = currentPlanPath(ctx, *plan, planName);

  const Value carried = ctx.request.form()["AuthoredID"];
  std::vector<std::string> keys;
  std::string list;
  if (carried.isBlank()) {
    const std::vector<long long> found = runSearch(ctx, *plan);
    list = joinKeys(found);
    keys = carriedKeys(list);
  } else {
    list = carried.toText();
    keys = carriedKeys(carried);
  }
  const long long count = static_cast<long long>(keys.size());
  const search::Paging paging = search::Paging::of(ctx.request["start"], count, search::rowsPerPage(ctx));

  out.write("<form name=\"info\" method=\"post\">\n<div align=\"center\"><table border=\"1\" width=\"100%\" cellpadding=\"3\""
            " cellspacing=\"0\" bordercolor=\"#f2f8ff\" class=\"ISSUETBL\" style=\"font-family:宋体;font-size:9pt;color:#000099\">\n"
            "<tr><td colspan=\"2\" bgcolor=\"#336699\" height=\"23\"><img src=\"../images/arrow1.gif\">"
            " <font color=\"#ffffff\">工作报告查询结果显示</font></td></tr>\n<tr><td><font color=\"#ff6000\">" + path +
            "</font></td><td width=\"120\"><input type=\"button\" value=\"查询\" class=\"buttons02\" onclick=\"searchPro()\">");
  if (*plan != 0)
    out.write(" <input type=\"button\" value=\"报告\" class=\"buttons02\" onclick=\"window.location.href='OA_ProjectInfor.asp?"
              "AddOrEdit=add&CatNumber=" + std::to_string(*plan) + "&CatNumberDis=" + html::attr(js::str(url::param(planName))) +
              "'\">");
  out.write("</td></tr>\n</table></div>\n<table bgcolor=\"#ffffff\" border=\"1\" bordercolorlight=\"#C0C0C0\""
            " bordercolordark=\"#ffffff\" width=\"100%\" cellspacing=\"0\">\n<tr height=\"21\" bgcolor=\"#E1E1E1\">"
            "<td align=\"center\" nowrap></td><td nowrap><font color=\"#ff6000\">名称</font></td>"
            "<td width=\"100\" nowrap><font color=\"#ff6000\">所在项目</font></td><td width=\"100\" nowrap><font color=\"#ff6000\">"
            "发布者</font></td><td width=\"100\" nowrap><font color=\"#ff6000\">所在部门</font></td>"
            "<td width=\"150\" align=\"center\" nowrap><font color=\"#ff6000\">发布日期</font></td></tr>\n");
  writeRows(ctx, keys, paging);
  out.write("</table>\n");
  writePager(ctx, list, count, paging, node);
  out.write("</form>\n<form name=\"form1\" method=\"post\" action=\"OA_ProSearch.asp\">\n<input type=\"hidden\" name=\"CatNumber\""
            " value=\"" + html::attr(node) + "\"><input type=\"hidden\" name=\"ProName\"><input type=\"hidden\" name=\"ProContent\">"
            "<input type=\"hidden\" name=\"StartDate\"><input type=\"hidden\" name=\"EndDate\"><input type=\"hidden\" name=\"ProUserName\">\n"
            "</form>\n</body>\n</html>\n");
}

}  // namespace lumora::workplan::reports
