// The tabbed frames of one record.
#include "runtime/output/record_tabs.h"

#include "runtime/output/tab_frame.h"
#include "runtime/text/html.h"

namespace lumora::runtime::output {

// Writes a page with a row of tab labels above one frame per tab. Labels and frames are written in
// the same order, so the index passed to secBoard stands for the same tab in both tables.
// Addresses are escaped, while labels go in as markup. Tabs marked AfterFirst keep their address
// aside until the first frame has loaded.
void writeRecordTabs(PageContext& ctx, const std::vector<RecordTab>& tabs, const RecordTabsPage& page) {
  auto& out = ctx.response;
  // The head stays open here, because the style and the tab script still have to go into it.
  if (page.assets.empty()) {
    out.write(kTabFrameHead);
  } else {
    const std::string a(page.assets);
    out.write("<html>\n<head>\n<title></title>\n<link rel=\"stylesheet\" href=\"" + a +
              "style.css\" type=\"text/css\">\n<script language=\"javascript\" src=\"" + a +
              "type.js\"></script>\n<script language=\"javascript\" src=\"" + a +
              "PQQUELLIN.js\"></script>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n");
  }
  out.write(kTabFrameStyle);
  out.write(tabScript({.shown = page.shown, .globals = {}, .onSwitch = {}}));
  out.write("</head>\n<body bgcolor=\"#336699\" topmargin=\"2\" leftmargin=\"2\" marginwidth=\"2\" marginheight=\"2\">\n");
  out.write("<table id=\"secTable\" width=\"100%\" height=\"23\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" align=\"center\">"
            "<tr height=\"20\" align=\"center\">");
  for (std::size_t i = 0; i < tabs.size(); ++i)
    out.write(std::string("<td class=\"") + (i == 0 ? "sec2" : "sec1") + "\" width=\"10%\" align=\"center\" onclick=\"secBoard(" +
              std::to_string(i) + ")\">" + tabs[i].label + "</td>");
  out.write("</tr></table>\n<table id=\"mainTable\" class=\"main_tab\" width=\"100%\" height=\"94%\" cellspacing=\"0\""
            " cellpadding=\"2\" border=\"0\" align=\"center\">\n");
  bool deferred = false;
  for (const RecordTab& tab : tabs) deferred = deferred || tab.load == TabLoad::AfterFirst;
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    // The first tab is never held back, whatever its mark, since its load event starts the others.
    // Of three tabs with the last two AfterFirst, frame 0 gets src and the handler, frames 1 and 2
    // only data-src.
    const bool later = tabs[i].load == TabLoad::AfterFirst && i > 0;
    // The first frame's load (its own frames included) starts the deferred ones.
    const std::string onload =
        i == 0 && deferred
            ? " onload=\"var f = document.querySelectorAll('iframe[data-src]'); for (var k = 0; k < f.length; k++)"
              " if (!f[k].src) f[k].src = f[k].getAttribute('data-src');\""
            : "";
    // The handler runs again whenever the first frame loads another page; its test for an empty
    // src keeps frames already started from being reloaded.
    const std::string frame = "<iframe width=\"100%\" height=\"100%\" frameborder=\"0\" border=\"0\" framespacing=\"0\""
                              " marginheight=\"2\" marginwidth=\"0\" scrolling=\"auto\" " +
                              std::string(later ? "data-src" : "src") + "=\"" + html::attr(tabs[i].address) + "\"" +
                              onload + "></iframe>";
    // The first panel uses the same `shown` value that the tab script receives. An empty value
    // writes no style at all, leaving the browser's default display.
    const std::string display = i == 0 ? std::string(page.shown) : "none";
    out.write("<tbody" + (display.empty() ? std::string() : " style=\"display:" + display + "\"") +
              "><tr><td align=\"center\"" +
              (i == 0 ? " valign=\"bottom\"><div valign=\"bottom\">" + frame + "</div>" : " valign=\"top\">" + frame) +
              "</td></tr></tbody>\n");
  }
  out.write("</table>\n</body>\n</html>\n");
}

}  // namespace lumora::runtime::output
