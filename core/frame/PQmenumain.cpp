// The menu host. It reads which menu the user last loaded and never writes
// the settings row: each menu page stores its own type when it loads.
#include "core/frame/pages.h"

#include "core/page_text.h"
#include "runtime/frame/personal_settings.h"
#include "runtime/frame/startup.h"

namespace lumora::core::frame {
namespace {

// Swallows F5 and Ctrl with any key, so the host cannot be reloaded from
// the keyboard; plays the click and loads the chosen menu afresh.
constexpr std::string_view kHostScript = R"~(<script language="javascript">
var pressedButton = %PRESSED%;
function setstyle(n) {
	if (n != pressedButton) document.getElementById("b" + pressedButton).className = "but-s";
	document.getElementById("b" + n).className = "butdown-s";
	pressedButton = n;
}
function loadlist(n) {
	var psd = document.getElementById("psd");
	psd.src = "sound/02.wav";
	var playing = psd.play();
	if (playing && playing.catch) playing.catch(function () {});
	var menu = n == 1 ? "treemenu.asp" : "Leftmenu.asp";
	document.getElementById("tempDiv").innerHTML = '<iframe name="list" id="list" src="loadmenu.asp?Menu=' + menu +
		'" width="100%" height="100%" marginwidth="0" marginheight="0" scrolling="no" frameborder="0" hspace="0" vspace="0"></iframe>';
}
document.onkeydown = function (e) {
	if (e.ctrlKey || e.keyCode == 116) {
		e.preventDefault();
		return false;
	}
};
</script>
)~";

// Fills the marker in kHostScript, so "2" gives var pressedButton = 2. The value must be 1 or 2,
// because setstyle joins it to "b" to find the button to release.
std::string scriptWith(const char* pressed) {
  std::string s = crlf(kHostScript);
  // The 9 is the length of %PRESSED%. The marker has to stay in the script: without it find
  // returns npos and replace throws std::out_of_range.
  return s.replace(s.find("%PRESSED%"), 9, pressed);
}

// Made once: the host loads with every sign-in view.
const std::string& hostScript(bool classic) {
  // A function-local static is built on the first call and lives until the program ends, so the
  // returned reference stays valid. Slot 0 holds the tree menu's script, slot 1 the classic one's.
  static const std::string scripts[2] = {scriptWith("1"), scriptWith("2")};
  return scripts[classic ? 1 : 0];
}

}  // namespace

// The stored menu type decides three things that must agree: the number in the script, the button
// drawn as pressed and the page in the iframe. If they differed, setstyle would release the wrong
// button on the first click.
void PQmenumain::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const bool classic = runtime::storedMenuType(ctx) == runtime::MenuKind::Classic;
  // Nothing below needs the database, so the connection is given up before the page is written. A
  // new query belongs above this line.
  ctx.conn.reset();

  // Both names must be ones that menuPage in PQloadmenu accepts, since it turns any other into
  // treemenu.asp. loadlist in the script repeats them.
  const std::string menu = classic ? "Leftmenu.asp" : "treemenu.asp";
  const std::string& script = hostScript(classic);

  auto& out = ctx.response;
  out.write("<html>\r\n<head>\r\n");
  out.write("<style>\r\n.main { border: none; height: 100%; border-spacing: 1px }\r\n</style>\r\n");
  out.write("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.write("<link rel=\"stylesheet\" href=\"main1.css\" type=\"text/css\">\r\n");
  out.write("<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\r\n");
  out.write("<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\r\n");
  out.write(script);
  out.write("</head>\r\n");
  out.write(R"~(<body style="overflow: hidden" ondragstart="return false" onselectstart="return false">)~" "\r\n");
  // loadlist sets this element's src before it swaps the menu, so without it the script would stop
  // there and the menu would not change.
  out.write("<audio id=\"psd\" name=\"psd\"></audio>\r\n");
  out.write(R"~(<table class="main" border="1" cellpadding="0" cellspacing="0" bordercolor="#336699" width="100%">)~" "\r\n");
  out.write("<tr>\r\n<td height=\"20\" colspan=\"2\">\r\n");
  out.write(R"~(<table border="1" cellpadding="0" cellspacing="0" bordercolor="#336699">)~" "\r\n<tr>\r\n");
  // The press restyles the button and the completed click loads the menu. With classic false this
  // button starts as butdown-s and b2 as but-s.
  out.write(std::string(R"~(<td id="b1" width="50" align="center" title="树形菜单" class=")~") +
            (classic ? "but-s" : "butdown-s") +
            R"~(" onmousedown="setstyle(1)" onclick="loadlist(1)"><font color="Gainsboro">树形</font></td>)~" "\r\n");
  out.write("<td width=\"10\">&nbsp;</td>\r\n");
  out.write(std::string(R"~(<td id="b2" width="50" align="center" title="经典菜单" class=")~") +
            (classic ? "butdown-s" : "but-s") +
            R"~(" onmousedown="setstyle(2)" onclick="loadlist(2)"><font color="Gainsboro">经典</font></td>)~" "\r\n");
  out.write("</tr>\r\n</table>\r\n</td>\r\n</tr>\r\n");
  out.write("<tr>\r\n<td height=\"100%\" colspan=\"2\" class=\"tddown\">\r\n");
  out.write(R"~(<div id="tempDiv" name="tempDiv" style="height: 100%">)~");
  // The first load uses the same iframe markup that loadlist later writes into tempDiv; a changed
  // attribute has to be changed in both.
  out.write(R"~(<iframe name="list" id="list" src="loadmenu.asp?Menu=)~" + menu +
            R"~(" width="100%" height="100%" marginwidth="0" marginheight="0" scrolling="no" frameborder="0" hspace="0" vspace="0"></iframe>)~");
  out.write("</div>\r\n</td>\r\n</tr>\r\n</table>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::core::frame
