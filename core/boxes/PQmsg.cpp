// The modal message dialog. Opened through the picker, it answers 1 for
// 确 定 and 是, 0 for 取 消, 否 and a dialog closed by its own box.
#include "core/boxes/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"

namespace lumora::core::boxes {
namespace {

std::string button(std::string_view name, std::string_view caption, int answer) {
  return "<input type=\"button\" name=\"" + std::string(name) + "\" value=\"" +
         std::string(caption) + "\" class=\"buttons02\" onclick=\"window.returnValue=" +
         std::to_string(answer) + ";pickerClose()\">";
}

}  // namespace

void PQmsg::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.setExpires(0);
  const Value title = ctx.request["title"];
  const Value msg = ctx.request["msg"];
  const Value type = ctx.request["type"];

  out.write("<html>\r\n<head>\r\n");
  out.write("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.write("<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\r\n");
  out.write("<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\r\n");
  out.write("<script language=\"javascript\" src=\"type.js\"></script>\r\n");
  out.write(runtime::pickerScriptTag());
  out.write("<title>" + html::text(title) + "</title>\r\n");
  out.write("</head>\r\n");
  out.write(
      "<body topmargin=\"0\" leftmargin=\"5\" bgcolor=\"Cornsilk\" "
      "onload=\"window.returnValue=0\">\r\n");
  out.write("<script language=\"javascript\">\r\nwindow.defaultStatus=\"系统信息\";\r\n</script>\r\n");
  out.write("<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\r\n");
  out.write("<tr>\r\n<td width=\"100%\">&nbsp;&nbsp;&nbsp;&nbsp;" + html::text(msg) + "<br>\r\n");
  out.write("<center><br>\r\n");
  // A type that is no number (the empty text too) ends the page here, with
  // the error report in place of the buttons; a missing type counts as 0.
  const double kind = type.toDouble();
  if (kind == 0) {
    out.write(button("cmdOk", "确 定", 1) + "\r\n");
  } else if (kind == 1) {
    out.write(button("cmdOk", "确 定", 1) + button("cmdCANCEL", "取 消", 0) + "\r\n");
  } else if (kind == 2) {
    out.write(button("cmdYes", " 是 ", 1) + "&nbsp;&nbsp;" + button("cmdNo", " 否 ", 0) + "\r\n");
  }
  out.write("</center>\r\n</td>\r\n</tr>\r\n</table>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::core::boxes
