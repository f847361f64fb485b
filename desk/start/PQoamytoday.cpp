// The start page of the work area: the title bar with the user and today's
// date, today's news, the pending-work box and the right column. Every load
// stamps the user's presence and prunes stale presence rows.
#include "desk/start/pages.h"

#include "desk/start/today_boxes.h"
#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "runtime/people/presence.h"
#include "runtime/frame/startup.h"

namespace lumora::desk::start {
namespace {

constexpr std::string_view kHead = R"(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="PQQUELLIN.js"></script>
<link rel="stylesheet" href="style.css" type="text/css" title="style">
<script language="javascript" src="type.js"></script>
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="information/alt.js"></script>
<title>我的工作台</title>
<script language="javascript">
function OpenSmallWindows(strURL) {
  window.open(strURL, "_blank", "status=no,resizable=0,toolbar=no,menubar=no,scrollbars=no,width=404,height=205,left=200,top=150");
}
</script>
<script id="clientEventHandlersJS" language="javascript">
function popwin2(url) {
  window.open(url, "search", "resizable=yes,top=0,left=0, width=500, height=545, scrollbars=yes, toolbar=no");
}
</script>
</head>
<body leftMargin=0 topMargin=0 marginheight="0" marginwidth="0" style="background: #f2f8ff">
)";

std::string dayText(const Date& d) {
  return std::to_string(d.year) + "年" + std::to_string(d.month) + "月" + std::to_string(d.day) + "日";
}

void writeTitleBar(runtime::PageContext& ctx, const Date& now) {
  ctx.response.write("<P><table width=\"100%\" cellSpacing=0 cellPadding=0 align=center border=0"
                     " class=\"ISSUETBL\">\r\n<tr bgcolor=#336699>"
                     "<td>&nbsp;<img src=\"images/arrow1.gif\" border=0></td>"
                     "<td height=22><font color=white>用户：" +
                     html::text(ctx.session.get("TureName")) +
                     " </font></td>"
                     "<td align=right><font color=Gold>Quellin 今日 【时间：" +
                     dayText(now) + "】&nbsp;&nbsp;&nbsp;&nbsp; </font></td></tr></table>\r\n");
}

std::optional<Date> dateOf(const Value& v) {
  if (v.kind() == Value::Kind::Date) return v.toDate();
  return Date::parse(vb::trim(v.toText()));
}

std::string newsEntry(const db::Row& row, const Date& today) {
  std::string s = "<font face=\"Wingdings 2\" color=#66cc00>8</font>&nbsp;<a href=\"javascript:popwin2('"
                  "information/list.asp?id=" + std::to_string(row["ArticleID"].toInt64()) + "')\" title=\"" +
                  html::attr(row["title"]) + "\">【" + html::text(row["SubClass"]) + "】" +
                  html::text(row["title"]) + "&nbsp;";
  if (row["IsImg"].toText() == "1") s += "【图】";
  s += "</a><br>&nbsp;&nbsp;";
  if (const auto day = dateOf(row["UpdateTime"])) {
    const bool ofToday = day->year == today.year && day->month == today.month && day->day == today.day;
    s += ofToday ? "<font color=red>" : "<font color='#bb202f'>";
    s += std::to_string(day->month) + "月" + std::to_string(day->day) + "日</font>";
  }
  s += ",<font color=green>" + std::to_string(row["hits"].isBlank() ? 0 : row["hits"].toInt64()) +
       "</font><BR><BR>\r\n";
  return s;
}

void writeNewsBox(runtime::PageContext& ctx, const Date& now) {
  auto& out = ctx.response;
  out.write(tabHeader("今 日 资 讯"));
  out.write(" <FIELDSET style=\"BORDER-RIGHT: #6699cc 1px solid; BORDER-TOP: #6699cc 1px solid; BORDER-LEFT:"
            " #6699cc 1px solid; height:99 ; BORDER-BOTTOM: #6699cc 1px solid;\" align=center>\r\n");
  out.write("<TABLE width=\"95%\" border=0 cellPadding=0 cellSpacing=6 align=center>\r\n<TR><TD>"
            "<marquee direction=up id=marq scrollAmount=1 scrollDelay=20 height=200 width=\"100%\""
            " style=\"color: #ffffff\" dataFormatAs=html onmouseover=\"this.stop()\" onmouseout=\"this.start()\">\r\n");
  const Date today{now.year, now.month, now.day, 0, 0, 0};
  const Date tomorrow = Date::fromDayNumber(today.dayNumber() + 1);
  // An article whose sub-column is gone is not shown: an inner join.
  int shown = 0;
  for (const auto& row : ctx.db().query("SELECT a.ArticleID, a.title, a.IsImg, a.UpdateTime, a.hits, s.SubClass"
                                        " FROM OA_Infor_Article a"
                                        " JOIN OA_Infor_SubClass s ON s.SubClassID = a.SubClassID"
                                        " WHERE (a.UpdateTime >= ? AND a.UpdateTime < ?) OR a.IsAllways = '1'"
                                        " ORDER BY a.ArticleID DESC",
                                        {today, tomorrow})) {
    out.write(newsEntry(row, today));
    ++shown;
  }
  if (shown == 0) out.write("没有或没有找到任何资讯 ");
  out.write("</marquee></TD></TR>\r\n"
            "<TR><TD align=right valign=bottom height=20><TABLE width=\"100%\"><TR>"
            "<TD align=right height=20><a href=\"information/default.asp\">更多</a></TD>"
            "<TD width=26><a href=\"information/default.asp\"><img src=\"images/more.gif\" width=16 height=16"
            " id=IMG1 border=0></a></TD></TR></TABLE></TD></TR>\r\n</TABLE></FIELDSET>\r\n");
}

}  // namespace

void PQoamytoday::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  const Date now = ctx.now();
  out.write(kHead);
  out.setExpires(-1);
  const std::string account = ctx.session.get("UserName").toText();
  runtime::presence::stamp(ctx.db(), account, now);
  runtime::presence::prune(ctx.db(), now);

  writeTitleBar(ctx, now);
  out.write("<table cellSpacing=2 cellPadding=2 width=\"100%\" height=\"100%\" bordercolor='#6699cc'"
            " class=\"ISSUETBL\">\r\n<tr height=\"100%\">\r\n<td valign=top>\r\n");
  if (isModuleOn(ctx, "CHKSSS02")) writeNewsBox(ctx, now);
  writePendingBox(ctx, now);
  writeRightColumn(ctx, now);
  out.write("</TR></TABLE></p>\r\n</BODY></HTML>\r\n");
}

}  // namespace lumora::desk::start
