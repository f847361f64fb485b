// The photo window: the vehicle's photo at its own size, the window fitted
// around it once it has loaded. It needs no login itself; the photo page
// it shows does.
#include "runtime/text/html.h"
#include "vehicles/dispatch/pages.h"

namespace lumora::vehicles::dispatch {

void PQCarshowphotowin::I_init(runtime::PageContext& ctx) {
  const std::string src = "showPhoto.asp?OAID=" + url::param(ctx.request["OAID"]);
  ctx.response.write(
      "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>原始大小图片显示</title>\n"
      "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
      "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
      "<script language=\"javascript\" src=\"../type.js\"></script>\n</head>\n"
      "<body marginheight=\"0\" marginwidth=\"0\" topmargin=\"0\" leftmargin=\"0\" bgcolor=\"AliceBlue\">\n"
      "<table border=\"0\" width=\"100%\">\n<tr><td align=\"center\" valign=\"top\">\n"
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" style=\"font-family: 宋体; font-size: 9pt; color: #000099\""
      " bordercolor=\"#f2f8ff\" class=\"ISSUETBL\"><tr><td align=\"center\">"
      "<img border=\"1\" src=\"" + html::attr(src) +
      "\" onload=\"window.resizeTo(this.offsetWidth + 50, this.offsetHeight + 110)\"></td></tr></table>\n"
      "</td></tr>\n<tr><td width=\"100%\"><p align=\"right\"><input type=\"button\" name=\"btnret\" value=\"关闭窗口\""
      " class=\"buttons02\" onclick=\"window.close()\">&nbsp;&nbsp;&nbsp;&nbsp;</p></td></tr>\n</table>\n</body>\n</html>\n");
}

}  // namespace lumora::vehicles::dispatch
