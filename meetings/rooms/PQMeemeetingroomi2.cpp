// One room, read-only, in a small window; any signed-in user may open it.
#include "meetings/rooms/pages.h"

#include "meetings/meeting_library.h"

#include "runtime/frame/helpers.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::meetings::rooms {
namespace {

// The value is added as it stands, so that the remark can bring its own markup; callers have to
// escape plain text before they pass it.
std::string item(std::string_view label, const std::string& value) {
  return "<tr><td><li><font color=\"#ff6000\">" + std::string(label) + "</font>" + value + "</li></td></tr>\n";
}

}  // namespace

// The three start-up calls come first because the query below needs the database they prepare. No
// right is asked for here, unlike on the form, save and delete pages.
void PQMeemeetingroomi2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // No key names no room; a key that is no whole number is the error report.
  const std::optional<long long> key = requestKey(ctx.request["OAID"]);
  // A missing key is looked up as 0, the key that the usage grid's own query leaves out. If no row
  // has it, the card appears with its labels and empty values.
  const db::Recordset rs =
      ctx.db().query("SELECT Name, Address, Contain, Assets, Remark FROM OA_MeetingRoom_Infor WHERE OAID = ?",
                     {key.value_or(0)});
  // Reads a column only when there is a row, and gives an empty text otherwise, so the markup
  // below needs no test of its own. It holds rs by reference and must not outlive this method.
  const auto value = [&](const char* column) { return rs.eof() ? Value("") : rs[column]; };
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<title>会议室信息</title>\n<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n</head>\n"
            "<body leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\n"
            "<table class=\"ISSUETBL\" width=\"100%\" height=\"100%\" align=\"center\" border=\"0\" cellspacing=\"0\">\n"
            "<tr><td height=\"20\" bgcolor=\"#336699\"><font color=\"#ffffff\">&nbsp;<img src=\"../images/arrow1.gif\">"
            "&nbsp;会议室名称： " +
            html::text(value("Name")) + "</font></td></tr>\n<tr><td bgcolor=\"#F5F5F5\" valign=\"top\">\n"
            "<table width=\"98%\" border=\"0\">\n");
  // Address, capacity and equipment are plain text, so each is escaped before item wraps it.
  out.write(item("地点：", html::text(value("Address"))));
  out.write(item("容纳人数：", html::text(value("Contain"))));
  out.write(item("配置设备：", html::text(value("Assets"))));
  // The remark is the one value that goes through displaytext instead of html::text. The line
  // break puts it below its label, as it may be long.
  out.write(item("备注说明：", "<br>" + runtime::displaytext(ctx, value("Remark")).toText()));
  out.write("</table>\n</td></tr>\n<tr><td height=\"40\" align=\"right\"><input type=\"button\" name=\"B2\" value=\"关 闭\""
            " class=\"buttons02\" onclick=\"window.close()\">&nbsp;</td></tr>\n</table>\n</body>\n</html>\n");
}

}  // namespace lumora::meetings::rooms
