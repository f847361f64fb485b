// The page of the mailed reset link. Opening it changes nothing (a mail
// scanner may open any link); its button posts the token, which sets a new
// random password of the login form's characters and shows it once, in
// this response only, and ends every session signed in to the account. A
// token works once, within its hour.
#include "helpdesk/portal/pages.h"

#include <optional>
#include <string>

#include "helpdesk/portal/portal_boxes.h"
#include "runtime/access/customer_session.h"
#include "runtime/access/link_tokens.h"
#include "runtime/access/new_password.h"
#include "runtime/access/password.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::portal {
namespace {

constexpr std::string_view kGone = "对不起，该链接已经失效，请重新找回密码。";
constexpr std::size_t kPasswordLength = 8;

void writeGone(runtime::PageContext& ctx) {
  writePortalBox(ctx, html::text(kGone), "确定", runtime::navigateScript("window", "losepassword.asp"));
}

}  // namespace

void PQSysresetpassword::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx);
  ctx.response.setExpires(0);
  const std::string token = ctx.request["token"].toText();
  if (ctx.request.method() != "POST") {
    if (!runtime::peekLinkToken(ctx, "PortalReset", token)) return writeGone(ctx);
    writePortalBox(ctx,
                   "请点击“确定”设置新密码。<form name=\"reset\" method=\"post\" action=\"ResetPassword.asp\">"
                   "<input type=\"hidden\" name=\"token\" value=\"" + html::attr(token) + "\"></form>",
                   "确定", "document.reset.submit()");
    return;
  }
  // Hashed before the link is spent: without a turn in time the link stays
  // good for another try.
  const std::string password = runtime::randomPassword(kPasswordLength);
  const std::optional<std::string> stored = runtime::newPasswordHash(password);
  if (!stored) {
    if (!runtime::peekLinkToken(ctx, "PortalReset", token)) return writeGone(ctx);
    return writePortalBox(ctx, html::text(runtime::kPasswordNotSetText), "确定",
                          runtime::navigateScript("window", "ResetPassword.asp?token=" + urlEncode(token)));
  }
  const std::optional<std::string> account = runtime::takeLinkToken(ctx, "PortalReset", token);
  if (!account) return writeGone(ctx);
  const long long changed =
      ctx.db().execute("UPDATE ZQ_Customer SET UserPassWord = ? WHERE UserName = ? AND AccountState = '1'",
                       {*stored, *account});
  if (changed == 0) return writeGone(ctx);
  // Whoever knew the old password is signed out everywhere.
  runtime::endCustomerSessions(ctx, *account, runtime::OwnSession::Stays);
  writePortalBox(ctx, "您的新密码：" + html::text(password), "确定", runtime::navigateScript("window", "login.asp"));
}

}  // namespace lumora::helpdesk::portal
