// The status bar at the foot of the main window: buttons, the user's name,
// the empty indicator cells that the monitor fills, and a clock. Its last
// act loads the monitor into the sibling frame.
#include "messaging/statusbar/pages.h"

#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::statusbar {
namespace {

constexpr std::string_view kHead = R"js(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>系统信息栏</title>
<link rel="stylesheet" type="text/css" href="style.css">
<script language="javascript" src="type.js"></script>
<link rel="stylesheet" type="text/css" href="table.css">
<script language="javascript">
function DisTime() {
  var now = new Date();
  function two(n) { return (n < 10 ? "0" : "") + n; }
  var days = ["<font color=#00ffff>星期日</font>", "星期一", "星期二", "星期三", "星期四", "星期五",
              "<font color=#00ff00>星期六</font>"];
  document.getElementById("Clock").innerHTML = now.getFullYear() + "年" + (now.getMonth() + 1) + "月" +
      now.getDate() + "日 " + days[now.getDay()] + " " + two(now.getHours()) + ":" + two(now.getMinutes()) +
      ":" + two(now.getSeconds());
  setTimeout("DisTime()", 1000);
}
</script>
</head>
)js";

// The frame toggles and the timeline that slides the banner layer: track 1
// slides it down (frames 1-10), track 2 up (11-20), frame 21 starts over.
constexpr std::string_view kScript = R"js(<script language="javascript">
function OpenSmallWindows(strURL) {
  window.open(strURL, "_blank", "status=no,resizable=0,toolbar=no,menubar=no,scrollbars=no,width=404,height=205,left=200,top=150");
}
var MenuIsShow = true;
var ToolIsShow = true;
function ShowHideMenu() {
  parent.document.getElementById("frmMenu").cols = MenuIsShow ? "0,*" : "135,*";
  MenuIsShow = !MenuIsShow;
}
function ShowHideTool() {
  parent.document.getElementById("frmTool").rows = ToolIsShow ? "0,*,25,0,0" : "46,*,25,0,0";
  ToolIsShow = !ToolIsShow;
}
var Timeline1 = null;
function MM_initTimelines() {
  Timeline1 = { fps: 15, lastFrame: 21, curFrame: 0, run: 0,
    tracks: [ { first: 1, tops: [3, 4, 5, 8, 11, 14, 17, 20, 23, 25] },
              { first: 11, tops: [25, 23, 20, 17, 14, 11, 8, 5, 4, 3] } ],
    stops: { 10: true, 20: true }, gotoOne: 21 };
}
function MM_timelineShow(frame, reverse) {
  var tl = Timeline1, layer = document.getElementById("Layer1");
  var order = reverse ? [1, 0] : [0, 1];
  for (var i = 0; i < order.length; i++) {
    var t = tl.tracks[order[i]], k = frame - t.first;
    if (k >= 0 && k < t.tops.length) { layer.style.left = "136px"; layer.style.top = t.tops[k] + "px"; }
  }
}
function MM_timelineStep(tmLnName, myID) {
  var tl = Timeline1;
  if (myID != tl.run) return;
  tl.curFrame++;
  if (tl.curFrame > tl.lastFrame) { tl.run = 0; return; }
  MM_timelineShow(tl.curFrame, false);
  if (tl.stops[tl.curFrame]) { tl.run = 0; return; }
  if (tl.curFrame == tl.gotoOne) { MM_timelineGoto(tmLnName, "1"); if (myID != tl.run) return; }
  setTimeout("MM_timelineStep('" + tmLnName + "'," + myID + ")", 1000 / tl.fps);
}
function MM_timelinePlay(tmLnName, myID) {
  if (!Timeline1) MM_initTimelines();
  Timeline1.run = myID ? myID : (new Date()).getTime();
  MM_timelineStep(tmLnName, Timeline1.run);
}
function MM_timelineGoto(tmLnName, fNew, numGotos) {
  if (!Timeline1) MM_initTimelines();
  var n = parseInt(fNew, 10);
  MM_timelineShow(n, n < Timeline1.curFrame);
  Timeline1.curFrame = n;
}
function MM_timelineStop(tmLnName) {
  if (Timeline1) Timeline1.run = 0;
}
</script>
)js";

void button(runtime::PageContext& ctx, std::string_view title, std::string_view image, std::string_view action) {
  const std::string normal = "images/" + std::string(image) + ".gif";
  const std::string hover = "images/" + std::string(image) + "w.gif";
  ctx.response.write("<td width=\"20\" valign=\"top\"><img src=\"" + normal + "\" border=\"0\" style=\"cursor:pointer\""
                     " title=\"" + std::string(title) + "\" onmouseover=\"this.src='" + hover +
                     "'\" onmouseout=\"this.src='" + normal + "'\" onmousedown=\"" + std::string(action) +
                     "\"></td>\r\n");
}

void indicator(runtime::PageContext& ctx, std::string_view label, std::string_view id) {
  ctx.response.write("<td align=\"right\" valign=\"top\" nowrap><font color=\"yellow\">" + std::string(label) +
                     "</font></td>\r\n<td id=\"" + std::string(id) +
                     "\" align=\"left\" valign=\"top\" width=\"25\"></td>\r\n");
}

}  // namespace

void PQbottom::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  auto& out = ctx.response;
  out.write(kHead);
  out.write(kScript);
  out.write("<body topmargin=\"2\" leftmargin=\"0\" marginwidth=\"0\" marginheight=\"0\" bgcolor=\"#336699\""
            " onload=\"DisTime();MM_timelinePlay('Timeline1');\">\r\n");
  out.write("<div id=\"Layer1\" style=\"position:absolute; z-index:2; left:135px; top:53px; height:23px;"
            " visibility:visible\" onclick=\"MM_timelineStop('Timeline1')\">\r\n"
            "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n"
            "<tr><td id=\"WebSource\" height=\"23\"></td></tr>\r\n</table>\r\n</div>\r\n");
  out.write("<div class=\"bar\">\r\n<table width=\"100%\" height=\"100%\" border=\"0\" cellspacing=\"0\""
            " cellpadding=\"1\">\r\n<tr>\r\n");
  button(ctx, "显示/隐藏菜单栏", "bottom_l", "ShowHideMenu()");
  button(ctx, "显示/隐藏工具栏", "bottom_t", "ShowHideTool()");
  button(ctx, "显示/隐藏网络资源", "bottom_r", "MM_timelinePlay('Timeline1')");
  button(ctx, "后退", "bottom_b", "javascript:history.back();");
  button(ctx, "前进", "bottom_f", "javascript:history.forward();");
  button(ctx, "刷新", "bottom_rf", "javascript:top.location.reload();");
  out.write("<td width=\"15\"></td>\r\n");
  // The display name is the user's own text: shown, never run as markup.
  out.write("<td nowrap align=\"left\" valign=\"top\"><font color=\"yellow\">用户：" +
            html::text(ctx.session.get("TureName").toText()) + "</font></td>\r\n");
  indicator(ctx, "短信息：", "shortMsg");
  if (ctx.sys.SystemModels.toText().find("CHKSSS01*") != std::string::npos) indicator(ctx, "邮件：", "email");
  indicator(ctx, "日程安排：", "calendar");
  out.write("<td align=\"right\" valign=\"top\" nowrap><font color=\"yellow\">系统信息：</font></td>\r\n");
  out.write("<td align=\"left\" valign=\"top\" nowrap width=\"180\"><font color=\"yellow\"><label id=\"Clock\""
            " style=\"width:100%\"></label></font><marquee id=\"information\" direction=\"left\" scrollamount=\"2\""
            " scrolldelay=\"1\" height=\"8\" style=\"color:#ffffff; width:100%; display:none\""
            " onmouseover=\"this.stop()\" onmouseout=\"this.start()\"></marquee></td>\r\n");
  out.write("</tr>\r\n</table>\r\n</div>\r\n</body>\r\n</html>\r\n");
  ctx.session.set("DisPlayTime", "");
  out.write("<script language=\"javascript\">\r\nparent.monitorbottom.location.href = \"sysmonitor.asp\";\r\n"
            "</script>\r\n");
}

}  // namespace lumora::messaging::statusbar
