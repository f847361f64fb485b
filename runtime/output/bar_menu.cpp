// The sliding bar menu pages' shared markup.
#include "runtime/output/bar_menu.h"

#include "runtime/output/bar_layers.h"
#include "runtime/text/crlf.h"

namespace lumora::runtime::output {
namespace {

// The engine keeps its functions in menubar.js; the resize handler and the
// page's link and cell rules stay in the page.
constexpr std::string_view kEngine = R"~(<script language="JavaScript" src="menubar.js"></script>
<script id=clientEventHandlersJS language=javascript>
<!--
function window_onresize() {
	menureload();
}
//--></script>
<style type=text/css>A:link {
	COLOR: #0000b7; TEXT-DECORATION: none
}
A:visited {
	COLOR: #0000b7; TEXT-DECORATION: none
}
A:active {
	COLOR: #0000b7; TEXT-DECORATION: none
}
A:hover {
	COLOR: #0000b7; TEXT-DECORATION: none
}
TD {
	COLOR: white; FONT-SIZE: 9pt
}
TH {
	COLOR: white; FONT-SIZE: 9pt
}
FONT {
	FONT-SIZE: 9pt
}
.chinese_text13 {
	FILTER: blur(0px); FONT-FAMILY: Verdana,宋体; FONT-SIZE: 9pt
}
</style>
)~";

std::string sides(std::string_view top, std::string_view right, std::string_view bottom, std::string_view left) {
  std::string out;
  const std::pair<std::string_view, std::string_view> all[] = {
      {"top", top}, {"right", right}, {"bottom", bottom}, {"left", left}};
  for (const auto& [side, colour] : all) {
    const std::string s(side);
    out += "\tborder-" + s + "-style: solid;\n\tborder-" + s + "-color: " + std::string(colour) +
           ";\n\tborder-" + s + "-width: 1px;\n";
  }
  return out;
}

std::string buttonClass(std::string_view name, std::string_view borders, std::string_view background,
                        std::string_view height) {
  std::string out = "." + std::string(name) + " {\n\tmargin: 0px;\n\tpadding: 0px;\n" + std::string(borders) +
                    "\tbackground-color: " + std::string(background) + ";\n";
  if (!height.empty()) out += "\theight: " + std::string(height) + ";\n";
  return out + "\tcursor: pointer;\n}\n";
}

}  // namespace

std::string barMenuHead() { return crlf(kBarWindowScript) + crlf(kEngine); }

std::string barButtonClasses() {
  std::string out;
  out += buttonClass("tddown2", sides("black", "#c0c0c0", "#c0c0c0", "black"), "#6699cc", "");
  out += buttonClass("but2",
                     "\tborder-left:1px solid black; border-right:1px solid black;border-top:1px solid black; "
                     "border-bottom:1px solid black;\n",
                     "DimGray", "");
  out += buttonClass("but", sides("#6699cc", "black", "black", "#6699cc"), "#336699", "");
  out += buttonClass("butup", sides("#424142", "#6699cc", "#6699cc", "#424142"), "#336699", "21px");
  out += buttonClass("tddown1", sides("#424142", "#6699cc", "#6699cc", "#424142"), "gray", "21px");
  out += buttonClass("but1", sides("#6699cc", "#424142", "#424142", "#6699cc"), "#336699", "21px");
  return crlf(out);
}

std::string barMenuBody(std::size_t bars) {
  return "<BODY bgColor=#edf2fc onload=init(22," + std::to_string(bars) +
         ") onresize=\"return window_onresize()\">\r\n";
}

std::string barMenuLayer(std::size_t k, std::string_view icons, std::string_view bar) {
  const std::string n = std::to_string(k);
  const auto arrow = [&](std::string_view layer, std::string_view picture, std::string_view call) {
    const std::string p(picture);
    const std::string rest = "javascript:this.src='images/" + p + ".gif';menuscrollstop()";
    return "\t<DIV id=" + std::string(layer) + n + "Div><IMG height=16 onmousedown=\"javascript:this.src='images/" +
           p + "2.gif';" + std::string(call) + "()\" onmouseout=\"" + rest + "\" onmouseup=\"" + rest +
           "\" src=\"images/" + p + ".gif\" title=\"更多\" width=16></DIV>\r\n";
  };
  std::string out = "<DIV id=menulayer" + n + "Div>\r\n\t<DIV id=iconlayer" + n + "Div>\r\n";
  out += icons;
  out += "\t</DIV>\r\n";
  out += arrow("uplayer", "scrollup", "menuscrollup");
  out += arrow("downlayer", "scrolldown", "menuscrolldown");
  out += "\t<DIV id=barlayer" + n + "Div>\r\n";
  out += bar;
  out += "\t</DIV>\r\n</DIV>\r\n";
  return out + barSizeScript(k, ScriptClose::SameLine);
}

}  // namespace lumora::runtime::output
