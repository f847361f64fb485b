// The schedule panel of the work area: three tabs over three frames that
// hold the current, upcoming and past event lists. Static: the lists carry
// the session check and the data.
#include "desk/schedule/pages.h"

#include "runtime/output/tab_frame.h"

namespace lumora::desk::schedule {

void PQcalendarbottom::I_init(runtime::PageContext& ctx) {
  ctx.response.write(runtime::kTabFrameHead);
  ctx.response.write(runtime::tabFrameLook());
  ctx.response.write(R"HTML(</head>
<body bgcolor="#336699" leftmargin="2" topmargin="2" rightmargin="2" bottommargin="2">
<table id="secTable" width="100%" height="23" border="0" cellspacing="0" cellpadding="0" align="center">
<tr height="20">
<td class="sec2" width="10%" align="center" onclick="secBoard(0)">进行事件</td>
<td class="sec1" width="10%" align="center" onclick="secBoard(1)">将来事件</td>
<td class="sec1" width="10%" align="center" onclick="secBoard(2)">历史事件</td>
</tr>
</table>
<table id="mainTable" class="main_tab" width="100%" height="94%" cellspacing="0" cellpadding="2" border="0" align="center">
<tbody style="display:block"><tr><td align="center"><iframe src="CalendarBottom1.asp" frameborder="0" border="0" framespacing="0" width="100%" height="100%" marginheight="2" marginwidth="0" scrolling="auto"></iframe></td></tr></tbody>
<tbody style="display:none"><tr><td align="center"><iframe src="CalendarBottom2.asp" frameborder="0" border="0" framespacing="0" width="100%" height="100%" marginheight="2" marginwidth="0" scrolling="auto"></iframe></td></tr></tbody>
<tbody style="display:none"><tr><td align="center"><iframe src="CalendarBottom3.asp" frameborder="0" border="0" framespacing="0" width="100%" height="100%" marginheight="2" marginwidth="0" scrolling="auto"></iframe></td></tr></tbody>
</table>
</body>
</html>
)HTML");
}

}  // namespace lumora::desk::schedule
