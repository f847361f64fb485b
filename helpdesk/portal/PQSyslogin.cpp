// The customers' sign-in: the form, and its check against the customer
// accounts. A customer sign-in ends any staff login of the session.
#include "helpdesk/portal/pages.h"

#include <optional>
#include <string>

#include "helpdesk/portal/portal_boxes.h"
#include "platform/value/vb.h"
#include "runtime/access/account_names.h"
#include "runtime/access/customer_session.h"
#include "runtime/access/known_browser.h"
#include "runtime/access/login_throttle.h"
#include "runtime/access/other_site.h"
#include "runtime/access/password.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::portal {
namespace {

constexpr std::string_view kWrong = "对不起,您的帐号或者密码有误";

constexpr std::string_view kFormHead = R"html(<html>
<head>
<title>客户服务中心</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="../../PQQUELLIN.js"></script>
<style type="text/css">
.p1 { FONT-SIZE: 12px; COLOR: black; LINE-HEIGHT: 160% }
</style>
)html";

constexpr std::string_view kForm = R"html(</head>
<body leftmargin="0" topmargin="50" marginheight="0" marginwidth="0">
<center>
<p>
<form name="login" method="POST" action="login.asp" onsubmit="return ValidateForm(this)">
<input type="hidden" name="action" id="action" value="login">
<table width="227" align="center" border="0" cellspacing="0" cellpadding="0">
<tr><td colspan="3" height="1" bgcolor="#c8c9c9"></td></tr>
<tr><td width="1" bgcolor="#c8c9c9"></td><td width="225" height="25" bgcolor="#336699" class="p1" align="center"><font color="#ffffff">系统登陆</font></td><td width="1" bgcolor="#c8c9c9"></td></tr>
<tr><td width="1" bgcolor="#c8c9c9"></td><td width="225" height="50" class="p1" align="center">用户名：<input type="text" name="username" class="inpt" size="12"></td><td width="1" bgcolor="#c8c9c9"></td></tr>
<tr><td width="1" bgcolor="#c8c9c9"></td><td width="225" height="50" class="p1" align="center">密　码：<input type="password" name="password" class="inpt" size="12"></td><td width="1" bgcolor="#c8c9c9"></td></tr>
<tr><td width="1" bgcolor="#c8c9c9"></td><td width="225" height="50" class="p1" align="center"><input type="image" name="image1" id="image1" class="sbm_button" src="../images/login.gif" alt="登陆" align="middle" border="0"></td><td width="1" bgcolor="#c8c9c9"></td></tr>
</table>
</form>
<table width="227" align="center" border="0" cellspacing="0" cellpadding="0">
<tr><td width="8"><img src="../images/tablebottle.gif" width="8" height="5"></td><td width="213" background="../images/tablebottmidd.gif"></td><td width="6"><img src="../images/tablebottri.gif" width="6" height="5"></td></tr>
</table>
</p>
</center>
</body>
</html>
)html";

// The customer row the database's text comparison finds for the account,
// through the unique index on the name.
std::optional<db::Row> customerRow(runtime::PageContext& ctx, const std::string& account) {
  const db::Recordset rs =
      ctx.db().query("SELECT UserName, UserPassWord FROM ZQ_Customer WHERE UserName = ?", {account});
  if (rs.eof()) return std::nullopt;
  return rs.row();
}

[[noreturn]] void signIn(runtime::PageContext& ctx) {
  if (runtime::isFromOtherSite(ctx)) runtime::messageBoxURL(ctx, 0, runtime::kOtherSiteSignIn, "login.asp");
  const std::string account = vb::trim(ctx.request["username"].toText());
  const std::string password = ctx.request["password"].toText();
  // The address as the sign-in has always spelled it.
  const std::string wrong = runtime::boxAddress(runtime::BoxPage::back, 0, kWrong, {}, {.page = "Messageboxreturn.asp"});
  // No customer has an empty name: refused with no test and no count.
  if (account.empty()) ctx.response.redirect(wrong);
  const std::string generation = runtime::signInBeforeCheck(ctx, runtime::kCustomerSignIns, account);
  const std::optional<db::Row> row = customerRow(ctx, account);
  runtime::LoginAttempt attempt = runtime::loginAttempt(
      ctx, runtime::LoginKind::Customer, row ? toLowerAscii((*row)["UserName"].toText()) : std::string(), account);
  attempt.leavesPass = true;
  const Value stored = row ? (*row)["UserPassWord"] : Value();
  const runtime::Verdict verdict = runtime::judgeAttempt(ctx, attempt, [&] {
    return row && !stored.isNull() ? runtime::verifyPassword(password, stored.toText())
                                   : runtime::verifyPasswordOfNoAccount(password);
  });
  if (verdict.judged == runtime::Judged::Waits)
    ctx.response.redirect(runtime::boxAddress(runtime::BoxPage::back, 0,
                                              runtime::waitText(verdict, runtime::LoginKind::Customer), {},
                                              {.page = "Messageboxreturn.asp"}));
  if (verdict.judged != runtime::Judged::Passes) ctx.response.redirect(wrong);
  runtime::signInCustomer(ctx, (*row)["UserName"], generation);
  if (verdict.newPass) runtime::rememberBrowser(ctx, runtime::LoginKind::Customer, (*row)["UserName"].toText(), generation);
  runtime::messageBoxURL(ctx, 0, "登录成功！", "../first.htm", runtime::kWholeReturn);
}

}  // namespace

void PQSyslogin::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const Value action = ctx.request["action"];
  if (action.isText() && action.text() == "login") signIn(ctx);
  ctx.response.write(kFormHead);
  ctx.response.write(runtime::kLoginFormScript);
  ctx.response.write(kForm);
}

}  // namespace lumora::helpdesk::portal
