// The search dialog of the usage views: one room or all, and a period; it
// hands the choice back as an object whose type is "dosearch", and one
// whose type is empty when it is closed without confirming.
#include "meetings/rooms/pages.h"

#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/helpers.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_scripts.h"
#include "runtime/text/html.h"

namespace lumora::meetings::rooms {
namespace {

// Only opens the script element. I_init puts the generated date check between this piece and the
// next one, which closes the element, so the three must be written together and in this order.
constexpr std::string_view kScripts = R"HTML(<script language="javascript">
)HTML";

// The result goes out twice, as window.returnValue and as the argument of pickerClose. The
// property names type, SDate, EDate and MeetingRoom are read by searchDoc in the usage pages, so a
// change of name has to be made on both sides.
constexpr std::string_view kScriptsAfter = R"HTML(function doSearch()
{
  var f = document.form1;
  var r = new Object();
  r.type = "dosearch";
  r.SDate = f.SDate.value;
  r.EDate = f.EDate.value;
  r.MeetingRoom = f.MeetingRoom.value;
  window.returnValue = r;
  pickerClose(r);
}
</script>
)HTML";

}  // namespace

void PQMeemeetingroomu::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  out.setExpires(0);
  const Date now = ctx.now();
  // Built from year, month and day alone, which drops the time of day before the two default dates
  // are worked out.
  const Date today{now.year, now.month, now.day};
  std::string options;
  // Reads all rooms, without paging, and builds the options before the first output. The key
  // becomes the option's value and the name its text.
  for (const auto& row : ctx.db().query("SELECT OAID, Name FROM OA_MeetingRoom_Infor ORDER BY OAID"))
    options += "<option value=\"" + html::attr(row["OAID"]) + "\">" + html::text(row["Name"]) + "</option>\n";
  // The load handler puts an object with an empty type into window.returnValue, so a window closed
  // without confirming leaves a value that searchDoc ignores. The first option has an empty value,
  // which the usage page takes as all rooms, because it adds its room condition only for a value
  // that is not blank.
  out.write("<html>\n<head>\n<title>查询条件</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<script language=\"javascript\">\nwindow.addEventListener(\"load\", function () {\n"
            "  var r = new Object();\n  r.type = \"\";\n  window.returnValue = r;\n});\n</script>\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n" +
            runtime::pickerScriptTag(1) + "\n</head>\n<body bgcolor=\"#97B0D0\" text=\"#000000\">\n"
            "<table bgcolor=\"#F5F8F7\" border=\"1\" bordercolorlight=\"#054B92\" bordercolordark=\"#ffffff\" width=\"100%\""
            " cellspacing=\"0\"><tr><td>\n<form name=\"form1\" method=\"post\">\n"
            "<table bgcolor=\"#F5F8F7\" border=\"1\" bordercolorlight=\"#054B92\" bordercolordark=\"#ffffff\" width=\"100%\""
            " cellspacing=\"0\">\n<tr><td align=\"right\" nowrap><font color=\"#ff6000\">会议室</font></td><td>"
            "<select name=\"MeetingRoom\" id=\"MeetingRoom\">\n<option value=\"\">----所有会议室----</option>\n" +
            options + "</select></td></tr>\n");
  // Proposes today and the same day a month later: on 10 March the boxes show 10 March and 10
  // April. This differs from the period the usage page takes when no dates are sent, which begins
  // a month before today.
  out.write("<tr><td align=\"right\" nowrap><font color=\"#ff6000\">使用时间介于</font></td><td><input type=\"text\""
            " name=\"SDate\" class=\"txtinput\" value=\"" +
            html::attr(runtime::formatdate(ctx, Value(today))) +
            "\">(YYYY-MM-DD)</td></tr>\n<tr><td align=\"right\" nowrap><font color=\"#ff6000\">与</font></td><td>"
            "<input type=\"text\" name=\"EDate\" class=\"txtinput\" value=\"" +
            html::attr(runtime::formatdate(ctx, Value(vb::dateAdd("m", 1, today)))) +
            "\">(YYYY-MM-DD)</td></tr>\n<tr><td colspan=\"2\" align=\"center\" height=\"30\"><input type=\"button\""
            " id=\"button\" name=\"button\" value=\"确定\" class=\"buttons02\" onclick=\"doSubmit()\"> <input"
            " type=\"button\" id=\"button9\" name=\"button9\" value=\"关闭\" class=\"buttons02\""
            " onclick=\"pickerClose()\"></td></tr>\n</table>\n</form>\n</td></tr></table>\n");
  // The date check is told the names of the two inputs, so these must match the name attributes
  // written above. The script follows the form in the page, and its functions find the inputs
  // through document.form1.
  out.write(std::string(kScripts) + runtime::dialogDateCheck("SDate", "EDate") + std::string(kScriptsAfter));
  out.write("</body>\n</html>\n");
}

}  // namespace lumora::meetings::rooms
