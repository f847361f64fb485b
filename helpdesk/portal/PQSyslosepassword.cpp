// The portal's forgotten-password form: a fixed page without start-ups.
#include "helpdesk/portal/pages.h"

namespace lumora::helpdesk::portal {
namespace {

// The page's script stops only an empty name, so a name of blanks still goes out;
// PQSyslosepassacti::I_init tests for an empty name again, as a browser without script posts the
// form unchecked. The input's name, username, is the key that handler reads, so the two must
// change together. The raw string ends at its html delimiter, so quotes and backslashes in the
// markup need no escapes.
constexpr std::string_view kPage = R"html(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>找回密码</title>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript">
function CheckForm(formName) {
  if (formName.username.value == "") {
    alert("请您填写用户名。");
    formName.username.focus();
    return false;
  }
  return true;
}
</script>
</head>
<body>
<form name="form1" id="form1" method="post" action="LosePassAction.asp" onsubmit="return CheckForm(this)">
<table width="90%" border="0" align="center" cellpadding="0" cellspacing="0">
<tr><td bgcolor="#f5f5f5">
<table width="100%" border="1" cellpadding="0" cellspacing="0" bordercolorlight="#808080" bordercolordark="#ffffff">
<tr><td height="19" bgcolor="#336699" valign="middle"><font color="#ffffff">&nbsp;<img src="../../images/arrow1.gif">&nbsp;找回密码</font></td></tr>
<tr><td><br>
<p align="left">&nbsp;&nbsp;请输入您的用户名，系统会将密码发送到您注册时所使用的电子信箱中。</p>
<p align="center"></p>
<p align="left">&nbsp;&nbsp;&nbsp;用户名：<input type="text" name="username" value="" class="middletext"></p>
<p align="center"></p>
</td></tr>
</table>
</td></tr>
<tr><td height="10"></td></tr>
<tr><td><p align="center"><input type="submit" name="sb" value="找回密码" class="buttons02"></p></td></tr>
</table>
</form>
</body>
</html>
)html";

}  // namespace

// Writes the constant as it stands. No value of the request goes into it, so there is nothing to
// escape.
void PQSyslosepassword::I_init(runtime::PageContext& ctx) { ctx.response.write(kPage); }

}  // namespace lumora::helpdesk::portal
