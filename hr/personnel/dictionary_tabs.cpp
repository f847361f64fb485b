// The tab frame of the personnel folder.
#include "hr/personnel/dictionary_tabs.h"

#include "runtime/output/tab_frame.h"
#include "runtime/text/html.h"

namespace lumora::hr::personnel {
namespace {

// Writes a complete page in which a strip of tab cells switches between table bodies, each holding
// one inline frame. writeTabFrame sends the head, the shared style and script, the strip and then
// the bodies. The tabs' order in the span is the only link between a strip cell and its body.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<title></title>
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../PQQUELLIN.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<style type="text/css">
html, body { height: 100%; }
</style>
)HTML";

}  // namespace

// An empty span still gives a valid frame, with neither tabs nor bodies.
void writeTabFrame(runtime::PageContext& ctx, std::span<const Tab> tabs) {
  auto& out = ctx.response;
  out.write(kHead);
  out.write(runtime::kTabFrameStyle);
  // A table body shown as "block" leaves the table's layout; "" keeps it.
  out.write(runtime::tabScript({.shown = ""}));
  out.write("</head>\n<body bgcolor=\"#336699\" leftmargin=\"2\" topmargin=\"2\" rightmargin=\"2\" "
            "bottommargin=\"2\" marginwidth=\"2\" marginheight=\"2\">\n");
  std::string strip =
      "<table id=\"secTable\" width=\"100%\" height=\"23\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
      "align=\"center\">\n<tr height=\"20\">\n";
  // The number handed to secBoard is the tab's position, counted from 0, so both loops must run
  // over the same span in the same order.
  for (std::size_t i = 0; i < tabs.size(); ++i)
    strip += "<td class=\"" + std::string(i == 0 ? "sec2" : "sec1") + "\" width=\"10%\" align=\"center\" "
             "onclick=\"secBoard(" + std::to_string(i) + ")\">" + html::text(tabs[i].label) + "</td>\n";
  strip += "</tr>\n</table>\n";
  out.write(strip);
  std::string main = "<table id=\"mainTable\" class=\"main_tab\" width=\"100%\" height=\"94%\" cellspacing=\"0\" "
                     "cellpadding=\"2\" border=\"0\" align=\"center\">\n";
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    // The address goes into src as it stands, unlike the label, which is escaped above. A caller
    // that builds an address from request values must escape it first.
    const std::string frame = "<iframe frameborder=\"0\" border=\"0\" framespacing=\"0\" style=\"background-color: #ffffff\" width=\"100%\" "
                              "height=\"100%\" marginheight=\"2\" marginwidth=\"0\" scrolling=\"auto\" src=\"" +
                              tabs[i].address + "\"></iframe>";
    // Body 0 starts visible to match the "sec2" class of strip cell 0; the two choices must change
    // together.
    main += "<tbody style=\"display:" + std::string(i == 0 ? "" : "none") + "\">\n<tr>\n";
    main += i == 0 ? "<td valign=\"bottom\" align=\"center\"><div valign=\"bottom\" style=\"height: 100%\">" + frame + "</div></td>\n"
                   : "<td valign=\"top\" align=\"center\">" + frame + "</td>\n";
    main += "</tr>\n</tbody>\n";
  }
  main += "</table>\n</body>\n</html>\n";
  out.write(main);
}

}  // namespace lumora::hr::personnel
