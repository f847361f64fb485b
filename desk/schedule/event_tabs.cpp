// The panel's event lists; see event_tabs.h. Each row is read through the
// event date grammar, so a row whose dates or unit cannot be read drops out
// of the lists that need them and no other row is lost.
#include "desk/schedule/event_tabs.h"

#include "desk/schedule/schedule_event.h"
#include "runtime/calendar/event_dates.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::desk::schedule {
namespace {

namespace events = runtime::events;

struct TabShape {
  std::string_view header;    // the header row's cells
  std::string_view viewLink;  // before the key
  std::string_view viewTail;  // after the key
  std::string_view source;    // of the delete link
  int fillerCells;
  bool numbered;
};

const TabShape& shapeOf(Tab tab) {
  static const TabShape kCurrent{
      R"(<td nowrap align="left">&nbsp;<b><font color="#ff6000">标题</font></b></td><td nowrap align="center"><b><font color="#ff6000">发生日期</font></b></td><td nowrap align="center"><b><font color="#ff6000">查看</font></b></td><td nowrap align="center"><b><font color="#ff6000">删除</font></b></td>)",
      "CalendarEventAware.asp?ZQID=", "", "left", 4, false};
  static const TabShape kUpcoming{
      R"(<td nowrap align="center"><b><font color="#ff6000">编号</font></b></td><td nowrap align="left"><b><font color="#ff6000">主题</font></b></td><td nowrap align="center"><b><font color="#ff6000">发生日期</font></b></td><td nowrap align="center"><b><font color="#ff6000">查看</font></b></td><td nowrap align="center"><b><font color="#ff6000">删除</font></b></td>)",
      "CalendarEventEdit.asp?ZQID=", "&source=Bottom", "mid", 5, true};
  static const TabShape kPast{
      R"(<td nowrap align="center"><b><font color="#ff6000">编号</font></b></td><td nowrap align="center"><b><font color="#ff6000">主题</font></b></td><td nowrap align="center"><b><font color="#ff6000">发生日期</font></b></td><td nowrap align="center"><b><font color="#ff6000">查看</font></b></td><td nowrap align="center"><b><font color="#ff6000">删除</font></b></td>)",
      "CalendarEventInfo.asp?ZQID=", "", "right", 5, true};
  switch (tab) {
    case Tab::Current: return kCurrent;
    case Tab::Upcoming: return kUpcoming;
    case Tab::Past: return kPast;
  }
  return kCurrent;
}

bool isListed(Tab tab, const events::Times& t, const Date& now) {
  if (!t.start) return false;
  switch (tab) {
    case Tab::Current: return t.endGiven && events::isDue(t, now);
    case Tab::Upcoming: return events::isLater(t, now);
    case Tab::Past: return *t.start < now;
  }
  return false;
}

constexpr std::string_view kRowOpen =
    R"(<tr height="23" bgcolor="#ffffff" onmouseover="this.style.backgroundColor='#f2f8ff'" onmouseout="this.style.backgroundColor='#ffffff'">)";

std::string listedRow(Tab tab, const db::Row& row) {
  const TabShape& s = shapeOf(tab);
  const std::string key = row["ZQID"].toText();
  std::string out(kRowOpen);
  if (s.numbered) out += "<td nowrap align=\"center\">&nbsp;" + html::text(key) + "&nbsp;</td>";
  out += "<td nowrap align=\"left\">&nbsp;" + html::text(row["Subject"].toText()) + "&nbsp;</td>";
  out += "<td nowrap>&nbsp;" +
         html::text(row["Year"].toText() + "." + row["Month"].toText() + "." + row["Day"].toText() + " " +
                    row["Hour"].toText() + ":" + row["Minute"].toText()) +
         "&nbsp;</td>";
  out += "<td nowrap align=\"center\"><a href=\"" + std::string(s.viewLink) + html::attr(key) +
         std::string(s.viewTail) + "\"><img src=\"images/info.GIF\" border=\"0\" alt=\"查看信息\"></a></td>";
  out += "<td nowrap align=\"center\"><a href=\"DelClendarBottom.asp?ZQID=" + html::attr(key) +
         "&source=" + std::string(s.source) + "\"><img src=\"images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a></td>";
  return out + "</tr>\n";
}

void writeList(runtime::PageContext& ctx, Tab tab, const std::vector<db::Row>& rows) {
  auto& out = ctx.response;
  const TabShape& s = shapeOf(tab);
  out.write(R"(<table bgcolor="#FFFFFF" border="1" bordercolorlight="#C0C0C0" bordercolordark="#ffffff" width="100%" cellspacing="0">
)");
  out.write("<tr height=\"21\" bgcolor=\"#E1E1E1\">" + std::string(s.header) + "</tr>\n");
  const Date now = ctx.now();
  int listed = 0;
  for (const db::Row& row : rows) {
    if (!isListed(tab, events::timesOf(row), now)) continue;
    out.write(listedRow(tab, row));
    ++listed;
  }
  for (int i = listed + 1; i <= 10; ++i) {
    std::string filler(kRowOpen);
    for (int c = 0; c < s.fillerCells; ++c) filler += "<td>&nbsp;&nbsp;</td>";
    out.write(filler + "</tr>\n");
  }
  out.write("</table>\n");
}

}  // namespace

void writeTabPage(runtime::PageContext& ctx, Tab tab) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const events::Narrowed test = tab == Tab::Current    ? events::Narrowed::Due
                                : tab == Tab::Upcoming ? events::Narrowed::Later
                                                       : events::Narrowed::Started;
  const std::vector<db::Row> rows =
      events::visibleEvents(ctx.db(), viewer(ctx), events::narrowingFor(test, ctx.now()));
  ctx.response.write(R"(<html>
<head>
<title></title>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="PQQUELLIN.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
</head>
)");
  ctx.response.write(tab == Tab::Current ? "<body bgcolor=\"#FFFFFF\" leftmargin=\"2\">\n"
                                         : "<body bgcolor=\"#FFFFFF\">\n");
  writeList(ctx, tab, rows);
  ctx.response.write("</body>\n</html>\n");
}

}  // namespace lumora::desk::schedule
