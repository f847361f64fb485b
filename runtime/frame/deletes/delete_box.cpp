// The confirm box keeps the frame of the message box, with the buttons in a
// second row and "Quellin 系统提示" in the title bar.
#include "runtime/frame/deletes/delete_box.h"

#include <string>

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"

namespace lumora::runtime::frame {
namespace {

std::string confirmHead(std::string_view assets) {
  const std::string a(assets);
  return R"(<html>
<head>
<title>系统提示</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href=")" + a + R"(style.css" type="text/css">
<link rel="stylesheet" href=")" + a + R"(table.css" type="text/css">
<script language="javascript" src=")" + a + R"(type.js"></script>
</head>
<body topmargin="2" leftmargin="0" rightmargin="0" bottommargin="0" style="margin:2px 0 0 0">
)";
}

constexpr std::string_view kBoxTop = R"(<p></p><br><br>
<center>
<TABLE cellSpacing=0 cellPadding=0 width=230>
<TR>
<TD align=middle>
)";

constexpr std::string_view kBodyTop = R"(<div align="center">
<center>
<TABLE cellSpacing=1 cellPadding=4 width=306 bgColor=#336699 height="100">
<TBODY>
<TR vAlign=top bgColor=#F5F5F5>
<TD class=main1 width="292" height="53">
)";

constexpr std::string_view kButtonsTop = R"(</TD></TR>
<TR bgColor=#F5F5F5>
<TD class=main1 width="292" height="27">
<p align="center"><input type="submit" name="Submit2")";

constexpr std::string_view kBoxBottom = R"( value="删除" class="buttons02">&nbsp;&nbsp;<input type="button" name="Submit2" value="返回" class="buttons02" onclick="javascript:window.history.back();"></p>
</TD></TR>
</TBODY></TABLE>
</center>
</div>
)";

}  // namespace

void writeConfirmPage(PageContext& ctx, const ConfirmBox& box) {
  writeConfirmPage(ctx, box, {box.keyField});
}

void writeConfirmPage(PageContext& ctx, const ConfirmBox& box,
                      std::initializer_list<std::string_view> hiddenFields) {
  auto& out = ctx.response;
  out.write(confirmHead(box.assets));
  out.write(R"(<form id="info" name="info" method="POST" action=")" + std::string(box.action) +
            "\">\n");
  out.write(kBoxTop);
  writeConfirmTitleBar(ctx, box.title);
  out.write(kBodyTop);
  std::string question(box.question);
  if (!box.shownValue.empty()) question += html::text(ctx.request[box.shownValue]);
  question += box.afterValue;
  out.write("<p align=\"center\"><br>" + question + "</p>\n");
  if (!box.reminder.empty()) out.write(std::string(box.reminder) + "\n");
  for (std::string_view field : hiddenFields) {
    const std::string id =
        !box.hiddenId.id.empty() && field == box.hiddenId.field ? " id=\"" + std::string(box.hiddenId.id) + "\"" : "";
    out.write("<input type=\"hidden\" name=\"" + std::string(field) + "\"" + id + " value=\"" +
              html::attr(ctx.request[field]) + "\">\n");
  }
  out.write(kButtonsTop);
  if (!box.submitId.empty()) out.write(" id=\"" + std::string(box.submitId) + "\"");
  out.write(kBoxBottom);
  writeConfirmBoxEnd(ctx);
}

void writeWaitPage(PageContext& ctx, std::string_view target, std::string_view keyField,
                   WaitLine line, std::string_view assets) {
  writeWaitPage(ctx, target, {keyField}, line, assets);
}

void writeWaitPage(PageContext& ctx, std::string_view target,
                   std::initializer_list<std::string_view> fields, WaitLine line,
                   std::string_view assets) {
  auto& out = ctx.response;
  out.write("<html>\n<head>\n");
  std::string address = std::string(target);
  char separator = '?';
  for (std::string_view field : fields) {
    address += separator + std::string(field) + "=" + url::param(ctx.request[field]);
    separator = '&';
  }
  out.write("<meta http-equiv=\"refresh\" content=\"0;url=" + html::attr(address) + "\">\n");
  out.write(R"(<title>Loading ...</title>
</head>
<body style="font-family:宋体;font-size:9pt">
<div>
<div align="center">
<table border="0" cellpadding="1" cellspacing="1" width="75%" style="height:363px;width:546px">
<tr><td>
<p align="center"><font color="red">系统正在删除，请稍候... </font></p>
)");
  if (line == WaitLine::Picture)
    out.write(R"(<p align="center"><font color="blue"><img src=")" + std::string(assets) +
              R"(images/waitline.gif" width="250"></font></p>)" "\n");
  else
    out.write("<p align=\"center\"><font color=\"blue\">Going \n...</font></p>\n");
  out.write(R"(</td></tr>
</table>
</div>
<br>
</div>
</body>
</html>
)");
}

}  // namespace lumora::runtime::frame
