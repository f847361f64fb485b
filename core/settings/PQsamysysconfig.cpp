// The settings window: two tabs over the settings form and the own-record
// form. It carries no start-up; the two inner pages check the session.
#include "core/settings/pages.h"

#include "runtime/output/tab_frame.h"

namespace lumora::core::settings {
namespace {

constexpr std::string_view kHead = R"~(<html>
<head>
<title>系统个人参数设置</title>
<link rel="stylesheet" type="text/css" href="style.css">
<script language="javascript" src="PQQUELLIN.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<style>
.sec1 {font-size:12px; color:#99CCFF; background-color:#336699; border-top:1px solid #6699cc; border-left:1px solid #6699cc; border-right:1px solid #000000; border-bottom:1px solid #99CCFF; cursor:pointer}
.sec2 {font-size:12px; font-weight:bold; color:#FFFFFF; background-color:#6699cc; border-top:1px solid #99CCFF; border-left:1px solid #99CCFF; border-right:1px solid #336699; border-bottom:none; cursor:pointer}
.main_tab {background-color:#6699cc; color:#000000; border-left:1px solid #ffffff; border-right:1px solid #6699cc; border-bottom:1px solid #6699cc}
</style>
)~";

constexpr std::string_view kBody = R"~(</head>
<body leftmargin="2" topmargin="2" rightmargin="2" bottommargin="2">
<table id="secTable" width="100%" height="23" border="0" cellspacing="0" cellpadding="0">
<tr>
<td align="center" width="10%" class="sec2" onclick="secBoard(0)">系统个性化</td>
<td align="center" width="10%" class="sec1" onclick="secBoard(1)">个人信息</td>
</tr>
</table>
<table id="mainTable" class="main_tab" width="100%" height="94%" cellspacing="0" cellpadding="2">
<tbody style="display:">
<tr><td><iframe src="SA_SysPersonal.asp" width="100%" height="100%" frameborder="0" scrolling="auto" marginheight="2" marginwidth="0"></iframe></td></tr>
</tbody>
<tbody style="display:none">
<tr><td><iframe src="MyInfor.asp" width="100%" height="100%" frameborder="0" scrolling="auto" marginheight="2" marginwidth="0"></iframe></td></tr>
</tbody>
</table>
</body>
</html>
)~";

}  // namespace

void PQsamysysconfig::I_init(runtime::PageContext& ctx) {
  ctx.response.write(kHead);
  // The first body is written with an empty display, so a switch shows a
  // body the same way.
  runtime::TabScriptOptions tabs;
  tabs.shown = "";
  ctx.response.write(runtime::tabScript(tabs));
  ctx.response.write(kBody);
}

}  // namespace lumora::core::settings
