// The classic left menu. Records the classic menu as the user's choice,
// builds the user's groups from the shared menu catalogue and writes one set
// of positioned layers per group, which the bar engine script slides.
#include "core/frame/pages.h"

#include "core/page_text.h"
#include "runtime/output/bar_layers.h"
#include "runtime/text/html.h"
#include "runtime/output/menu_catalogue.h"
#include "runtime/frame/personal_settings.h"
#include "runtime/frame/startup.h"

namespace lumora::core::frame {
namespace {

constexpr std::string_view kHead = R"~(<html><head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="style.css" type="text/css" title="style">
<script language="JavaScript" src="type.js"></script>
<link rel="stylesheet" href="table.css" type="text/css">
<script language="JavaScript" src="dynlayer.js"></script>
)~";

// The bar engine, then the resize handler the body calls.
constexpr std::string_view kEngine = R"~(<script language="JavaScript" src="menubar.js"></script>
<script id="clientEventHandlersJS" language="javascript">
<!--
function window_onresize() {
	menureload();
}
//--></script>
)~";

void writeLayerStyles(runtime::PageContext& ctx, std::size_t groups) {
  ctx.response.write(runtime::barLayerStyles(groups));
}

void writeEntry(runtime::PageContext& ctx, const runtime::menu::Item& item) {
  auto& out = ctx.response;
  const std::string link = "<A href=\"" + html::attr(std::string_view(item.url)) + "\" target=\"" +
                           html::attr(std::string_view(item.target)) + "\">";
  out.write("\t\t\t<TR>\r\n");
  out.write("\t\t\t\t<TD align=middle>\r\n");
  out.write(
      "\t\t\t\t\t<TABLE bgColor=#edf2fc border=1 borderColorDark=#edf2fc borderColorLight=#edf2fc "
      "cellPadding=0 cellSpacing=0 "
      "onmousedown=\"this.borderColorLight='#000000';this.borderColorDark='#cccccc'\" "
      "onmouseout=\"this.borderColorLight='#edf2fc';this.borderColorDark='#edf2fc'\" "
      "onmouseover=\"this.borderColorLight='#cccccc';this.borderColorDark='#000000'\" "
      "onmouseup=\"this.borderColorLight='#ffffff';this.borderColorDark='#ffffff'\">\r\n");
  out.write("\t\t\t\t\t\t<TBODY>\r\n");
  out.write("\t\t\t\t\t\t<TR>\r\n");
  out.write("\t\t\t\t\t\t\t<TD bgColor=#edf2fc borderColorDark=#edf2fc borderColorLight=#edf2fc>" + link +
            "<IMG align=middle alt=\"" + html::attr(std::string_view(item.text)) + "\" border=0 height=32 src=\"" +
            html::attr(std::string_view(item.image)) + "\" style=\"opacity: 1\" width=32></A></TD>\r\n");
  out.write("\t\t\t\t\t\t</TR>\r\n");
  out.write("\t\t\t\t\t\t</TBODY>\r\n");
  out.write("\t\t\t\t\t</TABLE>\r\n");
  out.write("\t\t\t\t</TD>\r\n");
  out.write("\t\t\t</TR>\r\n");
  out.write("\t\t\t<TR>\r\n");
  out.write("\t\t\t\t<TD align=middle>" + link + html::text(std::string_view(item.label)) + "</A></TD>\r\n");
  out.write("\t\t\t</TR>\r\n");
  out.write("\t\t\t<TR>\r\n");
  out.write("\t\t\t\t<TD height=4></TD>\r\n");
  out.write("\t\t\t</TR>\r\n");
}

void writeArrow(runtime::PageContext& ctx, std::string_view layer, std::string_view picture,
                std::string_view call, const std::string& k) {
  const std::string normal = "this.src='images/" + std::string(picture) + ".gif';menuscrollstop();";
  ctx.response.write("\t<DIV id=" + std::string(layer) + k + "Div><IMG height=16 onmousedown=\"this.src='images/" +
                     std::string(picture) + "2.gif';" + std::string(call) + "();\" onmouseout=\"" + normal +
                     "\" onmouseup=\"" + normal + "\" src=\"images/" + std::string(picture) +
                     ".gif\" title=\"更多\" width=16></DIV>\r\n");
}

void writeBar(runtime::PageContext& ctx, const std::string& label, const std::string& k) {
  auto& out = ctx.response;
  out.write("\t<DIV id=barlayer" + k + "Div>\r\n");
  out.write(
      "\t\t<TABLE bgColor=#cccccc border=0 borderColorDark=#505050 borderColorLight=white cellPadding=0 "
      "cellSpacing=0 height=22 onclick=\"menubarpush(" + k + ")\" "
      "onmousedown=\"this.borderColorDark='White';this.borderColorLight='#505050'\" "
      "onmouseout=\"this.borderColorDark='#505050';this.borderColorLight='White'\" "
      "onmouseup=\"this.borderColorDark='#505050';this.borderColorLight='White'\" "
      "style=\"CURSOR: pointer\" width=\"100%\">\r\n");
  out.write("\t\t\t<TBODY>\r\n");
  out.write("\t\t\t<TR>\r\n");
  out.write(
      "\t\t\t\t<TD align=middle background=images/tr_bg.gif borderColorDark=#cccccc "
      "borderColorLight=#cccccc noWrap width=125 bgcolor=\"#336699\"><FONT color=#ffffff>" +
      html::text(std::string_view(label)) + " </FONT></TD>\r\n");
  out.write("\t\t\t</TR>\r\n");
  out.write("\t\t\t</TBODY>\r\n");
  out.write("\t\t</TABLE>\r\n");
  out.write("\t</DIV>\r\n");
}

// Writes each group's layers from one running entry number, then the
// script that records the size of its icon area.
void displaymenu(runtime::PageContext& ctx, const runtime::menu::Model& menu) {
  runtime::guard(ctx, "displaymenu", [&] {
    auto& out = ctx.response;
    std::size_t n = 0;
    for (std::size_t g = 0; g < menu.groups.size(); ++g) {
      const std::string k = std::to_string(g);
      out.write("<DIV id=menulayer" + k + "Div>\r\n");
      out.write("\t<DIV id=iconlayer" + k + "Div>\r\n");
      out.write("\t\t<TABLE align=center border=0 cellPadding=1 cellSpacing=0 width=\"100%\">\r\n");
      out.write("\t\t\t<TBODY>\r\n");
      for (int e = 0; e < menu.groups[g].items; ++e) writeEntry(ctx, menu.items.at(n++));
      out.write("\t\t\t</TBODY>\r\n");
      out.write("\t\t</TABLE>\r\n");
      out.write("\t</DIV>\r\n");
      writeArrow(ctx, "uplayer", "scrollup", "menuscrollup", k);
      writeArrow(ctx, "downlayer", "scrolldown", "menuscrolldown", k);
      writeBar(ctx, menu.groups[g].label, k);
      out.write("</DIV>\r\n");
      out.write(runtime::barSizeScript(g));
    }
  });
}

}  // namespace

void PQleftmenu::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::storeMenuType(ctx.db(), ctx.session.get("UserName"), runtime::MenuKind::Classic);

  auto& out = ctx.response;
  out.write(crlf(kHead));
  out.write(crlf(kMenuWindowScript));
  out.write(crlf(kEngine));
  out.write(crlf(kMenuHeadStyle));
  out.write("</HEAD>\r\n");

  const runtime::menu::Model menu = runtime::menu::buildMenu(ctx);
  writeLayerStyles(ctx, menu.groups.size());
  out.write("<body bgcolor=\"#edf2fc\" onload=\"init(22, " + std::to_string(menu.groups.size()) +
            ")\" onresize=\"return window_onresize()\">\r\n");
  out.write("<div name=MyMenu id=MyMenu >\r\n");
  displaymenu(ctx, menu);
  ctx.conn.reset();
  out.write("</DIV>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::core::frame
