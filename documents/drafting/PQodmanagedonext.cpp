// The result box of a saved document: its button opens the document's flow.
#include "documents/drafting/pages.h"

#include "runtime/text/html.h"

namespace lumora::documents::drafting {

// Puts the saved document's number into the address of its flow page and writes a fixed box around
// one button that goes there. The number comes from the request, where the save's redirect placed
// it; no row is read here, so the box says success for whatever number arrives.
void PQodmanagedonext::I_init(runtime::PageContext& ctx) {
  const std::string target = "OD_ManageSequenceDis.asp?ODNumber=" + url::param(ctx.request["ODNumber"]);
  auto& out = ctx.response;
  out.write(R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>系统提示</title>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
</head>
<body leftmargin="0" topmargin="2" marginwidth="0" marginheight="0">
<div align="center">
<table width="308" border="0" cellspacing="0" cellpadding="0" bgcolor="#336699"><tr><td height="20"><font color="#FFFFFF">Quellin 系统提示</font></td></tr></table>
<table width="306" height="100" border="0" cellspacing="1" cellpadding="4" bgcolor="#336699">
<tr bgcolor="#F5F5F5"><td class="main1" width="292" height="53"><br><div align="center">公文撰写成功</div></td></tr>
)HTML");
  // The address is escaped for the script string first and for the attribute second, because the
  // browser undoes them the other way round: it decodes the attribute, then runs the script.
  out.write("<tr bgcolor=\"#F5F5F5\"><td class=\"main1\" width=\"292\" height=\"27\"><div align=\"center\">"
            "<input type=\"button\" value=\"定制公文流程\" class=\"buttons02\" onclick=\"" +
            html::attr("window.location.href='" + js::str(target) + "'") + "\"></div></td></tr>\n");
  out.write(R"HTML(</table>
<table width="307" border="0" cellspacing="0" cellpadding="0" bgcolor="#6d8e4d"><tr><td height="5"></td></tr></table>
</div>
</body>
</html>
)HTML");
}

}  // namespace lumora::documents::drafting
