// The mail wizard's first step: the signed-in user's own templates, newest
// first, or none; the choice goes on to the recipient step.
#include "messaging/mail/pages.h"

#include "runtime/text/crlf.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::mail {
namespace {

constexpr std::string_view kTop = R"~(<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<script language="javascript" src="PQQUELLIN.js"></script>
</head>
<body leftmargin="0" topmargin="10" marginwidth="0" marginheight="0">
<form id="form1" name="form1" method="post" action="PepoleSelect.asp">
<table align="center" width="80%" bgcolor="#F5F5F5">
<tr bgcolor="#336699" height="25"><td colspan="2"><img src="images/mail_0.GIF" align="absmiddle"><font color="#ffffff">邮件向导：选择邮件模板(1/3)</font></td></tr>
<tr bgcolor="#E1E1E1" height="23"><td align="center"><font color="#ff6000"><b>模板名称</b></font></td><td align="center"><font color="#ff6000"><b>选择</b></font></td></tr>
<tr bgcolor="#ffffff" onmouseover="this.bgColor='#f2f8ff'" onmouseout="this.bgColor='#ffffff'"><td nowrap>&nbsp;不使用模板</td><td align="center"><input type="radio" name="model" value="0" checked></td></tr>
)~";

constexpr std::string_view kBlankRow =
    "<tr bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\" onmouseout=\"this.bgColor='#ffffff'\">"
    "<td align=\"center\"><font size=\"4\">&nbsp;&nbsp;</font></td><td align=\"center\">&nbsp;&nbsp;</td></tr>\r\n";

constexpr std::string_view kBottom = R"~(<tr height="10"><td colspan="2"></td></tr>
<tr><td colspan="2" align="right"><input type="submit" name="btnOK" value="下一步" class="buttons02"></td></tr>
</table>
</form>
</body>
</html>
)~";

}  // namespace

void PQmodelselect::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  auto& out = ctx.response;
  out.write(runtime::crlf(kTop));
  long long written = 0;
  for (const db::Row& model : ctx.db().query(
           "SELECT ZQID, Title FROM ZQ_EmailModel WHERE UserName = ? ORDER BY ZQID DESC",
           {ctx.session["UserName"]})) {
    out.write("<tr bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\" onmouseout=\"this.bgColor='#ffffff'\">"
              "<td nowrap>&nbsp;" + html::text(model["Title"]) +
              "</td><td align=\"center\"><input type=\"radio\" name=\"model\" value=\"" +
              model["ZQID"].toText() + "\"></td></tr>\r\n");
    ++written;
  }
  for (; written < 9; ++written) out.write(kBlankRow);
  out.write(runtime::crlf(kBottom));
}

}  // namespace lumora::messaging::mail
