// The day key, edit window, range bound, day stamp and attachment names of
// the work logs.
#include "workplan/logs/log_records.h"

#include <cstdio>

#include "platform/value/vb.h"
#include "runtime/frame/helpers.h"
#include "runtime/text/html.h"
#include "runtime/access/password.h"
#include "workplan/record_stamp.h"

namespace lumora::workplan::logs {

std::string dayKey(const Date& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%d%02d%02d", d.year, d.month, d.day);
  return text;
}

std::string dayLabel(const Date& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%d年%02d月%02d日", d.year, d.month, d.day);
  return text;
}

std::string_view weekdayText(const Date& d) {
  static constexpr std::string_view kNames[] = {"星期天", "星期一", "星期二", "星期三",
                                                "星期四", "星期五", "星期六"};
  return kNames[vb::weekday(d) - 1];
}

long long daysEdit(runtime::PageContext& ctx) {
  const db::Recordset rs = ctx.db().query("SELECT DaysEdit FROM OA_WorkLog_Config LIMIT 1");
  if (rs.eof() || rs["DaysEdit"].isBlank()) return 7;
  return rs["DaysEdit"].toInt64();
}

bool insideEditWindow(const Date& today, const Date& day, long long window) {
  return vb::dateDiff("d", day, today) < window;
}

bool mayChangeDay(runtime::PageContext& ctx, const std::string& user, const Date& day) {
  const Value items = ctx.db().scalar("SELECT COUNT(*) FROM OA_WorkLog WHERE UserName = ? AND LogDate = ?",
                                      {user, dayKey(day)});
  return items.toInt64() == 0 || insideEditWindow(ctx.now(), day, daysEdit(ctx));
}

std::string logItemTable(runtime::PageContext& ctx, const LogItem& it) {
  std::string out = "<table border=1 borderColorDark=ffffff width=100% borderColorLight=#054B92 cellSpacing=0"
                    " bgcolor=edf2fc cellpadding=2>\n<tr><td rowspan=\"2\" width=\"30\" align=\"center\" valign=\"middle\" nowrap>" +
                    html::text(it.sTime) + "点<br>↓<br>" + html::text(it.eTime) + "点</td><td>计划任务：" +
                    (it.planName.isBlank() ? std::string("其他工作") : html::text(it.planName)) +
                    "</td><td width=\"40%\">&nbsp;";
  if (!it.fileName.isBlank())
    out += "附件：<a style=\"cursor:pointer\" onclick=\"openWinAttach('" +
           html::attr(js::str("../file/" + it.fileName.toText())) + "')\">" + html::text(it.fileTitle) + "</a>";
  else
    out += "&nbsp;";
  return out + "</td></tr>\n<tr><td colspan=\"2\">日志内容：" + runtime::displaytext(ctx, it.content).toText() +
         "</td></tr>\n</table>\n";
}

long long fillerRows(long long rows, long long perPage) {
  return rows % perPage == 0 && rows > 0 ? 0 : perPage - rows % perPage;
}

Date boundedStart(const Date& start, const Date& end) {
  const Date earliest = Date::fromDayNumber(vb::dateAdd("yyyy", -1, end).dayNumber() + 1);
  return start.dayNumber() < earliest.dayNumber() ? earliest : start;
}

std::string dayStamp(runtime::PageContext& ctx, const std::string& user, const std::string& key) {
  return recordStamp(ctx,
                     "SELECT OAID, ProID, STime, ETime, Content, FileName, FileTitle FROM OA_WorkLog"
                     " WHERE UserName = ? AND LogDate = ? ORDER BY OAID",
                     {user, key});
}

std::string logFileName(const std::string& account, long long item, const std::string& ext) {
  return account + "_Log_" + std::to_string(item) + "_" + runtime::randomPassword(16) + "." + ext;
}

Date requestDay(const Value& v) {
  const Date d = v.toDate();
  return Date{d.year, d.month, d.day};
}

}  // namespace lumora::workplan::logs
