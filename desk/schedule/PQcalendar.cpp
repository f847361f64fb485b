// The month calendar of the user's schedule: weeks from Sunday, each day
// with its add icon and the events, own or shared, that cover it.
#include "desk/schedule/pages.h"

#include "desk/schedule/schedule_event.h"
#include "runtime/calendar/event_dates.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::desk::schedule {
namespace {

namespace events = runtime::events;

int daysInMonth(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// 1 Sunday .. 7 Saturday; day number 0 (1899-12-30) was a Saturday.
int weekdayOfFirst(int month, int year) {
  const long long n = Date{year, month, 1, 0, 0, 0}.dayNumber();
  return static_cast<int>(((n + 6) % 7 + 7) % 7) + 1;
}

Date stepMonth(const Date& d, int step) {
  int y = d.year, m = d.month + step;
  if (m < 1) { m = 12; --y; }
  if (m > 12) { m = 1; ++y; }
  return Date{y, m, std::min(d.day, daysInMonth(m, y)), 0, 0, 0};
}

std::string linkDate(const Date& d) {
  return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

std::optional<Date> dateOnly(std::optional<Date> d) {
  if (!d || d->year < 100 || d->year > 9999) return std::nullopt;
  return Date{d->year, d->month, d->day, 0, 0, 0};
}

// The shown date, and whether the query named none that holds.
std::pair<Date, bool> shownDate(runtime::PageContext& ctx) {
  const Params& q = ctx.request.queryString();
  if (const auto d = dateOnly(Date::parse(q["date"].toText()))) return {*d, true};
  const auto fromParts = events::moment(q["year"], q["month"], q["day"], 0, 0, 0);
  if (fromParts) return {dateOnly(fromParts).value(), true};
  const Date now = ctx.now();
  return {Date{now.year, now.month, now.day, 0, 0, 0}, false};
}

struct Listed {
  long long firstDay, lastDay;
  const db::Row* row;
};

std::string dayCell(const Date& shown, int day, const Date& today, const std::vector<Listed>& rows) {
  std::string out = R"(<td width="120" height="80" valign="top" align="left"><div style="width:100%;height:20px;background-color:#add8e6;line-height:14px;padding:3px">)";
  if (shown.year == today.year && shown.month == today.month && day == today.day)
    out += "<b><font color=\"green\"> 今天</font></b>&nbsp;&nbsp;&nbsp;&nbsp;";
  else
    out += "<b>" + std::to_string(day) + "</b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
  out += "<img src=\"images/add.gif\" style=\"cursor:pointer\" title=\"添加日程安排\" onclick=\"window.location.href='CalendarEvent.asp?year=" +
         std::to_string(shown.year) + "&month=" + std::to_string(shown.month) + "&day=" + std::to_string(day) +
         "'\"></div>";
  out += R"(<div style="width:100%;height:60px;background-color:#f2f8ff;line-height:14px;word-break:break-all;overflow-wrap:anywhere;padding:3px;overflow:auto">)";
  const long long cell = Date{shown.year, shown.month, day, 0, 0, 0}.dayNumber();
  for (const Listed& l : rows) {
    if (cell < l.firstDay || cell > l.lastDay) continue;
    const db::Row& r = *l.row;
    out += "<br><font color=\"blue\" face=\"Wingdings\" size=\"2\">v</font><font size=\"2\"><a href=\"CalendarEventDisplay.asp?ZQID=" +
           html::attr(r["ZQID"].toText()) + "\"><nobr>" +
           html::text(r["Hour"].toText() + ":" + r["Minute"].toText() + " — " + r["EHour"].toText() + ":" +
                      r["EMinute"].toText()) +
           "</nobr><br>" + html::text(r["Subject"].toText()) + "</a></font><br>";
  }
  return out + "</div></td>\n";
}

}  // namespace

void PQcalendar::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const auto [shown, named] = shownDate(ctx);
  auto& out = ctx.response;
  if (!named && !ctx.request.queryString().empty())
    out.write("您选择的日期不合法，系统将使用今天的日期。<BR><BR>");
  const int days = daysInMonth(shown.month, shown.year);
  // Only the events that may meet the month are read. Each row's days are
  // worked out once; a row whose parts name no date is left out of every
  // cell instead of stopping the page.
  const std::vector<db::Row> rows = events::visibleEventsMeeting(
      ctx.db(), viewer(ctx), Date{shown.year, shown.month, 1, 0, 0, 0}, Date{shown.year, shown.month, days, 0, 0, 0});
  std::vector<Listed> listed;
  for (const db::Row& r : rows) {
    const auto start = events::moment(r["Year"], r["Month"], r["Day"], r["Hour"], r["Minute"], 0);
    const auto end = events::moment(r["EYear"], r["EMonth"], r["EDay"], r["EHour"], r["EMinute"], 59);
    if (!start || !end) continue;
    listed.push_back({start->dayNumber(), end->dayNumber(), &r});
  }
  const int first = weekdayOfFirst(shown.month, shown.year);
  out.write(R"(<html>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<body topmargin="3" leftmargin="3">
<center>
<table border="1" width="100%" cellspacing="0" cellpadding="3" class="ISSUETBL" bgcolor="#F5F5F5" bordercolor="#000000" bordercolorlight="#666666" bordercolordark="#336699">
<tr bgcolor="#336699" height="15"><td colspan="7"><font color="#FFFFFF">&nbsp;<img src="images/arrow1.gif">&nbsp;日程安排-->>日程事件</font></td></tr>
)");
  out.write("<tr><td colspan=\"7\" bgcolor=\"#6699cc\" align=\"center\"><table border=\"0\" width=\"100%\"><tr>"
            "<td align=\"right\"><b><a href=\"calendar.asp?date=" + linkDate(stepMonth(shown, -1)) +
            "\"><img src=\"images/premonth.gif\" title=\"上个月\" border=\"0\"></a></b></td>"
            "<td align=\"center\"><b><font color=\"#FFFFFF\">" + std::to_string(shown.year) + " 年 " +
            std::to_string(shown.month) + " 月</font></b></td>"
            "<td align=\"left\"><b><a href=\"calendar.asp?date=" + linkDate(stepMonth(shown, 1)) +
            "\"><img src=\"images/nextmonth.gif\" title=\"下个月\" border=\"0\"></a></b></td></tr></table></td></tr>\n");
  out.write("<tr bgcolor=\"#666666\">");
  for (const char* w : {"星期天", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"})
    out.write(std::string("<td align=\"center\" width=\"80\"><b><font color=\"#FFFFFF\">") + w + "</font></b></td>");
  out.write("</tr>\n");
  if (first != 1) {
    out.write("<tr>");
    for (int i = 1; i < first; ++i) out.write("<td>&nbsp;</td>");
  }
  const Date today = ctx.now();
  int column = first;
  for (int day = 1; day <= days; ++day) {
    if (column == 1) out.write("<tr>");
    out.write(dayCell(shown, day, today, listed));
    if (column == 7) out.write("</tr>\n");
    column = column == 7 ? 1 : column + 1;
  }
  if (column != 1) {
    for (; column <= 7; ++column) out.write("<td>&nbsp;</td>");
    out.write("</tr>\n");
  }
  out.write("</table>\n</center>\n</body>\n</html>\n");
}

}  // namespace lumora::desk::schedule
