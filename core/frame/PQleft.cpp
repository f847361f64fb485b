// The left pane. It runs no start-up: the pages in its two frames test the
// login. The tools pane loads on the first click on its tab and both frames
// keep their state afterwards, since the tabs only show and hide them.
#include "core/frame/pages.h"

#include "core/page_text.h"
#include "runtime/output/tab_frame.h"

namespace lumora::core::frame {
namespace {

constexpr std::string_view kHead = R"~(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<style>
BODY { scrollbar-face-color: #416d96; scrollbar-highlight-color: #00309c; scrollbar-shadow-color: #cadde9; scrollbar-3dlight-color: #7bc7ff; scrollbar-arrow-color: #ffe384; scrollbar-track-color: #cadde9; scrollbar-darkshadow-color: #3186e7 }
.sec1 { font-size: 12px; border-right: 1px solid #000000; border-top: 1px solid #6699cc; border-left: 1px solid #000000; border-bottom: 1px solid #99CCFF; color: #99CCFF; background-color: #336699; cursor: pointer }
.sec2 { font-size: 12px; font-weight: bold; border-right: 1px solid #336699; border-top: 1px solid #99CCFF; border-left: 1px solid #99CCFF; border-bottom: none; color: white; background-color: #6699cc; cursor: pointer }
.main_tab { border-right: 1px solid #6699cc; border-top: none; border-left: 1px solid #ffffff; border-bottom: 1px solid #6699cc; color: #000000; background-color: #6699cc }
</style>
)~";

// The tools pane is loaded on the first visit of its tab only.
constexpr std::string_view kToolsOnFirstVisit = R"~(  if (n == 1) {
    if (!IsFirst) document.getElementById("OnLineList").src = "Toolsmain.asp";
    IsFirst = true;
  }
)~";

constexpr std::string_view kBody = R"~(</head>
<body topmargin="0" leftmargin="2" rightmargin="0" marginwidth="0" marginheight="0" bgcolor="#6699cc">
<table cellspacing="0" cellpadding="0" border="0" height="100%" width="100%">
<tr>
<td height="20" width="100%">
<table id="secTable" width="100%" align="center" border="0" cellspacing="0" cellpadding="0">
<tr height="20" align="center">
<td class="sec2" width="10%" onclick="secBoard(0)" align="center">菜单栏</td>
<td class="sec1" width="10%" onclick="secBoard(1)" align="center">个人工具</td>
</tr>
</table>
</td>
</tr>
<tr>
<td valign="top">
<table id="mainTable" class="main_tab" width="100%" height="100%" cellpadding="2" cellspacing="0" border="0" align="center">
<tbody style="DISPLAY: table-row-group">
<tr>
<td valign="bottom" align="center" height="100%"><div align="bottom" style="height: 100%"><iframe name="LeftMenu" id="LeftMenu" height="100%" width="100%" marginheight="1" marginwidth="0" frameborder="0" border="0" src="MenuMain.asp" scrolling="no"></iframe></div></td>
</tr>
</tbody>
<tbody style="DISPLAY: none">
<tr>
<td valign="top" align="center" height="100%"><iframe name="OnLineList" id="OnLineList" height="100%" width="100%" marginheight="1" marginwidth="0" frameborder="0" border="0" src="" scrolling="auto"></iframe></td>
</tr>
</tbody>
</table>
</td>
</tr>
</table>
</body>
</html>
)~";

}  // namespace

void PQleft::I_init(runtime::PageContext& ctx) {
  ctx.response.write(crlf(kHead));
  // A shown body keeps the table's own display, so that its frame fills the pane.
  ctx.response.write(crlf(runtime::tabScript(
      {.shown = "table-row-group", .globals = "var IsFirst = false;\n", .onSwitch = kToolsOnFirstVisit})));
  ctx.response.write(crlf(kBody));
}

}  // namespace lumora::core::frame
