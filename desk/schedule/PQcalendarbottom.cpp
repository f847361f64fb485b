// The schedule panel of the work area: three tabs over three frames that
// hold the current, upcoming and past event lists. Static: the lists carry
// the session check and the data.
#include "desk/schedule/pages.h"

namespace lumora::desk::schedule {

void PQcalendarbottom::I_init(runtime::PageContext& ctx) {
  ctx.response.write(R"HTML(<html>
<head>
<title></title>
<link rel="stylesheet" href="style.css" type="text/css">
<script language="javascript" src="PQQUELLIN.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<style type="text/css">
.sec1 { font-size: 12px; color: #99CCFF; background-color: #336699; border-right: 1px solid #000000; border-top: 1px solid #6699cc; border-left: 1px solid #6699cc; border-bottom: 1px solid #99CCFF; cursor: pointer; }
.sec2 { font-size: 12px; font-weight: bold; color: #FFFFFF; background-color: #6699cc; border-right: 1px solid #336699; border-top: 1px solid #99CCFF; border-left: 1px solid #99CCFF; cursor: pointer; }
.main_tab { background-color: #6699cc; color: #000000; border-right: 1px solid #6699cc; border-bottom: 1px solid #6699cc; border-left: 1px solid #ffffff; }
</style>
<script language="javascript">
function secBoard(n)
{
  var cells = document.getElementById("secTable").rows[0].cells;
  for (var i = 0; i < cells.length; i++) cells[i].className = "sec1";
  cells[n].className = "sec2";
  var bodies = document.getElementById("mainTable").tBodies;
  for (var i = 0; i < bodies.length; i++) bodies[i].style.display = "none";
  bodies[n].style.display = "block";
}
function MM_reloadPage(init)
{
  // Netscape 4 only reloaded on resize; other browsers need nothing.
}
MM_reloadPage(true);
</script>
</head>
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
