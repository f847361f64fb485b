// The discussion room's input bar in frame f2: writes the log document of
// frame f1, starts the poller in frame t and posts into frame b. Its w()
// appends one line to the log for the poller and the post page.
#include "chat/discussion/pages.h"

#include "runtime/text/html.h"

namespace lumora::chat::discussion {
namespace {

// Stops in mid-cell, where the user's name follows. checksays() moves the typed text into the
// hidden oldsays before the form is sent; that is the field the post page reads, and it also stops
// the same text twice running. write() never closes the log document, since writeln on a closed
// one would replace it; it starts the poller last, because the poller's calls to w() need the log.
// In w() the text sa comes already encoded and goes in raw. The link's name takes ScriptText, then
// HtmlText, as the browser undoes HTML first: O'Neil becomes O\'Neil inside the quoted argument.
constexpr std::string_view kHead = R"~(<html>
<head>
<title>发言区</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="style.css" type="text/css" title="style">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<script language="javascript">
function checksays() {
  var f = document.enter;
  if (f.saystemp.value == "") {
    alert("请输入发言。");
    return false;
  }
  if (f.saystemp.value == f.oldsays.value) {
    alert("内容不可重复。");
    f.saystemp.focus();
    f.saystemp.select();
    return false;
  }
  f.oldsays.value = f.saystemp.value;
  f.saystemp.value = "";
  f.saystemp.focus();
  return true;
}
function ClearScreen() {
  parent.f1.location.href = "about:blank";
  setTimeout(write, 500);
}
function write() {
  var d = parent.f1.document;
  d.open();
  d.writeln("<html><head><title>讨论区</title><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
  d.writeln("<style>body { font-family: \"宋体\"; font-size: 10.5pt; line-height: 150%; }");
  d.writeln("a { text-decoration: none; } a:hover { text-decoration: underline; } a:visited { color: blue; } .t { color: #808080; }</style>");
  d.writeln("<scr" + "ipt language=\"javascript\">");
  d.writeln("var autoScrollOn = 1;");
  d.writeln("function scrollWindow() { if (autoScrollOn == 1) { window.scroll(0, 65000); setTimeout(scrollWindow, 200); } }");
  d.writeln("function scrollOn() { autoScrollOn = 1; scrollWindow(); }");
  d.writeln("function scrollOff() { autoScrollOn = 0; }");
  d.writeln("function scrollOnFunction() { scrollOn(); }");
  d.writeln("function scrollOffFunction() { scrollOff(); }");
  d.writeln("function StartUp() { parent.onblur = scrollOnFunction; parent.onfocus = scrollOffFunction; scrollWindow(); }");
  d.writeln("function scrollit() { if (!parent.f2.document.enter.as.checked) { autoScrollOn = 0; } else { autoScrollOn = 1; StartUp(); } }");
  d.writeln("StartUp();");
  d.writeln("</scr" + "ipt></head><body bgcolor=\"#FFFFFF\" text=\"#000000\">");
  d.writeln("<b><font color=\"#336699\">【欢迎进入在线讨论室】</font></b><hr size=\"1\">");
  parent.t.location.href = "ChatShow.asp";
}
function sw(username) {
  document.enter.username.value = username;
  document.enter.saystemp.focus();
}
function HtmlText(s) {
  return String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}
function ScriptText(s) {
  return String(s).replace(/\\/g, "\\\\").replace(/'/g, "\\'").replace(/"/g, "\\x22").replace(/</g, "\\x3C")
      .replace(/\r/g, "\\r").replace(/\n/g, "\\n");
}
function w(un, sa, tn, dt) {
  parent.f1.document.writeln(HtmlText(tn) + "&nbsp;对&nbsp;<a href=\"javascript:parent.f2.sw('" +
      HtmlText(ScriptText(un)) + "')\" target=\"f2\">" + HtmlText(un) + "</a>&nbsp;说：" + sa +
      "<font class=\"t\"> (" + HtmlText(dt) + ")</font><br>");
}
</script>
</head>
<body leftmargin="10" topmargin="0" bgcolor="#6699cc">
<form name="enter" method="post" action="ChatOut.asp" target="b" onsubmit="return checksays()">
<input type="hidden" name="oldsays" value="">
<table width="100%" height="100%" border="0" cellspacing="0" cellpadding="0">
<tr align="left" valign="middle"><td nowrap><font color="blue">您是)~";

// Picks up the sentence after the user's name and closes the form. The limit of 200 on saystemp
// matches the cut in the post page. The checkbox has already changed when its onclick runs, so
// scrollit() in f1 reads the new state; the link beside it has to flip the box itself first, and
// returns false so that "#" is not followed. The closing script stands after the form because
// focus() needs the field to exist; its write() call fills the log and starts the first poll.
constexpr std::string_view kTail = R"~(，您对 <input type="text" name="username" value="所有人" maxlength="10" size="10" style="text-align:center;background-color:#FFFFFF;color:#000000;border:1px double" > 说:<input type="text" name="saystemp" maxlength="200" size="20" style="background-color:#FFFFFF;color:#000000;border:1px double"> <input type="submit" name="send" value="发言" class="buttons02"> <input type="button" value="清屏" class="buttons02" onclick="ClearScreen()"> <input type="checkbox" name="as" checked accesskey="a" onclick="parent.f1.scrollit();document.enter.saystemp.focus();"><a href="#" onclick="document.enter.as.checked = !document.enter.as.checked;parent.f1.scrollit();document.enter.saystemp.focus();return false;">自动滚屏</a></font></td></tr>
</table>
</form>
<script language="javascript">
write();
document.enter.saystemp.focus();
</script>
</body>
</html>
)~";

}  // namespace

// The three writes make one page and must keep this order: the head ends inside an open table cell
// and the tail closes it.
void PQchatinput::I_init(runtime::PageContext& ctx) {
  ctx.response.write(kHead);
  // The name lands in HTML text, so it is encoded here; a "<" in it would otherwise open a tag.
  ctx.response.write(html::text(ctx.session["UserName"]));
  ctx.response.write(kTail);
}

}  // namespace lumora::chat::discussion
