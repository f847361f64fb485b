// The dialog that holds the remembered-day editor; it checks no session
// itself, the framed editor does.
#include "desk/calendar/pages.h"

#include "runtime/boxes.h"

namespace lumora::desk::calendar {

void PQoacalendartab::I_init(runtime::PageContext& ctx) {
  ctx.response.write(
      "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
      "<title>万年历--纪念日维护</title>\n"
      "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
      "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n" +
      runtime::pickerScriptTag() +
      "</head>\n<body bgcolor=\"#336699\" style=\"margin: 0\">\n"
      "<iframe src=\"OA_RemberDay.asp\" width=\"100%\" height=\"100%\" frameborder=\"0\" border=\"0\" "
      "framespacing=\"0\" marginheight=\"2\" marginwidth=\"0\" scrolling=\"auto\"></iframe>\n"
      "</body>\n</html>\n");
}

}  // namespace lumora::desk::calendar
