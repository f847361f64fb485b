// The read-only event views; see event_view.h.
#include "desk/schedule/event_view.h"

#include "desk/schedule/schedule_event.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::desk::schedule {
namespace {

std::string blankRow(std::string_view labelWidth) {
  return "<tr><td width=\"" + std::string(labelWidth) + "\" nowrap>&nbsp;</td><td width=\"495\">&nbsp;</td></tr>\n";
}

std::string fieldRow(std::string_view labelWidth, std::string_view label, const std::string& value) {
  return "<tr><td width=\"" + std::string(labelWidth) + "\" nowrap>" + std::string(label) +
         "</td><td width=\"495\">" + html::text(value) + "</td></tr>\n";
}

[[noreturn]] void noRow() {
  throw db::DbError(db::kNoCurrentRecord,
                    "BOF 或 EOF 中有一个是“真”，或者当前的记录已被删除，所需的操作要求一个当前的记录。");
}

}  // namespace

void writeEventView(runtime::PageContext& ctx, View view) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const Value rawKey = ctx.request.queryString()["ZQID"];
  const auto key = whole::read(rawKey, whole::kFormKey);
  if (!key) runtime::endPage();  // no key names no event: an empty page
  const auto event = viewerEvent(ctx, key);
  const bool display = view == View::Display;
  const std::string_view width = display ? "100" : "115";
  auto& out = ctx.response;
  if (display)
    out.write(R"(<html>
<link rel="stylesheet" href="style.css" type="text/css">
<script language="javascript" src="type.js"></script>
<link rel="stylesheet" href="table.css" type="text/css">
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<body>
)");
  else
    out.write(R"(<html><title>日程安排系统提示</title>
<link rel="stylesheet" href="style.css" type="text/css">
<script language="javascript" src="type.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<body>
)");
  out.write(R"(<form method="post" action="CalendarEventEdit.asp" name="form1" id="form1">
<table width="90%" align="center" border="0" cellspacing="0" cellpadding="0">
<tr><td bgcolor="#F5F5F5">
<table border="1" bordercolorlight="#808080" bordercolordark="#FFFFFF" cellspacing="0" cellpadding="0" width="100%">
)");
  if (display) {
    out.write(R"(<tr><td bgcolor="#336699" height="19" valign="middle"><font color="#FFFFFF">&nbsp;<img src="images/arrow1.gif">&nbsp;日程安排事件查看</font>)");
    if (!event) noRow();
    if ((*event)["IsPublic"].toText() == "1") out.write("<font color=\"red\">【公共日程】</font>");
    out.write("</td></tr>\n");
  } else {
    out.write(R"(<tr><td bgcolor="#336699" height="19" valign="middle"><font color="#FFFFFF">事件查看</font></td></tr>
)");
  }
  out.write("<tr><td align=\"center\">\n<table border=\"0\" width=\"100%\">\n" + blankRow(width));
  out.write("<tr><td width=\"" + std::string(width) + "\" nowrap>" + (display ? "事件开始时间：" : "事件发生时间：") +
            "<input type=\"hidden\" id=\"ZQID\" name=\"ZQID\" value=\"" + html::attr(rawKey.toText()) + "\"></td>");
  if (!event) noRow();
  out.write("<td width=\"495\">" + html::text(partsText(*event, "")) + "</td></tr>\n" + blankRow(width));
  out.write(fieldRow(width, "事件结束时间：", partsText(*event, "E")) + blankRow(width));
  out.write(fieldRow(width, "主题：", (*event)["Subject"].toText()) + blankRow(width));
  out.write(fieldRow(width, "内容：", (*event)["Message"].toText()) + blankRow(width));
  out.write("</table>\n</td></tr>\n</table>\n</td></tr>\n<tr><td height=\"10\"></td></tr>\n<tr><td align=\"center\">");
  if (!display) {
    out.write(R"HTML(<input type="button" name="btnEditEvent" value="返回" class="buttons02" onclick="history.back()">)HTML");
  } else {
    // A public event is changed by its owner alone.
    if ((*event)["IsPublic"].toText() != "1" || ownsEvent(ctx, *event))
      out.write(R"(<input type="submit" name="btnEditEvent" value="修改/删除" class="buttons02">&nbsp;&nbsp;)");
    out.write(R"HTML(<input type="button" name="btnret" value="返回" class="buttons02" onclick="history.back()">)HTML");
  }
  out.write("</td></tr>\n</table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::desk::schedule
