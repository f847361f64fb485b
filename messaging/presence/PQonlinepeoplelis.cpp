// The online-people panel: the staff as sliding bars of face pictures, by
// department or by the user's contact groups, online people in colour. Its
// hidden refresh page rewrites the bars' people columns in place.
#include "messaging/presence/pages.h"

#include "messaging/presence/bars.h"
#include "runtime/output/bar_layers.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::presence {
namespace {

// The layer library and the bar engine are the classic menu's own files.
constexpr std::string_view kHeadScripts = R"~(<script language="JavaScript" src="dynlayer.js"></script>
<script language="JavaScript" src="menubar.js"></script>
<script id="clientEventHandlersJS" language="javascript">
<!--
function window_onresize() {
	menureload();
}
//-->
</script>
<style>
A:link { COLOR: #0000b7; TEXT-DECORATION: none }
A:visited { COLOR: #0000b7; TEXT-DECORATION: none }
A:active { COLOR: #0000b7; TEXT-DECORATION: none }
A:hover { COLOR: #0000b7; TEXT-DECORATION: none }
TD { COLOR: white; FONT-SIZE: 9pt }
TH { COLOR: white; FONT-SIZE: 9pt }
FONT { FONT-SIZE: 9pt }
</style>
<style>
<!--
.face { border: 1px solid #f2f8ff; POSITION: relative; }
.face-1 { border-top: 1px solid #ffffff; border-right: 1px solid #666666; border-bottom: 1px solid #666666; border-left: 1px solid #ffffff; }
.face-2 { border-top: 1px groove #666666; border-right: 1px groove #ffffff; border-bottom: 1px groove #ffffff; border-left: 1px groove #666666; }
.face-a { filter: grayscale(100%); border: 1px solid #f2f8ff; }
.face-b { filter: grayscale(100%); border-top: 1px solid #ffffff; border-right: 1px solid #666666; border-bottom: 1px solid #666666; border-left: 1px solid #ffffff; }
.face-c { filter: grayscale(100%); border-top: 1px groove #666666; border-right: 1px groove #ffffff; border-bottom: 1px groove #ffffff; border-left: 1px groove #666666; }
-->
</style>
)~";

void writeArrow(runtime::PageContext& ctx, std::string_view layer, std::string_view picture,
                std::string_view call, const std::string& n) {
  const std::string rest = "javascript:this.src='images/" + std::string(picture) + ".gif';menuscrollstop()";
  ctx.response.write("\t<DIV id=" + std::string(layer) + n + "Div><IMG height=\"16\" width=\"16\" src=\"images/" +
                     std::string(picture) + ".gif\" title=\"更多\" onmousedown=\"javascript:this.src='images/" +
                     std::string(picture) + "2.gif';" + std::string(call) + "()\" onmouseout=\"" + rest +
                     "\" onmouseup=\"" + rest + "\"> </DIV>\r\n");
}

// The bars' layers, each bar's people column as the refresh page writes it.
void displaymenu(runtime::PageContext& ctx, const Panel& panel) {
  runtime::guard(ctx, "displaymenu", [&] {
    auto& out = ctx.response;
    for (std::size_t i = 0; i < panel.bars.size(); ++i) {
      const std::string n = std::to_string(i);
      out.write("<DIV id=menulayer" + n + "Div>\r\n");
      out.write("\t<DIV id=iconlayer" + n + "Div>" + peopleTable(panel.bars[i]) + "</DIV>\r\n");
      writeArrow(ctx, "uplayer", "scrollup", "menuscrollup", n);
      writeArrow(ctx, "downlayer", "scrolldown", "menuscrolldown", n);
      out.write("\t<DIV id=barlayer" + n + "Div>\r\n");
      out.write(
          "\t\t<TABLE bgColor=\"#cccccc\" border=\"0\" borderColorDark=\"#505050\" borderColorLight=\"white\""
          " cellPadding=\"0\" cellSpacing=\"0\" height=\"22\" width=\"100%\" style=\"CURSOR: pointer\""
          " class=\"butup\" onclick=\"javascript:menubarpush(" + n + ")\" onMouseDown=\"this.className='tddown1'\""
          " onMouseUp=\"this.className='butup'\" onMouseOver=\"this.className='but1'\""
          " onMouseOut=\"this.className='butup'\">\r\n");
      out.write(
          "\t\t\t<TR><TD align=\"left\" width=\"123\" noWrap class=\"but\" borderColorDark=\"#cccccc\""
          " borderColorLight=\"#cccccc\" bgcolor=\"#336699\" onMouseDown=\"this.className='but2'\""
          " onMouseUp=\"this.className='';psound.src='sound/01.wav'\" onMouseOver=\"this.className='tddown2'\""
          " onMouseOut=\"this.className='but'\"><FONT color=\"#ffffff\">&nbsp;&nbsp;" +
          html::text(panel.bars[i].title) + " </FONT></TD></TR>\r\n");
      out.write("\t\t</TABLE>\r\n\t</DIV>\r\n</DIV>\r\n");
      out.write(runtime::barSizeScript(i));
    }
  });
}

}  // namespace

void PQonlinepeoplelis::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  out.write(runtime::crlf(
      "<html><head>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
      "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\" title=\"style\">\n"
      "<script language=\"JavaScript\" src=\"type.js\"></script>\n"
      "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n"
      "<link rel=\"stylesheet\" href=\"main1.css\" type=\"text/css\">\n"));
  out.write(runtime::crlf(kOpenSmallWindows));
  out.write(runtime::crlf(kHeadScripts));
  out.write("</HEAD>\r\n");
  // The sound element the bar strips play through.
  out.write("<BODY LEFTMARGIN=0 TOPMARGIN=0 bgColor=336699>\r\n<audio id=psound autoplay></audio>\r\n"
            "<font face=\"verdana, arial, helvetica\" size=\"2\">\r\n");

  const std::string account = ctx.session["UserName"].toText();
  const Panel panel = buildPanel(ctx, account, groupingOf(ctx, account));
  out.write(runtime::barLayerStyles(panel.bars.size()));
  out.write("<BODY bgColor=#edf2fc onload=init(22," + std::to_string(panel.bars.size()) +
            ") onresize=\"return window_onresize()\">\r\n");
  out.write("<div name=MyMenu id=MyMenu >\r\n");
  displaymenu(ctx, panel);
  ctx.conn.reset();
  out.write("</DIV>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::messaging::presence
