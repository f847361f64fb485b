// The two Windows Media player pages: a framed player area with the
// control's OBJECT markup, whose fallback is an HTML5 video element playing
// the session's address. VideoPlay64.asp differs in its control, its
// parameters and its empty control bar.
#include "media/player/pages.h"

#include <string>
#include <utility>
#include <vector>

#include "media/player/player_address.h"
#include "runtime/frame/startup.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"

namespace lumora::media::player {
namespace {

// Writes the player page for either of two controls from the same code; the two I_init methods
// only choose which. writePlayer runs the start-up, fetches the address once and joins the frame
// around the markup from playerObject, which walks one parameter table for the chosen control. The
// id VideoDisplay holds the parts together: the full-screen script uses it, and so does the picker
// window, which finds this page through its creator property and sets the address on that object.
// Renaming it breaks both.
enum class Control { Seven, SixFour };

// Ends inside an open script block, so that writePlayer can append another function before closing
// it. openWin sets creator on the new window because the picker reads top.creator when the user
// makes a choice. The fixed window name makes a second call reuse the picker that is already open.
constexpr std::string_view kHead = R"~(<html>
<head>
<title>媒体播放</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="JavaScript" src="PlayerDetection.js"></script>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="JavaScript" src="type.js"></script>
<script id=clientEventHandlersJS language=javascript>
<!--
var newWin;
function openWin(url) {
	newWin = window.open(url, "newWin", "directories=no,location=no,resizable=no,left=240,top=160,menubar=no,width=300,height=290");
	newWin.creator = self;
	newWin.focus();
}
)~";

// Added for Control::Seven only, the one whose control bar has the button that calls it.
constexpr std::string_view kFullScreen = R"~(function DisFullScreen() {
	if (VideoDisplay.playState == 3) VideoDisplay.fullScreen = 'true';
}
)~";

// The parameters of both controls in their order; "-" where one has none.
struct Param {
  // In the two value columns "@" stands for the entry's address; text other than the two marks is
  // written as it is. The marks are compared with the whole value, so "-1" is an ordinary value
  // and not a missing one.
  std::string_view name, seven, sixFour;
};
// The address goes out as url for one control and as filename for the other, matching the
// properties the two pickers set. Apart from "@", values reach the markup unescaped, so a new one
// must not contain a double quote.
constexpr Param kParams[] = {
    {"url", "@", "-"}, {"AudioStream", "-1", "-1"}, {"AutoSize", "-1", "0"}, {"AutoStart", "1", "1"},
    {"AnimationAtStart", "1", "1"}, {"AllowScan", "-1", "-1"}, {"AllowChangeDisplaySize", "1", "1"},
    {"AutoRewind", "1", "1"}, {"Balance", "0", "0"}, {"BufferingTime", "5", "5"}, {"CaptioningID", "", ""},
    {"ClickToPlay", "-1", "-1"}, {"CursorType", "0", "0"}, {"CurrentPosition", "-1", "-1"},
    {"CurrentMarker", "1", "1"}, {"DefaultFrame", "", ""}, {"DisplayBackColor", "0", "0"},
    {"DisplayForeColor", "0", "0"}, {"DisplaySize", "0", "0"}, {"Enabled", "-1", "-1"},
    {"EnableContextMenu", "0", "0"}, {"EnablePositionControls", "-1", "-1"},
    {"EnableFullScreenControls", "1", "1"}, {"EnableTracker", "-1", "-1"}, {"filename", "-", "@"},
    {"InvokeURLs", "-1", "-1"}, {"Language", "-1", "-1"}, {"Mute", "0", "0"}, {"PreviewMode", "1", "1"},
    {"Rate", "1", "1"}, {"SAMILang", "", ""}, {"SAMIStyle", "", ""}, {"SAMIFileName", "", ""},
    {"SelectionStart", "1", "1"}, {"SelectionEnd", "1", "1"}, {"SendOpenStateChangeEvents", "-1", "-1"},
    {"SendWarningEvents", "-1", "-1"}, {"SendErrorEvents", "-1", "-1"}, {"SendKeyboardEvents", "1", "1"},
    {"SendMouseClickEvents", "1", "1"}, {"SendMouseMoveEvents", "1", "1"},
    {"SendPlayStateChangeEvents", "-1", "-1"}, {"ShowCaptioning", "0", "-"}, {"ShowControls", "1", "1"},
    {"ShowAudioControls", "1", "1"}, {"ShowPositionControls", "0", "1"}, {"ShowStatusBar", "1", "0"},
    {"ShowTracker", "1", "1"}, {"TransparentAtStart", "true", "true"}, {"VideoBorderWidth", "3", "-"},
    {"VideoBorderColor", "Green", "-"}, {"VideoBorder3D", "0", "-"}, {"WindowlessVideo", "1", "1"},
};

// Returns one OBJECT element with its parameters and, inside it, a video element. A browser that
// can run the control ignores that inner element; one that cannot shows it instead, so both must
// carry the same address.
std::string playerObject(Control control, const std::string& address, const std::string& codebaseHost) {
  std::string o;
  if (control == Control::Seven)
    o = "<OBJECT id=\"VideoDisplay\" name=\"VideoDisplay\" classid=\"CLSID:6BF52A52-394A-11D3-B153-00C04F79FAA6\" "
        "standby=\"正在装载Quellin 媒体播放组件，请稍后...\" type=\"application/x-oleobject\" "
        "style=\"LEFT: 0px; TOP: 0px;width:350;height:300;\" VIEWASTEXT>\n";
  else
    o = "<OBJECT id=\"VideoDisplay\" name=\"VideoDisplay\" "
        "style=\"LEFT: 0px; TOP: 0px;width:350;height:300;visibility:true;Z-INDEX: 3;\" type=\"application/x-oleobject\" "
        "classid=\"clsid:22D6F312-B0F6-11D0-94AB-0080C74C7E95\" codebase=\"" +
        html::attr(codebaseHost.empty() ? std::string() : "http://" + codebaseHost + "/") +
        "activex/nsasfinf.cab#Version=6,4,09,1119\" VIEWASTEXT>\n";
  for (const Param& p : kParams) {
    // For ShowStatusBar this gives "1" for Seven and "0" for SixFour. For url it gives the address
    // mark for Seven and "-" for SixFour, which the next line skips.
    const std::string_view value = control == Control::Seven ? p.seven : p.sixFour;
    if (value == "-") continue;
    // Only the address is escaped, since it comes from stored data while the other values are
    // constants of the table.
    o += "<PARAM NAME=\"" + std::string(p.name) + "\" VALUE=\"" +
         (value == "@" ? html::attr(address) : std::string(value)) + "\">\n";
  }
  // Without an address the src attribute is left out altogether, because an empty src makes a
  // browser report a load error.
  o += "<video controls width=\"350\" height=\"300\"" +
       (address.empty() ? std::string() : " src=\"" + html::attr(address) + "\"") + "></video>\n</OBJECT>\n";
  return o;
}

// Nothing is written until the page is complete, so an error in the start-up or in fetching the
// address leaves no partial frame.
void writePlayer(runtime::PageContext& ctx, Control control) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  const bool seven = control == Control::Seven;
  const std::string address = playableAddress(ctx);
  std::string o(kHead);
  // Has to come right after kHead, while the script block is still open; the next line closes it
  // for both controls.
  if (seven) o += kFullScreen;
  o += "//--></script>\n</head>\n";
  o += seven ? "<body topmargin=1>\n" : "<body topmargin=0 leftmargin=0 rightmargin=0 bottommargin=0>\n";
  // The width of 380 is the sum of the frame's columns, 15 + 350 + 15. The 350 is repeated in the
  // table cells, the control and the video element, so a change of size has to reach them all.
  o += "<center>\n<div style=\"Z-INDEX: 1; LEFT: 0px; VISIBILITY: visible; WIDTH: 380px; POSITION: absolute; TOP: "
       "0px; HEIGHT: 330px;\">\n";
  o += std::string("<table border=0 cellpadding=0 cellspacing=0") + (seven ? "" : " id=\"Table9\"") + ">\n";
  o += "<tr height=20><td width=15 background=\"images/TopLeft.gif\"></td><td width=350 background=\"images/top.gif\" "
       "align=center valign=bottom><font color=" + std::string(seven ? "#666666" : "Gray") + ">" +
       html::text(companyName(ctx)) + "&nbsp;2003</font></td><td width=15 background=\"images/TopRight.gif\"></td></tr>\n";
  o += "<tr height=300><td width=15 background=\"images/left.gif\"></td><td width=350 height=300 "
       "background=\"images/VideoBg.gif\">\n" +
       playerObject(control, address, ctx.env.settings.mediaPlayerCodebaseHost) +
       "</td><td width=15 background=\"images/right.gif\"></td></tr>\n";
  o += "<tr height=20><td width=15 background=\"images/BottomLeft.gif\"></td><td width=350 background=\"images/Bottom.gif\" "
       "align=center valign=middle>\n";
  // Goes with the earlier test that adds DisFullScreen: the button without the function would fail
  // on click. The other control gets an empty table in the same cell, which keeps the lower edge
  // of the frame.
  if (seven)
    o += "<table border=0 cellpadding=0 cellspacing=0><tr><td width=70>&nbsp;</td><td width=35 height=12></td>"
         "<td width=20>&nbsp;</td><td width=35 height=12><a style=\"cursor: pointer\" onclick=\"DisFullScreen()\">"
         "<img src=\"images/key4.gif\" border=0 title=\"全屏显示\" onmouseover=\"this.src='images/key40.gif'\" "
         "onmouseout=\"this.src='images/key4.gif'\"></a></td><td>&nbsp;&nbsp;&nbsp;</td></tr></table>\n";
  else
    o += "<table border=0 cellpadding=0 cellspacing=0 id=\"Table10\"><tr><td align=center></td></tr></table>\n";
  o += "</td><td width=15 background=\"images/BottomRight.gif\"></td></tr>\n</table>\n</div>\n</center>\n</body>\n</html>\n";
  ctx.response.write(runtime::crlf(o));
}

}  // namespace

// The detection page sends the browser here when it reports player version 7 or later, and to
// VideoPlay64.asp for exactly 6.4.
void PQvideoplay::I_init(runtime::PageContext& ctx) { writePlayer(ctx, Control::Seven); }

void PQvideoplay64::I_init(runtime::PageContext& ctx) { writePlayer(ctx, Control::SixFour); }

}  // namespace lumora::media::player
