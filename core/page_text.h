// Fixed text of the pages: they keep their scripts as raw strings with
// plain line ends, and every line they send ends with CR LF (crlf). The
// head rules and window functions are those of the frame and menu pages.
#pragma once

#include <string>
#include <string_view>

#include "runtime/output/bar_menu.h"
#include "runtime/text/crlf.h"

namespace lumora::core {

using runtime::crlf;

// The link, table-cell and font rules the head of both menus carries.
inline constexpr std::string_view kMenuHeadStyle = R"~(<style>
A:link { color: #0000b7; text-decoration: none }
A:visited { color: #0000b7; text-decoration: none }
A:active { color: #0000b7; text-decoration: none }
A:hover { color: #0000b7; text-decoration: none }
TD, TH { color: white; font-size: 9pt }
FONT { font-size: 9pt }
.chinese_text13 { filter: blur(0px); font-family: Verdana, 宋体; font-size: 9pt }
</style>
)~";

// The window functions of the second script block of both menus.
inline constexpr std::string_view kMenuWindowScript = runtime::kBarWindowScript;

}  // namespace lumora::core
