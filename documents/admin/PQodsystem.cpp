// The numbering rule form: the rule in force as two radio choices.
#include "documents/admin/pages.h"

#include "documents/admin/numbering.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::admin {
namespace {

// Shows the stored numbering rule as two radio buttons in a form that posts ODStyle to
// OD_SystemDo.asp, where PQodsystemdo saves it. The right is checked before the rule is read or
// anything is written. This head leaves a table cell open for the buttons, and kTail closes it.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript" src="type.js"></script>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<title></title>
<script language="javascript">
function check()
{
  return true;
}
</script>
</head>
<body topmargin="10" leftmargin="0" rightmargin="0">
<form id="form1" name="form1" method="post" action="OD_SystemDo.asp" onsubmit="return check()">
<div align="center">
<table width="90%" border="0" cellspacing="0" cellpadding="0">
<tr><td>
<table width="100%" border="1" cellspacing="0" cellpadding="3" bgcolor="#F5F5F5" bordercolorlight="#C0C0C0" bordercolordark="#ffffff">
<tr bgcolor="#336699"><td colspan="2"><font color="#ffffff"><img src="images/arrow1.gif" align="absmiddle">&nbsp;公文管理系统设置</font></td></tr>
<tr>
<td align="right" nowrap width="115">公文编号方式<font color="red">*</font></td>
<td width="495">
)HTML";

// Closes what kHead opened, from the cell out to the form, so the two must be changed together.
constexpr std::string_view kTail = R"HTML(</td>
</tr>
<tr><td colspan="2">&nbsp;</td></tr>
</table>
</td></tr>
<tr><td height="10"></td></tr>
<tr><td align="right"><input type="submit" name="btnOK" value="确认" class="buttons02"></td></tr>
</table>
</div>
</form>
</body>
</html>
)HTML";

// The leading space separates the word from the attribute before it.
std::string checkedIf(bool on) { return on ? " checked" : ""; }

}  // namespace

void PQodsystem::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // endPage does not return, so a user without the right gets no form.
  if (!runtime::haspower(ctx, "CHKODC02")) runtime::endPage();
  const Value style = numberingStyle(ctx.db());
  // Exact comparison: a stored "a" or any other value selects neither.
  const bool automatic = style.isText() && style.text() == "A";
  // isText is asked before text, so a null or non-text value ticks neither button.
  const bool typed = style.isText() && style.text() == "B";
  auto& out = ctx.response;
  out.write(kHead);
  // In the example shown, sa is the account and fourteen digits follow: four for the year, then
  // two each for month, day, hour, minute and second.
  out.write("<input type=\"radio\" name=\"ODStyle\" value=\"A\"" + checkedIf(automatic) +
            ">系统自动编号<br>&nbsp;&nbsp;规则：用户账号+年+月+日+时+分+秒，如sa20030103120808<br><br>\n");
  out.write("<input type=\"radio\" name=\"ODStyle\" value=\"B\"" + checkedIf(typed) +
            ">用户编号<br>&nbsp;&nbsp;规则：用户按照自己的规则定义\n");
  out.write(kTail);
}

}  // namespace lumora::documents::admin
