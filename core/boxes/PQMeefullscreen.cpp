// The meeting editors' full-screen window. It keeps the editing frame at
// 640 by 400 in the middle of the window and mirrors the text to and from
// its opener: what is typed here reaches the opener at once (on input, on
// every tick and when the window closes), and what is typed in the opener
// meanwhile comes over instead of being overwritten.
#include "core/boxes/pages.h"

#include "core/page_text.h"
#include "runtime/output/editor/editor.h"

namespace lumora::core::boxes {
namespace {

constexpr std::string_view kScript = R"(<script language="javascript">
var parentHTML, newWidth, newHeight;
var lastOwn, lastTheirs, lastOwnPictures, lastTheirPictures;
function creatorWindow() {
	var c = window.creator || window.opener;
	return c && !c.closed ? c : null;
}
function ownBody() { return frames.message.document.body; }
function theirBody(c) { return c.frames.message.document.body; }
function _CloseOnEsc(e) {
	e = e || window.event;
	if (e && e.keyCode == 27) {
		update_parent();
		window.close();
		return;
	}
}
function update_parent() {
	var c = creatorWindow();
	if (!c) return;
	var html = ownBody().innerHTML;
	if (html != lastOwn) {
		theirBody(c).innerHTML = html;
		lastOwn = html;
		lastTheirs = theirBody(c).innerHTML;
	}
	var pictures = document.form1.ContentPicture.value;
	if (pictures != lastOwnPictures) {
		c.form1.ContentPicture.value = pictures;
		lastOwnPictures = pictures;
		lastTheirPictures = pictures;
	}
}
function follow_parent() {
	var c = creatorWindow();
	if (!c) return;
	var theirs = theirBody(c).innerHTML;
	if (theirs != lastTheirs && ownBody().innerHTML == lastOwn) {
		ownBody().innerHTML = theirs;
		lastTheirs = theirs;
		lastOwn = ownBody().innerHTML;
	}
	var pictures = c.form1.ContentPicture.value;
	if (pictures != lastTheirPictures && document.form1.ContentPicture.value == lastOwnPictures) {
		document.form1.ContentPicture.value = pictures;
		lastTheirPictures = pictures;
		lastOwnPictures = pictures;
	}
}
function mirror() {
	update_parent();
	follow_parent();
}
function init() {
	var c = creatorWindow();
	frames.message.document.designMode = "On";
	if (c) {
		parentHTML = theirBody(c).innerHTML;
		ownBody().innerHTML = parentHTML;
		lastTheirs = parentHTML;
		lastOwn = ownBody().innerHTML;
		document.form1.ContentPicture.value = c.form1.ContentPicture.value;
		lastTheirPictures = lastOwnPictures = document.form1.ContentPicture.value;
	}
	window.setInterval(mirror, 333);
	frames.message.document.addEventListener("input", update_parent);
	window.addEventListener("pagehide", update_parent);
	window.addEventListener("beforeunload", update_parent);
	document.body.onkeydown = _CloseOnEsc;
	var dx = window.screen.availWidth - 640, dy = window.screen.availHeight - 500;
	if (dx > 0 && dy > 0) window.moveBy(dx / 2, dy / 2);
}
function window_onresize() {
	newWidth = document.body.clientWidth;
	newHeight = document.body.clientHeight;
	if (newWidth < 0) newWidth = 0;
	if (newHeight < 0) newHeight = 0;
	frames.message.style = "width:" + newWidth + ";height:" + newHeight;
}
</script>
)";

}  // namespace

void PQMeefullscreen::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.write("<html>\r\n<head><title>全屏幕编辑</title>\r\n");
  out.write(
      "<style type=\"text/css\"> body { margin: 0px; border: 0px; background-color: buttonface; "
      "} </style>\r\n");
  out.write(crlf(kScript));
  out.write("</head>\r\n");
  out.write(
      "<body scroll=\"no\" style=\"overflow:hidden\" onload=\"init()\" "
      "onresize=\"return window_onresize()\">\r\n");
  out.write(
      "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\" "
      "height=\"100%\">\r\n<tr>\r\n<td align=\"center\" valign=\"middle\">\r\n");
  out.write("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n<tr>\r\n<td>\r\n");
  out.write("<form method=\"post\" id=\"form1\" name=\"form1\">\r\n");
  // The window says what it is for this request only: no session key is
  // left behind for the next editor of the session.
  runtime::PQeokeditI_init(ctx, runtime::EditorWindow::FullScreen, "PQMeeeokedit2I_init");
  out.write(
      "<iframe src=\"textbox.asp\" id=\"message\" name=\"message\" width=\"640\" "
      "height=\"400\"></iframe>\r\n");
  out.write(
      "<script language=\"javascript\">\r\nframes.message.document.designMode = "
      "\"On\";\r\n</script>\r\n");
  out.write("<input type=\"hidden\" name=\"ContentPicture\" value=\"\">\r\n</form>\r\n");
  out.write("<script src=\"edit.js\" type=\"text/javascript\"></script>\r\n");
  out.write("</td>\r\n</tr>\r\n</table>\r\n</td>\r\n</tr>\r\n</table>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::core::boxes
