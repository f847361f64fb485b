// The look of a page that shows several pages under a tab strip (the
// official-document administration frame, the approval frame, the schedule
// panel, ...): the tab classes, the tab switch and the old browser's reload
// hook, written into the page's head. Tab pages with a look of their own
// (the left pane, the settings window) write the same tab script.
#pragma once

#include <string>
#include <string_view>

#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

// The head's start that the tabbed frames share: empty title, style sheet,
// shared script and character set.
inline constexpr std::string_view kTabFrameHead = R"HTML(<html>
<head>
<title></title>
<link rel="stylesheet" href="style.css" type="text/css">
<script language="javascript" src="PQQUELLIN.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
)HTML";

// The three tab classes of the tabbed frames.
inline constexpr std::string_view kTabFrameStyle = R"HTML(<style type="text/css">
.sec1 {BORDER-RIGHT: #000000 1px solid; BORDER-TOP: #6699cc 1px solid; BORDER-LEFT: #6699cc 1px solid; BORDER-BOTTOM: #99CCFF 1px solid; CURSOR: pointer; COLOR: #99CCFF; BACKGROUND-COLOR: #336699; FONT-SIZE: 12px}
.sec2 {BORDER-RIGHT: #336699 1px solid; BORDER-TOP: #99CCFF 1px solid; BORDER-LEFT: #99CCFF 1px solid; CURSOR: pointer; COLOR: #ffffff; BACKGROUND-COLOR: #6699cc; FONT-WEIGHT: bold; FONT-SIZE: 12px}
.main_tab {BORDER-RIGHT: #6699cc 1px solid; BORDER-LEFT: #ffffff 1px solid; BORDER-BOTTOM: #6699cc 1px solid; COLOR: #000000; BACKGROUND-COLOR: #6699cc}
</style>
)HTML";

// What a page adds to the tab script.
struct TabScriptOptions {
  std::string_view shown = "block";  // the display that shows a tab's body
  std::string_view globals;          // the page's own variables, before the functions
  std::string_view onSwitch;         // the page's own statements ending secBoard(n)
};

// The script element of a tab strip: `secBoard(n)` marks cell n of
// `secTable` (when there is a strip) as `sec2` and the others `sec1`, hides
// every body of `mainTable` and shows body n; `MM_reloadPage`, called at
// once with true, reloads a Netscape 4 window when it is resized and does
// nothing elsewhere. Lines end in "\n".
std::string tabScript(const TabScriptOptions& options = {});

// The tab classes and the tab script, as the tabbed frames write them.
std::string tabFrameLook();

}  // namespace lumora::runtime::output
