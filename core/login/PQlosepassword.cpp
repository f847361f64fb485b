// The forgotten-password request form: a fixed page without start-ups, so
// a visitor without a login can leave a request for the administrator.
#include "core/login/pages.h"

namespace lumora::core::login {
namespace {

// The delimiter html is needed because CheckForm()" in the form tag would end a plain raw string.
// The names username and Remark are the ones PQlosepassaction reads: a renamed username would
// arrive empty and be answered with kNotFound. CheckForm tests for blanks only, while the limit of
// kRemarkLength is applied after the post. With wrap="hard" the browser adds line breaks at 40
// columns, and they are part of the text measured there.
constexpr std::string_view kPage = R"html(<html>
<head>
<title>找回密码</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<script language="javascript">
function CheckForm() {
  if (document.form1.username.value == "") {
    alert("请您填写用户名。");
    document.form1.username.focus();
    return false;
  }
  if (document.form1.Remark.value == "") {
    alert("请您填写您的联系方式。");
    document.form1.Remark.focus();
    return false;
  }
  return true;
}
</script>
</head>
<body>
<form name="form1" id="form1" method="post" action="LosePassAction.asp" onsubmit="return CheckForm()">
<table width="90%" border="0" align="center" cellpadding="0" cellspacing="0">
<tr><td bgcolor="#f5f5f5">
<table width="100%" border="1" cellpadding="4" cellspacing="0" bordercolorlight="#808080" bordercolordark="#ffffff">
<tr><td height="19" bgcolor="#336699"><img src="images/arrow1.gif"> <font color="#FFFFFF">密码遗失，通知系统管理员。</font></td></tr>
<tr><td>
<p align="center">如果您忘记密码，请填写以下信息供管理员参考。</p>
<p align="left">1、请填写您的用户名<br>
&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<input type="text" name="username" class="middletext"></p>
<p align="left">2、请提供管理员与您的联系方式<br>
&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<textarea name="Remark" cols="40" rows="3" wrap="hard"></textarea></p>
</td></tr>
</table>
</td></tr>
<tr><td height="10"></td></tr>
<tr><td align="center"><input type="submit" name="sb" value="通知管理员" class="buttons02">&nbsp;&nbsp;<input type="button" name="cl" value="关闭窗口" class="buttons02" onclick="window.close();"></td></tr>
</table>
</form>
</body>
</html>
)html";

}  // namespace

// Touches neither the session nor the database; the session is marked signed out only when
// PQlosepassaction takes the post. Content that needs ctx.db() or ctx.sys would need a start-up
// first.
void PQlosepassword::I_init(runtime::PageContext& ctx) { ctx.response.write(kPage); }

}  // namespace lumora::core::login
