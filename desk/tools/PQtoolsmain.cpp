// The tools pane of the left pane's second tab: three buttons choose what
// the inner frame shows (the online colleagues by the user's grouping, the
// media menu, the web links), shortcut cells open other modules in the
// work area, and the bottom row opens the user groups, the settings and a
// message to many. Reads only the user's grouping and the module list.
#include "desk/tools/pages.h"

#include "runtime/frame/personal_settings.h"
#include "runtime/frame/startup.h"
#include "runtime/text/crlf.h"

namespace lumora::desk::tools {
namespace {

// Builds the whole pane in one string and writes it once at the end: this fixed head with its
// browser script, the button strip, the frames in tempDiv, the shortcut cells and the bottom row.
// The helper functions only return markup, and their onclick texts call the script functions
// defined here, so names and ids must agree on both sides. The user's grouping decides both what
// tempDiv holds at first and what the first button puts back. Whatever fills tempDiv contains a
// frame named list, which the click texts address by that name.
constexpr std::string_view kHead = R"~(<html>
<head>
<style>
.main { border: 0; height: 100%; border-spacing: 1px }
</style>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="main1.css" type="text/css">
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript">
var temp = 1;
function op() {
}
function OpenSmallWindows(strURL) {
	window.open(strURL, "_blank", "status=no,resizable=0,toolbar=no,menubar=no,scrollbars=no,width=404,height=330,left=200,top=150");
}
function OpenWebMeeting(strURL) {
	window.open(strURL, "_blank", "status=no,resizable=0,toolbar=no,menubar=no,scrollbars=no,width=255,height=470,left=200,top=150");
}
function OpenWindows(strURL) {
	window.open(strURL, "_blank", "status=no,resizable=0,toolbar=no,menubar=no,scrollbars=no,width=500,height=500,left=150,top=100");
}
function setstyle(d) {
	if (d != temp) document.getElementById("b" + temp).className = "but-s";
	document.getElementById("b" + d).className = "butdown-s";
	temp = d;
}
// F5 and every Ctrl key: the pane is not reloaded from the keyboard (the
// browser keeps Ctrl+W, T and N to itself).
function swallowKeys(e) {
	if (e.ctrlKey || e.keyCode == 116) {
		e.preventDefault();
		return false;
	}
	return true;
}
function openDetail(url) {
	parent.parent.frames['detail'].location.href = url;
}
</script>
</head>
<body style="overflow: hidden; margin: 0" ondragstart="return false" onselectstart="return false" onkeydown="return swallowKeys(event)">
<audio id="psd" name="psd" autoplay></audio>
<table class="main" width="100%" cellpadding="0" style="border: 1px solid #336699">
)~";

// Two frames: the visible list and a zero-sized one that loads the refresh page. Attributes use
// single quotes or none, because the same text also goes inside a double-quoted onclick, where a
// double quote would end the attribute.
constexpr std::string_view kListFrames =
    "<iframe name=list width='100%' height='100%' marginwidth=0 marginheight=0 frameborder=0 scrolling=no "
    "src='onlinepeoplelist.asp'></iframe><iframe width=0 height=0 marginwidth=0 marginheight=0 scrolling=no "
    "frameborder=0 src='onlinepeoplelistRefresh.asp'></iframe>";
// Keeps the frame name list, so the other buttons find it in tree mode too. Scrolling is auto
// here, while the list frames switch it off.
constexpr std::string_view kTreeFrame =
    "<iframe name=list width='100%' height='100%' marginwidth=0 marginheight=0 frameborder=0 scrolling=auto "
    "src='OnlinePeopleTree.asp'></iframe>";

// The page name goes in unescaped between single quotes, so it must hold no quote of either kind;
// the callers pass fixed names.
std::string panelFrame(std::string_view page) {
  return "<iframe name=list width='100%' height='100%' marginwidth=0 marginheight=0 frameborder=0 scrolling=no src='" +
         std::string(page) + "'></iframe>";
}

// A button of the top strip; its click replaces the frames in tempDiv.
std::string button(int n, std::string_view face, std::string_view title, std::string_view click) {
  // The id b1, b2 or b3 is what setstyle looks up. Button 1 starts in the pressed class because
  // the script's temp starts at 1; changing one without the other would leave two buttons looking
  // pressed.
  const std::string k = std::to_string(n);
  // The click text lands in a double-quoted attribute as it is, so callers write its inner double
  // quotes as &quot;.
  return "<td width=25 id=b" + k + " class=" + (n == 1 ? "butdown-s" : "but-s") + " style=\"background: url(" +
         std::string(face) + ") no-repeat center\" title=\"" + std::string(title) + "\" onmousedown=\"setstyle(" +
         k + ")\" onclick=\"" + std::string(click) + "\">&nbsp;</td>\n";
}

// Starts with a space so that it can follow a tag name or attribute directly.
std::string cellEvents() {
  return " onmousedown=\"this.className='tddown'\" onmouseup=\"this.className='but'\""
         " onmouseover=\"this.className='but'\" onmouseout=\"this.className=''\"";
}

// With both set the cell spans the two columns, otherwise it takes half the row. The mouse events
// sit on the inner cell, so the outer one keeps its butdown class.
std::string shortcut(std::string_view label, std::string_view icon, std::string_view click, bool both) {
  return std::string("<td class=butdown height=18") + (both ? " colspan=2" : " width=\"50%\"") +
         "><table width=\"100%\" cellpadding=0 cellspacing=0><tr><td" + cellEvents() + " onclick=\"" +
         std::string(click) + "\"><img src=\"" + std::string(icon) +
         "\" width=16 height=16 align=absmiddle> <font color=Aqua>" + std::string(label) +
         "</font></td></tr></table></td>\n";
}

std::string tool(std::string_view title, std::string_view picture, std::string_view size, std::string_view click,
                 std::string_view id = {}) {
  // The size text is inserted as ready-made attributes, and an empty id leaves the id attribute
  // out.
  return "<td width=\"25%\" align=center title=\"" + std::string(title) + "\"" + cellEvents() + " onclick=\"" +
         std::string(click) + "\"><img src=\"" + std::string(picture) + "\" " + std::string(size) +
         (id.empty() ? std::string() : " id=" + std::string(id)) + "></td>\n";
}

}  // namespace

void PQtoolsmain::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  const char grouping = runtime::toolsPaneGrouping(runtime::loadPersonalRow(ctx.db(), ctx.session.get("UserName")));
  // Grouping '1' or '2' shows the flat list with its refresh frame; any other value shows the
  // tree.
  const bool listMode = grouping == '1' || grouping == '2';
  // The star belongs to the search text: it ends the code, so a longer one such as CHKSSS150* does
  // not match.
  const bool forum = ctx.sys.SystemModels.toText().find("CHKSSS15*") != std::string::npos;

  // The audio element is set to autoplay, so giving it a source plays the sound; it has none at
  // load and stays silent until a click.
  const std::string sound = "document.getElementById('psd').src='sound/02.wav';";
  const std::string fill = "document.getElementById('tempDiv').innerHTML=";
  // The browser turns &quot; into a double quote before it runs the script, which then sees a
  // double-quoted string with single-quoted attributes inside. In list mode the present frame is
  // sent to the list page first, since the last step replaces that frame.
  const std::string b1 = listMode ? "list.location.href='onlinepeoplelist.asp';" + sound + fill + "&quot;" +
                                        std::string(kListFrames) + "&quot;"
                                  : sound + fill + "&quot;" + std::string(kTreeFrame) + "&quot;";
  // For WebLink.asp this sends the list frame there, plays the sound, then sets tempDiv to one new
  // iframe whose src is 'WebLink.asp'. That also removes the list's refresh frame until button 1
  // brings it back.
  const auto panel = [&](std::string_view page) {
    return "list.location.href='" + std::string(page) + "';" + sound + fill + "&quot;" + panelFrame(page) + "&quot;";
  };

  std::string o(kHead);
  o += "<tr><td colspan=2 height=20><table cellpadding=0 cellspacing=0 height=20><tr><td width=5></td>\n";
  o += button(1, "image/skin/01.gif", "在线同事", b1);
  o += "<td width=5></td>\n" + button(2, "image/skin/fun.gif", "娱乐频道", panel("VideoGroupList.asp"));
  o += "<td width=5></td>\n" + button(3, "image/skin/ToolLink.gif", "超级链接", panel("WebLink.asp"));
  o += "<td width=5></td></tr></table></td></tr>\n";
  // Starts with the same frames button 1 would load, to match its pressed look.
  o += "<tr><td colspan=2 height=\"100%\" class=tddown><div id=tempDiv name=tempDiv style=\"height: 100%\">" +
       std::string(listMode ? kListFrames : kTreeFrame) + "</div></td></tr>\n";
  o += "<tr>\n";
  // With the forum the row has two half cells; without it the news cell spans both, so the row is
  // filled either way.
  if (forum) o += shortcut("论坛", "image/skin/1.gif", "openDetail('forum/luntan.asp')", false);
  o += shortcut("资讯", "image/skin/3.gif", "openDetail('information/default.asp')", !forum);
  o += "</tr>\n<tr>\n" + shortcut("记事簿", "images/OA_My_JSB.gif", "openDetail('OA_notePad.asp')", false) +
       shortcut("万年历", "images/OA_My_WNL.gif", "openDetail('OA_Calendar.asp')", false);
  o += "</tr>\n<tr>\n" + shortcut("邮编", "images/OA_My_YZQH.gif", "openDetail('OA_Zip.asp')", false) +
       shortcut("名片夹", "images/OA_My_MPJ.gif", "openDetail('AddressListList.asp')", false);
  o += "</tr>\n<tr>\n" + shortcut("日程", "images/OA_My_RCSJ.gif", "openDetail('Calendar.asp')", false) +
       shortcut("视频", "images/OA_My_WLHY.gif", "OpenWebMeeting('netmeeting.asp')", false);
  o += "</tr>\n<tr>\n" + shortcut("在线会议室", "image/skin/03.gif", "openDetail('ChatMeeting/OA_RoomList.asp')", true);
  o += "</tr>\n<tr><td colspan=2 height=20><table width=\"100%\" cellpadding=0 cellspacing=0><tr>\n";
  o += tool("用户组管理", "image/skin/friend.gif", "width=16 height=16",
            "window.open('QQGroup.asp','_blank','status=no,resizable=0,toolbar=no,menubar=no,scrollbars=no,"
            "width=550,height=350,left=200,top=200')");
  o += tool("系统参数设置", "image/skin/change.gif", "width=16 height=15", "OpenWindows('SA_MySysConfig.asp')");
  // An empty quarter keeps the row at four cells of 25%.
  o += "<td width=\"25%\"></td>\n";
  o += tool("消息群发", "image/skin/4.gif", "width=16 height=16", "OpenSmallWindows('ShortMsgMUL.asp')", "pubmsg");
  o += "</tr></table></td></tr>\n</table>\n";
  o += "<iframe width=0 height=0 scrolling=no marginwidth=0 marginheight=0 frameborder=0 src=\"refresh.asp\"></iframe>\n";
  o += "</body>\n</html>\n";
  ctx.response.write(runtime::crlf(o));
}

// Writes nothing: the pane's zero-sized frame loads this page.
void PQrefresh::I_init(runtime::PageContext&) {}

}  // namespace lumora::desk::tools
