// The client functions that the pages of the vehicle folder share: the
// picture window and the vehicle card window.
#pragma once

#include <string_view>

namespace lumora::vehicles {

// The head's start of the vehicle pages: empty title, style sheets and
// shared scripts of the site root.
inline constexpr std::string_view kCarHead = R"HTML(<html>
<head>
<title></title>
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../PQQUELLIN.js"></script>
)HTML";

// openWin(url): a new unnamed window of 370 by 330 pixels at 140, 140.
inline constexpr std::string_view kOpenWinScript = R"HTML(<script language="javascript">
function openWin(url) {
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=no,width=370,height=330");
}
</script>
)HTML";

// OpenDocDetail(url): the card window "newWin", 430 by 420 pixels at 140,
// 120, with this window as its creator.
inline constexpr std::string_view kOpenDocDetailFunction = R"JS(var newWin;
function OpenDocDetail(url) {
  newWin = window.open(url, "newWin", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=120,menubar=no,width=430,height=420");
  newWin.creator = self;
  newWin.focus();
}
)JS";

// The row look of the vehicle grids: white, #f2f8ff under the pointer.
inline constexpr std::string_view kGridRow =
    "<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" "
    "onmouseout=\"this.style.backgroundColor='#ffffff'\">";

}  // namespace lumora::vehicles
