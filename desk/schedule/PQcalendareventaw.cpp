// The reminder page of the current-events list: shows one event and
// silences its reminder for the signed-in user.
#include "desk/schedule/pages.h"

#include "desk/schedule/schedule_event.h"
#include "runtime/calendar/event_dates.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::desk::schedule {

void PQcalendareventaw::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  if (ctx.request["action"].toText() == "do") {
    const auto key = whole::read(ctx.request["ZQID"], whole::kFormKey);
    if (!key) runtime::endPage();
    if (const auto event = viewerEvent(ctx, key)) runtime::events::acknowledge(ctx.db(), *event, viewer(ctx));
    ctx.response.redirect("CalendarBottom1.asp");
  }
  const auto key = whole::read(ctx.request.queryString()["ZQID"], whole::kFormKey);
  if (!key) runtime::endPage();
  const auto event = viewerEvent(ctx, key);
  auto& out = ctx.response;
  out.write(R"(<html>
<head>
<title>日程安排系统提示</title>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
</head>
<body>
<form method="post" action="CalendarEventAware.asp?action=do" name="form1" id="form1">
<table width="90%" align="center" border="0" cellspacing="0" cellpadding="0">
<tr><td bgcolor="#F5F5F5">
<table border="1" bordercolorlight="#808080" bordercolordark="#FFFFFF" cellspacing="0" cellpadding="0" width="100%">
<tr height="23"><td bgcolor="#336699" valign="middle">&nbsp;<font color="#FFFFFF">事件查看</font></td></tr>
<tr><td>
<table border="0" width="100%">
<tr><td width="115" nowrap>&nbsp;</td><td width="495">&nbsp;</td></tr>
)");
  out.write("<tr><td width=\"115\" nowrap>事件开始时间：<input type=\"hidden\" id=\"ZQID\" name=\"ZQID\" value=\"" +
            html::attr(ctx.request.queryString()["ZQID"].toText()) + "\"></td>");
  if (!event) throw db::DbError(db::kNoCurrentRecord, "BOF 或 EOF 中有一个是“真”，或者当前的记录已被删除，所需的操作要求一个当前的记录。");
  out.write("<td width=\"495\">" + html::text(partsText(*event, "")) + "</td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>&nbsp;</td><td width=\"495\">&nbsp;</td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>事件结束时间：</td><td width=\"495\">" + html::text(partsText(*event, "E")) +
            "</td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>&nbsp;</td><td width=\"495\">&nbsp;</td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>主题：</td><td width=\"495\">" + html::text((*event)["Subject"].toText()) +
            "</td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>&nbsp;</td><td width=\"495\">&nbsp;</td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>内容：</td><td width=\"495\">" + html::text((*event)["Message"].toText()) +
            "</td></tr>\n");
  out.write(R"(<tr><td width="115" nowrap>&nbsp;</td><td width="495">&nbsp;</td></tr>
</table>
</td></tr>
</table>
</td></tr>
<tr><td height="10"></td></tr>
<tr><td align="center">)");
  const Value& sound = ctx.myconfig.Sound;
  if (sound.toText() == "1")
    out.write(R"(<input type="submit" name="btnEditEvent" class="buttons02" value="我知道了，不用响铃了">)");
  out.write("</td></tr>\n</table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::desk::schedule
