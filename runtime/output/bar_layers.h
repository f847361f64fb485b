// The style rules of a bar panel (the classic menu's groups, the online
// people's bars): five positioned layers per bar, numbered from 0. The bar
// engine script (menubar.js) moves them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

// "<style type=text/css>", for each bar i the rules of menulayer{i}Div,
// iconlayer{i}Div, barlayer{i}Div, uplayer{i}Div and downlayer{i}Div (each
// "#id {", its declarations and "}" on lines of their own), "</style>".
// Every bar layer starts at the top, both arrows outside it on the left.
std::string barLayerStyles(std::size_t bars);
// The same with further rules (CR LF lines) before the closing tag.
std::string barLayerStyles(std::size_t bars, std::string_view moreRules);

// The script after bar i's layers that records its icon area's natural
// size in menuIconWidth[i] and menuIconHeight[i] while the page loads.
// The classic menu ends the script on a line of its own; the tools pane's
// bar pages write "</script>" right after "//-->".
enum class ScriptClose { OwnLine, SameLine };
std::string barSizeScript(std::size_t i, ScriptClose close = ScriptClose::OwnLine);

}  // namespace lumora::runtime::output
