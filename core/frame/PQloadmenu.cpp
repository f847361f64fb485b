// The waiting page of the menu frame. It carries no start-up: the menu page
// it passes on to tests the login. Only the two menu pages are passed on;
// any other value of Menu loads the default menu.
#include "core/frame/pages.h"

#include "runtime/text/html.h"

namespace lumora::core::frame {
namespace {

std::string menuPage(const Value& requested) {
  const std::string menu = requested.toText();
  if (iequals(menu, "Leftmenu.asp")) return menu;
  if (iequals(menu, "treemenu.asp")) return menu;
  return "treemenu.asp";
}

}  // namespace

void PQloadmenu::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.write("<html>\r\n");
  out.write("<meta http-equiv=\"refresh\" content=\"0;url=" + html::attr(std::string_view(menuPage(ctx.request["Menu"]))) +
            "\">\r\n");
  out.write("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.write("<title>Loading ...</title>\r\n");
  out.write("<style>FONT { font-size: 9pt }</style>\r\n");
  out.write(R"~(<body style="font-family: 宋体; font-size: 9pt">)~" "\r\n");
  out.write(R"~(<table id="tishi" name="tishi" height="100%" width="100%" bgcolor="#336699">)~" "\r\n");
  out.write(R"~(<tr valign="top" bgcolor="#F5F5F5">)~" "\r\n");
  out.write(R"~(<td class="main1" width="100%" height="100%" align="center" valign="middle">)~" "\r\n");
  out.write(R"~(<p align="center"><font color="blue">正在加载菜单<br><br>请稍后....</font></p>)~" "\r\n");
  out.write("</td>\r\n</tr>\r\n</table>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::core::frame
