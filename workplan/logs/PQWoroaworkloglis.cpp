// The user's own work log over a range of days: one row per day with its
// weekday and item count, the day's items in a hidden detail row, and the
// link to the daily form (to fill a day in, or to change it while it lies in
// the edit window). The items of the whole range are read at once.
#include "workplan/logs/pages.h"

#include <map>
#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/frame/helpers.h"
#include "runtime/text/html.h"
#include "runtime/output/search_bar.h"
#include "runtime/frame/startup.h"
#include "workplan/logs/log_records.h"

namespace lumora::workplan::logs {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript">
function ChangeDis(n) {
  var row = document.getElementById("Status" + n);
  var img = document.getElementById("img" + n);
  if (row.style.display == "none") { row.style.display = ""; img.src = "../images/tree_OFolder.gif"; }
  else { row.style.display = "none"; img.src = "../images/tree_CFolder.gif"; }
}
function openWinAttach(url) {
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=yes,width=370,height=330");
}
function logDate(text) {
  var m = /^\s*(\d{1,4})[-\/](\d{1,2})[-\/](\d{1,2})\s*$/.exec(text);
  if (!m) return null;
  var d = new Date(+m[1], +m[2] - 1, +m[3]);
  return d.getMonth() == +m[2] - 1 && d.getDate() == +m[3] ? d : null;
}
function doSubmit() {
  var f = document.searchform;
  var s = logDate(f.startDate.value), e = logDate(f.endDate.value);
  if (s == null) { alert("请输入正确的的起始日期"); f.startDate.focus(); return; }
  if (e == null) { alert("请输入正确的终止日期"); f.endDate.focus(); return; }
  if (e < s) { alert("终止日期应该大于或者等于开始日期"); f.endDate.focus(); return; }
  window.location.href = "OA_WorkLogList.asp?Sdate=" + encodeURIComponent(f.startDate.value) + "&EDate=" + encodeURIComponent(f.endDate.value);
}
</script>
</head>
<body>
<form name="searchform" method="post" action="OA_WorkLogList.asp?action=search">
)HTML";

constexpr std::string_view kRowHover =
    " onmouseover=\"this.style.backgroundColor='#f2f8ff'\" onmouseout=\"this.style.backgroundColor='#ffffff'\"";

// The day's status cell: the form link by the edit window, and the count.
std::string dayStatus(const Date& today, const Date& day, long long window, std::size_t count) {
  const std::string link = "OA_WorkLog.asp?LogDay=" + url::param(vb::formatDateYMD(day));
  if (count == 0)
    return "<a href=\"" + html::attr(link) +
           "\">【填写工作日志】</a>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<font color=\"red\">未填写工作日志</font>";
  const std::string counted = "共有" + std::to_string(count) + "条日志项";
  if (insideEditWindow(today, day, window))
    return "<a href=\"" + html::attr(link) + "\">【修改工作日志】</a>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;" + counted;
  std::string pad;
  for (int i = 0; i < 21; ++i) pad += "&nbsp;";
  return pad + counted;
}

}  // namespace

void PQWoroaworkloglis::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  ctx.session.set("PQCUrrentURL", "workplan/OA_WorkLogList.asp");
  ctx.session.set("CurrentURL", "OA_WorkLogList.asp");
  const std::string user = ctx.session.get("UserName").toText();
  auto& out = ctx.response;
  out.write(kHead);

  const Date today = requestDay(ctx.now());
  const Value sText = ctx.request["Sdate"], eText = ctx.request["Edate"];
  const Date end = eText.isBlank() ? today : requestDay(eText);
  Date start = sText.isBlank() ? Date::fromDayNumber(today.dayNumber() - 6) : requestDay(sText);
  start = boundedStart(start, end);

  out.write("<table width=\"100%\" border=\"1\" cellpadding=\"3\" cellspacing=\"0\" class=\"ISSUETBL\">\n"
            "<tr><td bgcolor=\"#336699\" height=\"23\"><img src=\"../images/arrow1.gif\" align=\"absmiddle\">"
            " <font color=\"#ffffff\">工作日志列表</font></td></tr>\n"
            "<tr><td><font color=\"#ff6000\"><b>工作日志查询</b></font> 开始日期：<input type=\"text\" name=\"startDate\""
            " class=\"txtinput\" value=\"" + html::attr(vb::formatDateYMD(start)) + "\"> 终止日期：<input type=\"text\""
            " name=\"endDate\" class=\"txtinput\" value=\"" + html::attr(vb::formatDateYMD(end)) + "\"> (YYYY-MM-DD)"
            " <input type=\"button\" name=\"btnSearch\" value=\"查询\" class=\"buttons02\" onclick=\"doSubmit()\"></td></tr>\n"
            "</table>\n<table width=\"100%\" border=\"1\" cellspacing=\"0\" bordercolordark=\"#ffffff\" bordercolorlight=\"#C0C0C0\">\n"
            "<tr><td width=\"20\" bgcolor=\"#E1E1E1\"></td><td><font color=\"#ff6000\"><b>日期</b></font></td>"
            "<td><font color=\"#ff6000\"><b>操作</b></font></td></tr>\n");

  // Every item of the range at once, by day (the user-and-day index).
  std::map<std::string, std::vector<LogItem>> items;
  if (start.dayNumber() <= end.dayNumber())
    for (const auto& row : ctx.db().query(
             "SELECT l.LogDate, l.STime, l.ETime, p.Name, l.Content, l.FileName, l.FileTitle"
             " FROM OA_WorkLog l LEFT JOIN OA_Work_Plan p ON p.ZQID = l.ProID"
             " WHERE l.UserName = ? AND l.LogDate >= ? AND l.LogDate <= ?"
             " ORDER BY l.LogDate, l.OAID",
             {user, dayKey(start), dayKey(end)}))
      items[row["LogDate"].toText()].push_back(
          {row["STime"], row["ETime"], row["Name"], row["Content"], row["FileName"], row["FileTitle"]});
  const long long window = daysEdit(ctx);

  long long n = 0;
  for (long long day = start.dayNumber(); day <= end.dayNumber(); ++day, ++n) {
    const Date d = Date::fromDayNumber(day);
    const std::string k = std::to_string(n);
    const std::vector<LogItem>& list = items[dayKey(d)];
    out.write("<tr height=\"23\"" + std::string(kRowHover) + "><td bgcolor=\"#E1E1E1\"><a href=\"javascript:ChangeDis(" + k +
              ")\"><img src=\"../images/tree_CFolder.gif\" border=\"0\" name=\"img" + k + "\" id=\"img" + k +
              "\" alt=\"展开/隐藏信息\"></a></td><td>&nbsp;" + dayLabel(d) + "&nbsp;&nbsp;" +
              std::string(weekdayText(d)) + "</td><td>" + dayStatus(today, d, window, list.size()) + "</td></tr>\n");
    out.write("<tr name=\"Status" + k + "\" id=\"Status" + k + "\" style=\"display:none\"><td bgcolor=\"#E1E1E1\">&nbsp;</td>"
              "<td colspan=\"2\">");
    if (list.empty()) out.write("&nbsp;");
    for (const LogItem& it : list) out.write(logItemTable(ctx, it));
    out.write("</td></tr>\n");
  }
  for (long long i = fillerRows(n, runtime::search::rowsPerPage(ctx)); i > 0; --i)
    out.write("<tr height=\"23\"" + std::string(kRowHover) +
              "><td bgcolor=\"#E1E1E1\">&nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td>"
              "<td align=\"center\">&nbsp;&nbsp;</td></tr>\n");
  out.write("</table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::workplan::logs
