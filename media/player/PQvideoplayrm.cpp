// The RealPlayer page: keeps the entry's address in the session and plays
// it in a window of its own. The picture object's fallback is an HTML5
// video element whose native controls stand for the control panel.
#include "media/player/pages.h"

#include "media/player/player_address.h"
#include "runtime/frame/startup.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"

namespace lumora::media::player {
namespace {

// Assembles one HTML page as a single string: the fixed head, a title row, a picture row, a
// control row and a row of size buttons. The address goes from the request's entry key into the
// session, is read back through the filter in playableAddress, and ends up in both player objects
// and the fallback video element. The two objects share the console name Clip1, which is how
// RealPlayer ties a control panel to a separate picture. The scripts in the head reach the picture
// object by its name, rmplay, so that name and the markup below must change together.
constexpr std::string_view kHead = R"~(<html>
<head>
<title>媒体播放</title>
<script language="JavaScript" src="PlayerDetection.js"></script>
<script language="JavaScript">
window.moveTo(230, 150);
function fullscreen() {
	if (document.rmplay.CanStop() == false) {
		alert("影片未开始播放，无法切换为全屏模式");
	} else {
		document.rmplay.SetFullScreen();
	}
}
</script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="JavaScript">
function MM_reloadPage(init) {
	// Only the Netscape 4 family reloaded on a resize; no current browser needs it.
}
MM_reloadPage(true);
</script>
<script language="JavaScript">
function init() {
	parent.resizeTo(347, 370);
}
function displaySize(n) {
	if (n == 1) parent.resizeTo(347, 370);
	if (n == 2) parent.resizeTo(667, 610);
}
</script>
<style>
.strip { color: black; font-family: 宋体; text-shadow: 1px 1px #ffffff; position: relative; height: 7px }
</style>
</head>
<body bgcolor="#ffffff" leftmargin=0 topmargin=0 rightmargin=0 bottommargin=0 style="overflow: hidden" onload="init()">
<table width="100%" height="100%" border=0 cellspacing=0 cellpadding=0 background="rmplayImg/top.gif">
)~";

// The percent sign in the width attribute is the place line() fills in. It has to stay the first
// one in the text, because line() replaces the first it finds.
constexpr std::string_view kLine =
    "<table border=0 cellspacing=0 cellpadding=0 width=\"%\"><tr><td height=1 bgcolor=\"#333333\">"
    "<img src=\"rmplayImg/new-b-dot.jpg\" width=4 height=1></td></tr></table>";

// Swaps the lone percent sign for the width plus a new sign, so "200" yields width="200%". It
// works on a copy, leaving the template intact for the next call. Without a percent sign in the
// template, find would return npos and replace would throw std::out_of_range.
std::string line(std::string_view width) {
  std::string l(kLine);
  l.replace(l.find('%'), 1, std::string(width) + "%");
  return l;
}

}  // namespace

void PQvideoplayrm::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  // Has to run before playableAddress, which reads the address back from the session; the other
  // way round the page would play the entry opened before. A bad key throws here, before any
  // markup is built.
  keepEntryAddress(ctx);
  // The last database read is done by now: playableAddress and companyName work from the session,
  // the request header and ctx.sys, so the connection is let go before the page is put together.
  ctx.conn.reset();
  // Escaped once for double-quoted attributes, since the same text goes into two PARAM values and
  // the video's src. It is empty when the stored address is refused.
  const std::string src = html::attr(playableAddress(ctx));
  std::string o(kHead);
  o += "<tr height=21><td colspan=3><div class=strip>&nbsp;&nbsp;&nbsp;<font size=2>" +
       html::text(companyName(ctx)) + "在线播放&nbsp;2003</font></div></td></tr>\n";
  // The video sits inside the OBJECT, so a browser shows it when it cannot load the object. With
  // an empty address its src attribute is left out altogether, because an empty src counts as a
  // load error, while the PARAM is still written with an empty value.
  o += "<tr><td width=\"1%\" valign=top background=\"rmplayImg/new-b-5.jpg\">&nbsp;</td>"
       "<td width=\"98%\" bgcolor=\"#000000\" align=center>"
       "<OBJECT ID=RAOCX CLASSID=\"clsid:CFCDAA03-8BE4-11CF-B84B-0020AFBBCCFA\" name=rmplay WIDTH=\"100%\" HEIGHT=\"100%\">\n"
       "<PARAM NAME=\"SRC\" VALUE=\"" + src + "\">\n<PARAM NAME=\"CONSOLE\" VALUE=\"Clip1\">\n"
       "<PARAM NAME=\"CONTROLS\" VALUE=\"imagewindow\">\n<PARAM NAME=\"AUTOSTART\" VALUE=\"true\">\n"
       "<video controls style=\"width: 100%; height: 100%\"" + (src.empty() ? "" : " src=\"" + src + "\"") +
       "></video>\n</OBJECT></td>"
       "<td width=\"1%\" valign=top background=\"rmplayImg/new-b-122.jpg\">&nbsp;</td></tr>\n";
  // Carries the same source and console as the picture object but asks for the controlpanel view.
  // It holds no fallback of its own, as the video element above brings its native controls.
  o += "<tr height=44><td width=\"1%\" valign=top background=\"rmplayImg/new-b-5.jpg\">&nbsp;</td>"
       "<td width=\"98%\" bgcolor=\"#cccccc\">"
       "<OBJECT ID=video2 CLASSID=\"clsid:CFCDAA03-8BE4-11CF-B84B-0020AFBBCCFA\" WIDTH=\"100%\" HEIGHT=30>\n"
       "<PARAM NAME=\"SRC\" VALUE=\"" + src + "\">\n<PARAM NAME=\"AUTOSTART\" VALUE=\"-1\">\n"
       "<PARAM NAME=\"SHUFFLE\" VALUE=\"0\">\n<PARAM NAME=\"PREFETCH\" VALUE=\"0\">\n"
       "<PARAM NAME=\"NOLABELS\" VALUE=\"0\">\n<PARAM NAME=\"CONTROLS\" VALUE=\"controlpanel\">\n"
       "<PARAM NAME=\"LOOP\" VALUE=\"0\">\n<PARAM NAME=\"CONSOLE\" VALUE=\"Clip1\">\n"
       "<PARAM NAME=\"NUMLOOP\" VALUE=\"0\">\n<PARAM NAME=\"CENTER\" VALUE=\"0\">\n"
       "<PARAM NAME=\"MAINTAINASPECT\" VALUE=\"0\">\n<PARAM NAME=\"BACKGROUNDCOLOR\" VALUE=\"#000000\">\n"
       "</OBJECT></td><td width=\"2%\" valign=top background=\"rmplayImg/new-b-122.jpg\">&nbsp;</td></tr>\n";
  // displaySize(1) returns the window to 347 by 370, the size init() sets on load; displaySize(2)
  // makes it 667 by 610. fullscreen() shows an alert instead while the player reports that it
  // cannot stop.
  o += "<tr height=20><td width=\"1%\" valign=bottom background=\"rmplayImg/new-b-5.jpg\">" + line("200") +
       "</td><td width=\"98%\" valign=bottom bgcolor=\"#cccccc\"><div align=center>"
       "<img src=\"rmplayImg/skin_button2.gif\" width=64 height=16 style=\"cursor: pointer\" onclick=\"displaySize(1)\">"
       "<img src=\"rmplayImg/skin_button3.gif\" width=64 height=16 style=\"cursor: pointer\" onclick=\"displaySize(2)\">"
       "<img src=\"rmplayImg/skin_button4.gif\" width=64 height=16 style=\"cursor: pointer\" onclick=\"fullscreen()\">"
       "</div>" + line("100") + "</td><td width=\"2%\" valign=bottom background=\"rmplayImg/new-b-122.jpg\">" +
       line("100") + "</td></tr>\n</table>\n</body>\n</html>\n";
  // The one write in this method, so an exception thrown further up leaves no half-written page
  // behind.
  ctx.response.write(runtime::crlf(o));
}

}  // namespace lumora::media::player
