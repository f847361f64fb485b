// The work-log overview of a manager: per day of the range the departments
// whose staff logged work, their employees and the items, for the viewer's
// department and all below it ("sub", CHKPMM04) or for all staff ("total",
// CHKPMM05). Accounts chosen in the search dialog are kept only inside that
// scope. The items of the whole range are read at once and grouped here.
#include "workplan/overviews/pages.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/access/accounts.h"
#include "platform/value/vb.h"
#include "runtime/frame/helpers.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/output/search_bar.h"
#include "runtime/frame/startup.h"
#include "runtime/output/trees.h"
#include "workplan/log_scope.h"
#include "workplan/logs/log_records.h"

namespace lumora::workplan::overviews {
namespace {

// Renders an HTML page of rows nested by day, department and employee, each with a count and a
// hidden detail row that its folder icon opens. I_init checks the right for the requested view,
// lets shownAccounts narrow the posted accounts to the viewer's scope, and has readDays group the
// rows of one query into nested maps. It then walks the calendar from start to end and hands each
// day to writeDay, whether or not anything was logged on it. The script's ChangeDis, icon and
// writeDay must agree on the element ids "Status" and "img" plus a shared key. The form at the
// bottom takes the search dialog's answer and posts it back to this page.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css" title="style">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript" src="../picker.js"></script>
<script language="javascript">
function ChangeDis(key) {
  var row = document.getElementById("Status" + key);
  var img = document.getElementById("img" + key);
  if (row.style.display == "none") { img.src = "../images/tree_OFolder.gif"; row.style.display = ""; }
  else { img.src = "../images/tree_CFolder.gif"; row.style.display = "none"; }
}
function openWinAttach(url) {
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=yes,width=370,height=330");
}
function openWin(url) {
  pickerOpen(url, {width: 355, height: 370}, function (value) {
    if (value == null || value === "") return;
    var parts = String(value).split("$#@&!");
    var f = document.form1;
    f.UserName.value = parts[0];
    f.SDate.value = parts.length > 2 ? parts[2] : "";
    f.EDate.value = parts.length > 3 ? parts[3] : "";
    f.submit();
  });
}
</script>
</head>
<body bgcolor="#ffffff" text="#000000" link="#003399" vlink="#003399" alink="#003399" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
)HTML";

// Only the opening tag with its hover colours; whoever writes it must add the cells and the
// closing tag.
constexpr std::string_view kRow =
    "<tr height=\"23\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\""
    " onmouseout=\"this.style.backgroundColor='#ffffff'\">";

// The items keep the order of the query, by date and then by OAID.
struct Employee {
  std::string name;
  std::vector<logs::LogItem> items;
};
struct Department {
  std::string name;
  // Keyed by account rather than name, so two employees with the same name stay apart.
  std::map<std::string, Employee> employees;  // by account
  long long count = 0;
};
// The day's count can exceed the sum of its departments' counts, because an entry without a
// department is added to the day alone.
struct Day {
  long long count = 0;
  std::map<long long, Department> departments;  // by department number
};

// The key links the icon to its row: key "0_1" gives the image "img0_1" and toggles the row
// "Status0_1". The closed folder matches the display:none that the detail rows start with. Keys
// consist of digits and underscores, so they need no escaping.
std::string icon(const std::string& key) {
  return "<a href=\"javascript:ChangeDis('" + key + "');\"><img src=\"../images/tree_CFolder.gif\" border=\"0\" alt=\"展开/隐藏信息\""
         " id=\"img" + key + "\" name=\"img" + key + "\"></a>";
}

std::string counted(long long n) {
  return "&nbsp;&nbsp;共有 <font color=red>" + std::to_string(n) + "</font> 条日志项";
}

// The posted choice ("'a','b'") inside the scope, or the whole scope.
std::vector<std::string> shownAccounts(const Value& posted, const std::set<std::string>& scope) {
  // Only a blank choice means the whole scope. A choice that matches nobody in the scope yields an
  // empty list, for which readDays returns no entries.
  if (posted.isBlank()) return {scope.begin(), scope.end()};
  std::map<std::string, std::string> byKey;  // scope accounts by their comparison key
  for (const std::string& a : scope) byKey.emplace(runtime::accountKey(a), a);
  std::set<std::string> picked;
  for (std::string item : vb::split(posted.toText(), ",")) {
    // Strips one pair of quotes, so "'a','b'" gives a and b. The size test also keeps front() and
    // back() from being called on an empty item.
    if (item.size() >= 2 && item.front() == '\'' && item.back() == '\'') item = item.substr(1, item.size() - 2);
    // Inserts the scope's own spelling of the account, not the posted one; the set drops accounts
    // that were posted twice.
    if (const auto it = byKey.find(runtime::accountKey(item)); it != byKey.end()) picked.insert(it->second);
  }
  return {picked.begin(), picked.end()};
}

// `allStaff`: every listed member of staff is shown, so the accounts are
// selected by their state rather than named one by one.
std::map<std::string, Day> readDays(runtime::PageContext& ctx, const std::vector<std::string>& accounts,
                                    bool allStaff, const Date& start, const Date& end) {
  std::map<std::string, Day> days;
  // Without accounts the IN list would be empty, which is not valid SQL.
  if (accounts.empty()) return days;
  std::string who = runtime::standingSql(runtime::Standing::Staff, "u.AccountState");
  // The two dates must come first, because their placeholders precede those of the IN list in the
  // statement.
  std::vector<Value> params = {logs::dayKey(start), logs::dayKey(end)};
  if (!allStaff) {
    std::string marks;
    for (const std::string& a : accounts) {
      marks += marks.empty() ? "?" : ", ?";
      params.push_back(a);
    }
    // Replaces the state condition. Only question marks enter the SQL text; the accounts
    // themselves are bound as parameters, in the same order.
    who = "l.UserName IN (" + marks + ")";
  }
  // The inner join drops entries whose account has no row in ZQ_UserInfor, while the left joins
  // keep entries without a department or a plan and deliver nulls for them.
  for (const auto& row : ctx.db().query(
           "SELECT l.LogDate, l.UserName, l.STime, l.ETime, l.Content, l.FileName, l.FileTitle, p.Name,"
           " u.TureName, d.DepartMentID, d.DepartName"
           " FROM OA_WorkLog l JOIN ZQ_UserInfor u ON u.UserName = l.UserName"
           " LEFT JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID"
           " LEFT JOIN OA_Work_Plan p ON p.ZQID = l.ProID"
           " WHERE l.LogDate >= ? AND l.LogDate <= ? AND " + who +
           " ORDER BY l.LogDate, l.OAID",
           params)) {
    // The date's text is the map key, and I_init looks days up by logs::dayKey, so both must
    // produce the same form.
    Day& day = days[row["LogDate"].toText()];
    ++day.count;
    if (row["DepartMentID"].isNull()) continue;  // counted in the day, shown in no department
    Department& dep = day.departments[row["DepartMentID"].toInt64()];
    dep.name = row["DepartName"].toText();
    ++dep.count;
    Employee& e = dep.employees[row["UserName"].toText()];
    e.name = row["TureName"].toText();
    // The values are positional and differ from the SELECT order: the plan's Name comes before
    // Content here.
    e.items.push_back({row["STime"], row["ETime"], row["Name"], row["Content"], row["FileName"], row["FileTitle"]});
  }
  return days;
}

// Writes one summary row and one hidden detail row per level. The index must be unique on the
// page, because the ids of all nested rows are built from it.
void writeDay(runtime::PageContext& ctx, const Date& d, long long index, const Day& day) {
  auto& out = ctx.response;
  const std::string k = std::to_string(index);
  out.write(std::string(kRow) + "<td align=\"center\" width=\"30\" bgcolor=\"#E1E1E1\">" + icon(k) + "</td><td>&nbsp;" +
            logs::dayLabel(d) + "&nbsp;&nbsp;" + std::string(logs::weekdayText(d)) + "</td><td>&nbsp;" + counted(day.count) +
            "</td></tr>\n");
  out.write("<tr id=\"Status" + k + "\" name=\"Status" + k + "\" style=\"display:none\"><td bgcolor=\"#E1E1E1\">&nbsp;</td>"
            "<td colspan=\"2\" bgcolor=\"#ffffff\"><table width=\"100%\" bgcolor=\"#ffffff\" border=\"1\" bordercolordark=\"#ffffff\""
            " bordercolorlight=\"#C0C0C0\" cellspacing=\"0\">\n<tr bgcolor=\"#E1E1E1\" height=\"23\"><td width=\"20\"></td>"
            "<td><font color=\"#ff6000\"><b>部门</b></font></td><td><font color=\"#ff6000\"><b>说明</b></font></td></tr>\n");
  long long n = 0;
  for (const auto& [number, dep] : day.departments) {
    // Numbers the departments by position from 1 within the day; employees extend the key in the
    // same way. On day index 2, the second employee of the first department gets "2_1_2".
    const std::string dk = k + "_" + std::to_string(++n);
    out.write(std::string(kRow) + "<td align=\"center\" width=\"30\" bgcolor=\"#E1E1E1\">" + icon(dk) + "</td><td>&nbsp;" +
              html::text(dep.name) + "</td><td>&nbsp; " + counted(dep.count) + "</td></tr>\n");
    out.write("<tr id=\"Status" + dk + "\" name=\"SubStatus" + dk + "\" style=\"display:none\"><td bgcolor=\"#E1E1E1\">&nbsp;</td>"
              "<td colspan=\"2\" bgcolor=\"#ffffff\"><table width=\"100%\" bgcolor=\"#ffffff\" border=\"1\" bordercolordark=\"#ffffff\""
              " bordercolorlight=\"#C0C0C0\" cellspacing=\"0\">\n<tr bgcolor=\"#E1E1E1\" height=\"21\"><td width=\"20\" bgcolor=\"#f2f8ff\"></td>"
              "<td><font color=\"#ff6000\"><b>员工</b></font></td><td><font color=\"#ff6000\"><b>说明</b></font></td></tr>\n");
    long long m = 0;
    for (const auto& [account, e] : dep.employees) {
      const std::string ek = dk + "_" + std::to_string(++m);
      // An employee has no stored count; the number of collected items serves instead.
      out.write(std::string(kRow) + "<td align=\"center\">" + icon(ek) + "</td><td>&nbsp;" + html::text(e.name) +
                "</td><td>&nbsp;" + counted(static_cast<long long>(e.items.size())) + "</td></tr>\n");
      out.write("<tr id=\"Status" + ek + "\" name=\"SubStatus" + ek + "\" style=\"display:none\"><td>&nbsp;</td><td colspan=\"2\">");
      for (const logs::LogItem& it : e.items) out.write(logItemTable(ctx, it));
      out.write("</td></tr>\n");
    }
    out.write("</table></td></tr>\n");
  }
  out.write("</table></td></tr>\n");
}

}  // namespace

void PQWoroaworkloglis2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  ctx.session.set("PQCUrrentURL", "workplan/OA_WorkLogListS.asp");
  ctx.session.set("CurrentURL", "OA_WorkLogListS.asp");
  // An action that is not text becomes "" and so matches neither view.
  const Value action = ctx.request["action"];
  const std::string view = action.isText() ? action.text() : "";
  // Each view needs both its name and its own right, so at most one of the two flags is true. From
  // here on, "not department" means the view of all staff.
  const bool department = view == "sub" && runtime::haspower(ctx, "CHKPMM04");
  const bool total = view == "total" && runtime::haspower(ctx, "CHKPMM05");
  if (!department && !total) runtime::endPage();
  // The scope is worked out again on each request, so posted accounts outside it drop out here.
  const std::vector<std::string> accounts = shownAccounts(ctx.request["UserName"], logScopeAccounts(ctx, department ? LogScope::Department : LogScope::All));

  auto& out = ctx.response;
  out.write(kHead);
  const Date today = logs::requestDay(ctx.now());
  const Value sText = ctx.request["Sdate"], eText = ctx.request["Edate"];
  // The end is settled first because boundedStart needs it. With both dates blank, start and end
  // are both requested as today.
  const Date end = eText.isBlank() ? today : logs::requestDay(eText);
  const Date start = logs::boundedStart(sText.isBlank() ? today : logs::requestDay(sText), end);

  // The view goes into the button's address unescaped; past the check above it can only be "sub"
  // or "total".
  out.write("<table width=\"100%\" border=\"1\" cellpadding=\"3\" cellspacing=\"0\" bordercolor=\"#f2f8ff\" class=\"ISSUETBL\""
            " style=\"font-family:宋体;font-size:9pt;color:#000099\">\n"
            "<tr><td><table width=\"100%\" border=\"0\"><tr><td bgcolor=\"#336699\" height=\"23\"><img src=\"../images/arrow1.gif\">"
            " <font color=\"#ffffff\">工作日志列表</font></td></tr></table></td></tr>\n"
            "<tr><td><table width=\"100%\" border=\"0\"><tr><td><font color=\"#ff6000\"><b>自&nbsp;" +
            vb::formatGeneral(start) + "&nbsp;至&nbsp;" + vb::formatGeneral(end) + "&nbsp;&nbsp;" +
            (department ? "部门工作日志" : "全体工作日志") +
            "</b></font></td><td align=\"right\" width=\"150\"><input type=\"button\" name=\"btnSearch\" value=\"查询\""
            " class=\"buttons02\" onclick=\"openWin('Log_Search.asp?action=" + view + "')\"></td></tr></table></td></tr>\n"
            "</table>\n<table width=\"100%\" bgcolor=\"#ffffff\" border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#C0C0C0\""
            " cellspacing=\"0\">\n<tr bgcolor=\"#E1E1E1\" height=\"23\"><td width=\"20\"></td><td><font color=\"#ff6000\"><b>日期</b>"
            "</font></td><td><font color=\"#ff6000\"><b>说明</b></font></td></tr>\n");

  // Selecting by account state is right only for the total view with no choice posted. The blank
  // test must match the one in shownAccounts, or a choice of a few people would show everybody.
  const std::map<std::string, Day> days =
      readDays(ctx, accounts, total && ctx.request["UserName"].isBlank(), start, end);
  long long n = 0;
  // Walks calendar days rather than map entries, so days without entries appear too. n is both the
  // row key and the count of days: three days get keys 0, 1 and 2, and leave n at 3 for the filler
  // rows.
  for (long long d = start.dayNumber(); d <= end.dayNumber(); ++d, ++n) {
    const Date day = Date::fromDayNumber(d);
    const auto it = days.find(logs::dayKey(day));
    // A day missing from the map is written as an empty Day, with a count of 0 and no departments.
    writeDay(ctx, day, n, it == days.end() ? Day{} : it->second);
  }
  // A result of zero or less from fillerRows adds no rows.
  for (long long i = logs::fillerRows(n, runtime::search::rowsPerPage(ctx)); i > 0; --i)
    out.write(std::string(kRow) + "<td bgcolor=\"#E1E1E1\"> &nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td>"
              "<td align=\"center\">&nbsp;&nbsp;</td></tr>\n");
  // The script's openWin fills UserName, SDate and EDate and submits this form; the hidden action
  // keeps the same view after the search.
  out.write("</table>\n<form name=\"form1\" method=\"post\" action=\"OA_WorkLogListS.asp\">\n"
            "<input type=\"hidden\" name=\"UserName\"><input type=\"hidden\" name=\"SDate\"><input type=\"hidden\" name=\"EDate\">"
            "<input type=\"hidden\" name=\"action\" value=\"" + html::attr(view) + "\">\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::workplan::overviews
