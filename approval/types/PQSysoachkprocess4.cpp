// The notice on the way to the process-set delete. It hands the key on in
// a form post it sends at once, so the delete itself is only ever a POST.
#include "approval/types/pages.h"

#include "runtime/text/html.h"

namespace lumora::approval::types {

void PQSysoachkprocess4::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.write(R"HTML(<html>
<head>
<title>Loading ...</title>
</head>
<body style="font-family:宋体;font-size:9pt" onload="document.forms['del'].submit()">
<form name="del" id="del" method="POST" action="OA_ChkProcessDel.asp">
)HTML");
  out.write("<input type=\"hidden\" name=\"OAID\" value=\"" + html::attr(ctx.request["OAID"]) + "\">\n");
  out.write(R"HTML(</form>
<div align="center">
<table border="0" cellpadding="1" cellspacing="1" width="75%" style="height:363px;width:546px">
<tr><td>
<p align="center"><font color="red">系统正在删除，请稍候...</font></p>
<p align="center"><font color="blue">Going ...</font></p>
</td></tr>
</table>
</div>
</body>
</html>
)HTML");
}

}  // namespace lumora::approval::types
