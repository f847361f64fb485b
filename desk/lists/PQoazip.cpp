// The postcode lookup: two tabs, the map of the provinces and the list.
// It holds only the two frames, each of which checks the session itself.
#include "desk/lists/pages.h"

namespace lumora::desk::lists {
namespace {

constexpr std::string_view kPage = R"HTML(<html>
<head>
<title></title>
<link rel="stylesheet" href="style.css" type="text/css">
<script language="javascript" src="PQQUELLIN.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<style>
.sec1 { font-size: 12px; color: #99CCFF; background-color: #336699; border-top: #6699cc 1px solid; border-right: #000000 1px solid; border-bottom: #99CCFF 1px solid; border-left: #6699cc 1px solid; cursor: pointer; }
.sec2 { font-size: 12px; font-weight: bold; color: white; background-color: #6699cc; border-top: #99CCFF 1px solid; border-right: #336699 1px solid; border-left: #99CCFF 1px solid; cursor: pointer; }
.main_tab { color: #000000; background-color: #6699cc; border-right: #6699cc 1px solid; border-bottom: #6699cc 1px solid; border-left: #ffffff 1px solid; }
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
  if (init == true && navigator.appName == "Netscape" && parseInt(navigator.appVersion) == 4) {
    document.MM_pgW = innerWidth;
    document.MM_pgH = innerHeight;
    onresize = MM_reloadPage;
  } else if (innerWidth != document.MM_pgW || innerHeight != document.MM_pgH) {
    if (document.MM_pgW) location.reload();
  }
}
MM_reloadPage(true);
</script>
</head>
<body bgcolor="#336699" topmargin="2" leftmargin="2" marginwidth="2" marginheight="2">
<table id="secTable" width="100%" height="23" border="0" cellspacing="0" cellpadding="0" align="center">
<tr align="center" height="20">
<td class="sec2" width="10%" onclick="secBoard(0)"><div align="center">地图查看</div></td>
<td class="sec1" width="10%" onclick="secBoard(1)"><div align="center">邮编列表</div></td>
</tr>
</table>
<table id="mainTable" class="main_tab" width="100%" height="94%" cellspacing="0" cellpadding="2" border="0" align="center">
<tbody style="display: block">
<tr><td valign="bottom" align="center"><iframe frameborder="0" width="100%" height="100%" marginheight="2" marginwidth="0" scrolling="auto" framespacing="0" border="0" src="OA_ZipGraph.asp"></iframe></td></tr>
</tbody>
<tbody style="display: none">
<tr><td valign="top" align="center"><iframe frameborder="0" width="100%" height="100%" marginheight="2" marginwidth="0" scrolling="auto" framespacing="0" border="0" src="OA_ZipList.asp"></iframe></td></tr>
</tbody>
</table>
</body>
</html>
)HTML";

}  // namespace

void PQoazip::I_init(runtime::PageContext& ctx) { ctx.response.write(kPage); }

}  // namespace lumora::desk::lists
