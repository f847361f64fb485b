// The top bar: three buttons that open in the work area, and the company
// link. Values of the site customisation are used as stored.
#include "core/menu/pages.h"

#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::core::menu {
namespace {

// Writes the top bar as one complete HTML page. I_init runs the startup steps, then opens an outer
// one-row table: its left cell holds an inner table with the buttons, its right cell the company
// link. writeButton appends one cell straight to the response, so its calls must stand between the
// inner row's opening and closing tags, in the order the buttons appear.
void writeButton(runtime::PageContext& ctx, std::string_view address, std::string_view alt,
                 std::string_view image) {
  // The picture name gives both files: home becomes images/home.gif and, under the mouse,
  // images/homeover.gif.
  const std::string normal = "images/" + std::string(image) + ".gif";
  const std::string over = "images/" + std::string(image) + "over.gif";
  ctx.response.write("<td width=\"70\" valign=\"middle\"><a href=\"" + std::string(address) + "\"><img src=\"" +
                     normal + "\" alt=\"" + std::string(alt) + "\" border=\"0\" onmouseover=\"this.src='" + over +
                     "'\" onmouseout=\"this.src='" + normal + "'\"></a></td>\r\n");
}

}  // namespace

void PQtop::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  const runtime::SiteConfig& site = ctx.sys;

  auto& out = ctx.response;
  // The base target sends the button links to the frame named detail, so the bar itself stays in
  // place.
  out.write("<html>\r\n<head>\r\n<base target=\"detail\">\r\n<title></title>\r\n</head>\r\n");
  out.write(R"~(<body leftmargin="0" topmargin="0" rightmargin="0" bottommargin="0" marginwidth="0" marginheight="0" bgcolor="#336699">)~" "\r\n");
  out.write(R"~(<table border="0" cellspacing="0" cellpadding="0" height="46" width="100%">)~" "\r\n");
  out.write("<tr>\r\n<td>\r\n");
  // An empty background would load the page itself as the picture.
  const std::string background = site.TopBgImg.toText();
  out.write(R"~(<table border="0" cellspacing="0" cellpadding="0" height="46")~" +
            (background.empty() ? std::string() : " background=\"" + html::attr(std::string_view(background)) + "\"") +
            ">\r\n");
  out.write("<tr><td height=\"15\" colspan=\"5\" width=\"100%\"></td></tr>\r\n");
  out.write("<tr>\r\n<td width=\"478\"></td>\r\n");
  writeButton(ctx, "OA_MyToday.asp", "我的工作台", "home");
  writeButton(ctx, "ClerkAddress.asp", "内部员工通讯录", "address");
  writeButton(ctx, "logout.asp", "退出办公系统", "exit");
  out.write("</tr>\r\n</table>\r\n</td>\r\n");
  // This link names its own target, which overrides the base target. IncName is escaped on its
  // own, and the fixed word 主页 follows it in the alt text.
  out.write("<td height=\"46\" valign=\"middle\" align=\"right\"><a href=\"" + html::attr(site.IncURL) +
            "\" target=\"blank\"><img src=\"" + html::attr(site.IncICON) + "\" border=\"0\" alt=\"" +
            html::attr(site.IncName) + "主页\"></a>&nbsp;&nbsp;</td>\r\n");
  out.write("</tr>\r\n</table>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::core::menu
