// The look of a page that shows several pages under a tab strip (the
// official-document administration frame, the approval frame): the tab
// classes, the tab switch and the old browser's reload hook, written into
// the page's head.
#pragma once

#include <string_view>

namespace lumora::runtime {

// The head's start that the tabbed frames share: empty title, style sheet,
// shared script and character set.
inline constexpr std::string_view kTabFrameHead = R"HTML(<html>
<head>
<title></title>
<link rel="stylesheet" href="style.css" type="text/css">
<script language="javascript" src="PQQUELLIN.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
)HTML";

inline constexpr std::string_view kTabFrameLook = R"HTML(<style type="text/css">
.sec1 {BORDER-RIGHT: #000000 1px solid; BORDER-TOP: #6699cc 1px solid; BORDER-LEFT: #6699cc 1px solid; BORDER-BOTTOM: #99CCFF 1px solid; CURSOR: pointer; COLOR: #99CCFF; BACKGROUND-COLOR: #336699; FONT-SIZE: 12px}
.sec2 {BORDER-RIGHT: #336699 1px solid; BORDER-TOP: #99CCFF 1px solid; BORDER-LEFT: #99CCFF 1px solid; CURSOR: pointer; COLOR: #ffffff; BACKGROUND-COLOR: #6699cc; FONT-WEIGHT: bold; FONT-SIZE: 12px}
.main_tab {BORDER-RIGHT: #6699cc 1px solid; BORDER-LEFT: #ffffff 1px solid; BORDER-BOTTOM: #6699cc 1px solid; COLOR: #000000; BACKGROUND-COLOR: #6699cc}
</style>
<script language="javascript">
function secBoard(n)
{
  var strip = document.getElementById("secTable");
  if (strip) {
    var cells = strip.rows[0].cells;
    for (var i = 0; i < cells.length; i++) cells[i].className = "sec1";
    cells[n].className = "sec2";
  }
  var bodies = document.getElementById("mainTable").tBodies;
  for (var i = 0; i < bodies.length; i++) bodies[i].style.display = "none";
  bodies[n].style.display = "block";
}
function MM_reloadPage(init) {
  if (init == true) with (navigator) {
    if ((appName == "Netscape") && (parseInt(appVersion) == 4)) {
      document.MM_pgW = innerWidth; document.MM_pgH = innerHeight; onresize = MM_reloadPage;
    }
  } else if (innerWidth != document.MM_pgW || innerHeight != document.MM_pgH) location.reload();
}
MM_reloadPage(true);
</script>
)HTML";

}  // namespace lumora::runtime
