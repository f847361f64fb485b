// The fixed sample of a document-circulation chart: the start box, one work
// point with its handlers, flow mode and controls, and the archive box. It
// reads nothing, checks no login and answers every request alike.
#include "approval/types/pages.h"

namespace lumora::approval::types {

// Writes one constant page in a single call, without the start-ups, a rights check or a database
// connection, so no state is shared with the other approval pages. Both links call doedit, which
// looks for a form named frmcz, finds none and returns before it assigns or submits anything.
// Adding a form of that name would make the links live: they would fill its fields and send it to
// gwlz_gwlc_gzd_edit.asp. The 删除 button has no handler and lies outside any form, so it does
// nothing.
void PQSysoachkprocess5::I_init(runtime::PageContext& ctx) {
  // The markup is one raw string that ends at the delimiter HTML, so its quotes need no escapes.
  // The edit link passes '4' as first argument, while the insert link leaves the first empty and
  // passes '4' as second; both return false, which keeps the browser from following "#".
  ctx.response.write(R"HTML(<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css" title="style">
<script language="javascript" src="../type.js"></script>
<script language="javascript">
// The sample has no form frmcz: its links change nothing.
function doedit(sgzdxh, sprev, sprevtype, snexttype) {
  var f = document.forms["frmcz"];
  if (!f) return;
  f.gzdxh.value = sgzdxh;
  f.prev.value = sprev;
  f.prevtype.value = sprevtype;
  f.nexttype.value = snexttype;
  f.action = "gwlz_gwlc_gzd_edit.asp";
  f.submit();
}
</script>
</head>
<body>
<p>
<table id="Table1" border="0" cellspacing="0" cellpadding="0" align="center">
<tr><td>
<table id="Table2" width="400" cellpadding="2" cellspacing="0" bgcolor="#eff7ff" style="border-collapse:collapse">
<tr><td align="center" nowrap style="border:1px solid black">公文办理开始</td></tr>
</table>
</td></tr>
<tr><td>
<table id="Table3" width="400" cellpadding="2" cellspacing="0" bgcolor="#ffffff" style="border-collapse:collapse">
<tr><td width="20%" align="right"><b>↓</b></td><td width="80%" align="left"></td><td></td></tr>
</table>
</td></tr>
<tr><td>
<table id="Table4" width="400" cellpadding="2" cellspacing="0" bgcolor="#eff7ff" style="border-collapse:collapse">
<tr><td width="120" align="center" nowrap style="border:1px solid black"><b>发文签发</b></td><td width="235" nowrap style="border:1px solid black"><a href="#" class="LinkText" onclick="doedit('4', '3', '13', ''); return false;">e</a></td><td width="45" align="center" nowrap style="border:1px solid black"><input type="button" id="Button2" name="Button1" value="删除" class="buttons02"></td></tr>
<tr><td colspan="3" style="border:1px solid black;cursor:default" title="张三">办理人员:e</td></tr>
<tr><td colspan="3" style="border:1px solid black">全部完成继续&nbsp;<font color="green">√退签</font>&nbsp;<font color="green">√加签</font>&nbsp;<font color="green">√撤销</font></td></tr>
<tr bgcolor="#ffffff"><td width="50%" align="right"><b>↓</b></td><td width="50%" align="left" nowrap>←<a href="#" class="LinkText" onclick="doedit('', '4', '14', ''); return false;">插入工作点</a>&nbsp;</td><td></td></tr>
</table>
</td></tr>
<tr><td>
<table id="Table5" width="400" cellpadding="2" cellspacing="0" bgcolor="#eff7ff" style="border-collapse:collapse">
<tr><td align="center" nowrap style="border:1px solid black">公文待归档</td></tr>
</table>
</td></tr>
</table>
</p>
</body>
</html>
)HTML");
}

}  // namespace lumora::approval::types
