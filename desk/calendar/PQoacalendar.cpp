// The perpetual calendar: one month of solar days with lunar dates, terms,
// festivals and the remembered days the user may see (own personal ones
// and every company one), all drawn in the browser from 1900 to 2100.
#include "desk/calendar/pages.h"

#include "desk/calendar/calendar_script.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"

namespace lumora::desk::calendar {
namespace {

// Gathers the remembered days into two strings, puts them into the calendar's client script and
// writes the page from fixed pieces with the year and month lists between them. The browser does
// the drawing: the body's onload calls initialize from calendarScript, which fills the cells that
// the last piece lays out. The pieces depend on their order, since kBodyTop leaves a form, a table
// cell and the year list open for I_init to fill and close, and the grid reads conWeekend, which
// the script in the head declares.
constexpr std::string_view kShowConfig = R"JS(<script language="javascript">
function ShowConfig(url)
{
  pickerOpen(url, {width: 550, height: 380, args: ""}, function (value) {});
}
</script>
)JS";

// The warning goes to a browser that cannot draw the grid and the lunar
// line, which need getElementById; asking for the application name would
// warn every current browser, as each calls itself "Netscape".
constexpr std::string_view kBodyTop = R"HTML(<body text="#000000" alink="#003399" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0" onload="initialize()">
<script language="javascript">
if (!document.getElementById)
  document.write("<h1>你的浏览器无法执行此程序。</h1>此程序需在 IE4 以后的版本才能执行!!");
</script>
<table width="100%" class="ISSUETBL" border="1" bordercolor="#a9a9a9" cellpadding="3" style="font-family: 宋体; font-size: 9pt; color: #000099">
<tr bgcolor="#336699" height="23"><td><img src="images/arrow1.gif"> <font color="#FFFFFF">万 年 历</font></td></tr>
<form name="CLD" id="CLD">
<tr><td><table width="100%" bgcolor="#FFFFFF"><tr>
<td style="font-size: 9pt">公元<select name="SY" id="SY" onchange="changeCld()" style="width: 60px">
)HTML";

// The grid has 42 cells, numbered row * 7 + column, so row 2, column 3 is SD17 and LD17. Six rows
// are needed because a 31-day month that begins on a Saturday reaches cell 37. drawCld finds the
// cells by these ids, so numbering and count must agree with it. The codes given to pushBtm are
// its case labels; the empty one falls to its default, the current month.
constexpr std::string_view kButtons = R"HTML(<td align="center" nowrap>
<input type="button" value="年 -" class="buttons02" style="font-size: 9pt" onclick="pushBtm('YU')">
<input type="button" value="月 -" class="buttons02" style="font-size: 9pt" onclick="pushBtm('MU')">
<input type="button" value="本月" class="buttons02" style="font-size: 9pt" onclick="pushBtm('')">
<input type="button" value="年 +" class="buttons02" onclick="pushBtm('YD')">
<input type="button" value="月 +" class="buttons02" style="font-size: 9pt" onclick="pushBtm('MD')">
<input type="button" value="纪念日" class="buttons02" style="font-size: 9pt" onclick="ShowConfig('OA_CalendarTab.asp')">
</td></tr></table></td></tr>
</table>
<div id="detail" style="position: absolute; z-index: 3; width: 220px; height: 120px; visibility: hidden; filter: shadow(color=#333333, direction=135)"></div>
<center>
<table bgcolor="#ebebeb" border="1" bordercolordark="#ffffff" bordercolorlight="#000000" cellspacing="0" width="100%" height="80%">
<tr><td align="left">
<table bgcolor="#ebebeb" border="1" bordercolordark="#ffffff" bordercolorlight="#000000" cellspacing="0" width="100%" height="100%">
<tr bgcolor="#bebebe" align="center" style="font-size: 9pt">
<td width="80"><font color="red">日</font></td><td width="80"><font color="#408080">一</font></td><td width="80"><font color="#408080">二</font></td><td width="80"><font color="#408080">三</font></td><td width="80"><font color="#408080">四</font></td><td width="80"><font color="#408080">五</font></td><td width="80"><font color="red">六</font></td>
</tr>
<script language="javascript">
var gNum, color1, color2;
switch (conWeekend) {
  case 1: color1 = 'black'; color2 = color1; break;
  case 2: color1 = 'green'; color2 = color1; break;
  case 3: color1 = 'red'; color2 = color1; break;
  default: color1 = 'green'; color2 = 'red';
}
for (var i = 0; i < 6; i++) {
  document.write('<tr align="center">');
  for (var j = 0; j < 7; j++) {
    gNum = i * 7 + j;
    document.write('<td id="GD' + gNum + '" onmouseover="mOvr(' + gNum + ')" onmouseout="mOut()"><font id="SD' + gNum + '" size="5" face="宋体"');
    if (j == 0) document.write(' color="red"');
    if (j == 6) document.write(' color="' + (i % 2 == 1 ? color2 : color1) + '"');
    document.write(' title=""> </font><br><font id="LD' + gNum + '" size="2" style="font-size: 9pt"> </font></td>');
  }
  document.write('</tr>');
}
</script>
</table>
</td></tr></table>
</center>
</form>
</body>
</html>
)HTML";

}  // namespace

// The query runs before anything is written, because its rows become part of the script in the
// page head.
void PQoacalendar::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  std::string solar, lunar;
  // Takes the user's own rows of type "0" and the type "1" rows of every user. Ordering by OAID
  // fixes the order in which names that share a day are joined in its label.
  for (const auto& row : ctx.db().query(
           "SELECT DayType, MonthDay, FeastName FROM OA_RemberDay"
           " WHERE (Username = ? AND RecordType = ?) OR RecordType = ? ORDER BY OAID",
           {ctx.session.get("UserName"), "0", "1"})) {
    // A DayType of "0" sends the entry to the lunar list and other values to the solar one. The
    // lists stay apart because the script matches the same "0815" against a lunar date in one and
    // a solar date in the other.
    const std::string entry = festivalEntry(row["MonthDay"].toText(), row["FeastName"].toText());
    (row["DayType"].toText() == "0" ? lunar : solar) += entry;
  }
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title>日历</title>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n");
  out.write(runtime::pickerScriptTag());
  out.write(kShowConfig);
  out.write("<script language=\"javascript\">\n");
  out.write(calendarScript(solar, lunar));
  out.write("</script>\n<style>.todyaColor {background-color: #3399ff}</style>\n</head>\n");
  out.write(kBodyTop);
  // The server's date preselects the lists; initialize then sets them again from the browser's
  // clock.
  const Date today = ctx.now();
  std::string options;
  // The script works with positions in this list, not with the option values: changeCld adds 1900
  // to the selected index, so 2024 must stand at index 124, and pushBtm stops at index 200. A
  // change of the first or last year has to be made there too.
  for (int y = 1900; y <= 2100; ++y) {
    const std::string v = std::to_string(y);
    options += "<option value=\"" + v + "\"" + (y == today.year ? " selected" : "") + ">" + v + "</option>\n";
  }
  options += "</select>年<select name=\"SM\" id=\"SM\" onchange=\"changeCld()\" style=\"width: 40px\">\n";
  for (int m = 1; m <= 12; ++m) {
    const std::string v = std::to_string(m);
    options += "<option value=\"" + v + "\"" + (m == today.month ? " selected" : "") + ">" + v + "</option>\n";
  }
  // The GZ element starts empty and receives the era, cyclical year and animal from drawCld.
  options += "</select>月<font id=\"GZ\" face=\"标楷体\" size=\"4\"></font></td>\n";
  out.write(options);
  out.write(kButtons);
}

}  // namespace lumora::desk::calendar
