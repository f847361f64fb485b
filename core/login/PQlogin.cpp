// The staff sign-in form. Shown only when the entry page opens it with
// UrlFrom=default; showing it ends the session's staff login.
#include "core/login/pages.h"

#include "runtime/access/account_names.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::core::login {
namespace {

// Stops short of the title, which I_init writes between this and kScriptsAndStyle because it holds
// the system's name.
constexpr std::string_view kHead = R"(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
)";

constexpr std::string_view kScriptsAndStyle = R"(<script language="javascript" src="PQQUELLIN.js"></script>
<style type="text/css">
A{text-decoration:none;color:white}A:Hover{text-decoration:underline;color:white}A:visited{color:yellow}
</style>
</head>
)";

// The installation sets the sa password; the hint names where it comes
// from instead of showing it.
constexpr std::string_view kFirstUseHint = R"(<tr><td bgcolor="#FFFFFF"><font color="red"><b>提示：</b>您是首次使用该系统，系统管理员登录&nbsp;<b>账号：</b>sa&nbsp;<b>密码：</b>安装时设定的密码<br>
&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;下次继续显示这条提示信息？<input type="radio" name="tishi" value="是" checked>是&nbsp;<input type="radio" name="tishi" value="否">否</font></td></tr>
)";

// Closes the table and the form that I_init opens, so it has to be written last. The focus script
// stands after the form because document.login.username must exist when it runs.
constexpr std::string_view kFields = R"(<tr><td width="100%" bgcolor="#336699" align="center" valign="middle"><br>
<table border="1" cellpadding="6" cellspacing="0" width="75%" height="70%" bordercolor="#6699cc" bordercolordark="#336699" bordercolorlight="#6699cc">
<tr><td align="right" nowrap><b><font color="#FFFFFF" face="宋体">用户帐号</font></b></td><td align="center"><input type="text" name="username" maxlength="13" style="height:22px;width:130px" class="middletext"></td></tr>
<tr><td align="right" nowrap><br><b><font color="#FFFFFF" face="宋体">密&nbsp;&nbsp;&nbsp;码</font></b></td><td align="center"><br><input type="password" name="password" style="height:22px;width:127px" class="middletext"></td></tr>
<tr><td colspan="2" align="center" nowrap><br><input type="submit" name="btnlogin" value=" 登 录 " class="buttons02">&nbsp;&nbsp;&nbsp;</td></tr>
<tr><td colspan="2" align="center"><a href="#" onclick="ForgetPassword();return false;" style="color:yellow;cursor:pointer">忘记密码</a>&nbsp;&nbsp;<a href="#" onclick="NewRegister();return false;" style="color:yellow;cursor:pointer">新用户注册</a></td></tr>
</table>
</td></tr>
</table>
</form>
</body>
</html>
<script language="javascript">
document.login.username.focus();
function NewRegister() {
  window.open("NewRegister.asp", "", "Width=580,Height=450,scrollbars=yes,left=0,top=0");
}
function ForgetPassword() {
  window.open("losepassword.asp", "", "Width=400,Height=350,left=0,top=0");
}
</script>
)";

}  // namespace

// Checks how the page was opened, runs the start-ups, marks the session signed out, and only then
// writes the form from fixed pieces and the values in ctx.sys.
void PQlogin::I_init(runtime::PageContext& ctx) {
  const Value from = ctx.request["UrlFrom"];
  // The comparison is exact, so a missing UrlFrom or "Default" goes to default.htm. The code below
  // counts on redirect not returning; otherwise such a request would sign the session out as well.
  if (!(from.isText() && from.text() == "default")) ctx.response.redirect("default.htm");

  // The start-up without the session check replaces signing the session in
  // around the connection start-up.
  runtime::PQSysdbconn2I_init(ctx, "PQdbconnI_init");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  // This changes the flag alone; PQloginverify blanks the name and department keys when the form
  // is posted.
  ctx.session.set("islongin", "false");

  // True while a ZQ_System row has FirstLogin "1". When the hint's 否 is posted, signIn in
  // PQloginverify sets it to "0", the query finds no row, and the hint stays away.
  const bool firstUse =
      !ctx.db().query("SELECT FirstLogin FROM ZQ_System WHERE FirstLogin = ?", {"1"}).eof();

  auto& out = ctx.response;
  out.write(kHead);
  out.write("<title>" + html::text(ctx.sys.SysName) + "登录</title>\n");
  out.write(kScriptsAndStyle);
  out.write(runtime::kLoginFormScript);
  out.write("<body background=\"" + html::attr(ctx.sys.LoginBgImg) + "\">\n");
  // The banner table starts at 90px and its image row is 35 high, so it ends near 125; the form's
  // table starts at 126. Both have z-index 103, so the later one is painted over the rest of the
  // banner table.
  out.write(
      R"(<table style="position:absolute;left:100px;top:90px;height:194px;z-index:103" width="400" border="0" cellpadding="6" cellspacing="0">)"
      "\n");
  out.write(R"(<tr><td width="400" height="35" background=")" + html::attr(ctx.sys.LoginImg) +
            "\"></td></tr>\n");
  out.write(R"(<tr><td width="400" height="2" bgcolor="#FFFFFF"></td></tr>)"
            "\n</table>\n");
  // The raw string needs the delimiter x because ValidateForm(this)" contains the two characters
  // that would end a plain one.
  out.write(
      R"x(<form name="login" id="login" method="post" action="loginverify.asp" onsubmit="return ValidateForm(this)">)x"
      "\n");
  out.write(
      R"(<table style="position:absolute;left:100px;top:126px;height:194px;z-index:103" width="400" border="1" bordercolor="#ffcc33" bordercolordark="#FFFFFF" bordercolorlight="#000000" cellpadding="6" cellspacing="0">)"
      "\n");
  // The row lies inside the form, so its tishi choice travels with the login. Without the row no
  // tishi is posted and signIn leaves FirstLogin as it is.
  if (firstUse) out.write(kFirstUseHint);
  out.write(kFields);
}

}  // namespace lumora::core::login
