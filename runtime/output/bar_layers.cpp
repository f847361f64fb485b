// The layer rules of the bar panels.
#include "runtime/output/bar_layers.h"

#include <string_view>

namespace lumora::runtime::output {
namespace {

struct LayerRule {
  std::string_view name, properties;
};
constexpr LayerRule kLayerRules[] = {
    {"menulayer",
     "BACKGROUND-COLOR: #edf2fc; CLIP: rect(0px 4000px 3000px 0px); HEIGHT: 3000px; LEFT: 0px; "
     "POSITION: absolute; TOP: 0px; layer-background-color: #ffffff"},
    {"iconlayer",
     "BACKGROUND-COLOR: #edf2fc; CLIP: rect(0px 4000px 3000px 0px); HEIGHT: 3000px; LEFT: 0px; "
     "POSITION: absolute; TOP: 22px; layer-background-color: #ffffff"},
    {"barlayer",
     "BACKGROUND-COLOR: #edf2fc; CLIP: rect(0px 4000px 22px 0px); HEIGHT: 22px; LEFT: 0px; "
     "POSITION: absolute; TOP: 0px; layer-background-color: #ffffff"},
    {"uplayer",
     "BACKGROUND-COLOR: #cccccc; CLIP: rect(0px 16px 16px 0px); HEIGHT: 16px; LEFT: -20px; "
     "POSITION: absolute; TOP: 26px; WIDTH: 16px; layer-background-color: #cccccc"},
    {"downlayer",
     "BACKGROUND-COLOR: #cccccc; CLIP: rect(0px 16px 16px 0px); HEIGHT: 16px; LEFT: -20px; "
     "POSITION: absolute; TOP: 42px; WIDTH: 16px; layer-background-color: #cccccc"},
};

}  // namespace

std::string barLayerStyles(std::size_t bars) { return barLayerStyles(bars, {}); }

std::string barLayerStyles(std::size_t bars, std::string_view moreRules) {
  std::string out = "<style type=text/css>\r\n";
  for (std::size_t i = 0; i < bars; ++i) {
    for (const LayerRule& r : kLayerRules) {
      out += "#" + std::string(r.name) + std::to_string(i) + "Div {\r\n";
      out += std::string(r.properties) + "\r\n";
      out += "}\r\n";
    }
  }
  out += moreRules;
  out += "</style>\r\n";
  return out;
}

std::string barSizeScript(std::size_t i, ScriptClose close) {
  const std::string n = std::to_string(i);
  const std::string body = "<!--\r\nmenuIconWidth[" + n + "] = iconlayer" + n + "Div.scrollWidth + 0;\r\n"
                           "menuIconHeight[" + n + "] = iconlayer" + n + "Div.scrollHeight + 0;\r\n";
  if (close == ScriptClose::SameLine)
    return "<script id=clientEventHandlersJS language=javascript>\r\n" + body + "//--></script>\r\n";
  return "<SCRIPT id=clientEventHandlersJS language=javascript>\r\n" + body + "//-->\r\n</SCRIPT>\r\n";
}

}  // namespace lumora::runtime::output
