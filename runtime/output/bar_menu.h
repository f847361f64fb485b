// The sliding bar menu pages of the tools pane (the web-link panel and the
// media menu): their head blocks, the five layers of one bar and the body
// tag that starts the bar engine (menubar.js over dynlayer.js). The classic
// menu shares the window functions and the layer rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

// The window functions of the bar pages' first script block.
inline constexpr std::string_view kBarWindowScript = R"~(<script language="JavaScript1.2">
<!--
function MM_openBrWindow(theURL, winName, features) {
	window.open(theURL, winName, features);
}
function pop1(pageurl) {
	window.open(pageurl, "popWin", "scrollbars=yes,toolbar=no,location=no,directories=no,status=no,menubar=no,resizable=no,width=540,height=370");
	return false;
}
//--></script>
)~";

// After the layer library: the window functions, the bar engine, its
// resize handler and the page style block, up to that block's "</style>".
// CR LF lines.
std::string barMenuHead();

// The six classes the bar buttons switch among, for barLayerStyles.
std::string barButtonClasses();

// The body tag that starts the engine with bars of 22 pixels.
std::string barMenuBody(std::size_t bars);

// Bar k: its menu layer holding the icon layer (with `icons`), the two
// arrows and the bar layer (with `bar`), then the script that records the
// icon layer's size. CR LF lines.
std::string barMenuLayer(std::size_t k, std::string_view icons, std::string_view bar);

}  // namespace lumora::runtime::output
