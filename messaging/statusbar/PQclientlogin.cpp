// The notifier's launch page: checks the account itself and posts the login
// check a one-time token in place of the password, so the password never
// stands in the page; a progress display runs until the answer arrives.
// One who must wait gets the login's wait box instead.
#include "messaging/statusbar/notifier_account.h"
#include "messaging/statusbar/pages.h"

#include "runtime/access/login_token.h"
#include "runtime/access/other_site.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::statusbar {

void PQclientlogin::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx, "PQclientlogin.I_init");
  // Another site's request gets no page that would post on to the login
  // check from here.
  if (runtime::isFromOtherSite(ctx)) runtime::messageBoxURL(ctx, 0, runtime::kOtherSiteSignIn, "login.asp");
  runtime::Verdict verdict;
  const std::optional<NotifierAccount> account = checkNotifierAccount(ctx, &verdict);
  // One who must wait is told so as the login tells it, not sent on to be
  // told his password is wrong.
  if (verdict.judged == runtime::Judged::Waits)
    runtime::messageBoxURL(ctx, 0, runtime::waitText(verdict, runtime::LoginKind::Staff), "login.asp");
  // Refused: the post carries no token, and the login check refuses it
  // without a test (this check has counted the attempt).
  const std::string token = account ? runtime::issueLoginToken(ctx, account->account) : std::string();
  auto& out = ctx.response;
  out.write("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
            "<title></title>\r\n</head>\r\n");
  out.write("<body text=\"#000000\" background=\"images/pqbj.gif\">\r\n");
  out.write("<p>&nbsp;</p>\r\n");
  out.write("<p align=\"center\"><font color=\"gold\" size=\"2\">正在启动系统，请稍后...</font></p>\r\n");
  out.write("<form name=\"loading\">\r\n<p align=\"center\">\r\n"
            "<input type=\"text\" name=\"chart\" size=\"46\" style=\"font-family:Arial; font-weight:bolder;"
            " color:yellow; background-color:#336699; padding:0px; border-style:none;\"><br>\r\n"
            "<input type=\"text\" name=\"percent\" size=\"46\" style=\"color:yellow; text-align:center;"
            " background-color:#336699; border-style:none;\">\r\n</p>\r\n</form>\r\n");
  out.write("<script language=\"javascript\">\r\n"
            "var bar = 0;\r\nvar line = \"||\";\r\nvar amount = \"||\";\r\ncount();\r\n"
            "function count() {\r\n"
            "  bar = bar + 2;\r\n  amount = amount + line;\r\n"
            "  document.loading.chart.value = amount;\r\n"
            "  document.loading.percent.value = bar + \"%\";\r\n"
            "  if (bar < 99) setTimeout(\"count()\", 10);\r\n}\r\n</script>\r\n");
  out.write("<form action=\"loginverify.asp\" method=\"post\" id=\"login\" name=\"login\">\r\n");
  out.write("<input type=\"hidden\" name=\"source\" value=\"MONITOR\">\r\n");
  out.write("<input type=\"hidden\" name=\"username\" value=\"" + html::attr(ctx.request["UserName"].toText()) +
            "\">\r\n");
  out.write("<input type=\"hidden\" name=\"token\" value=\"" + html::attr(token) + "\">\r\n");
  out.write("</form>\r\n<script language=\"javascript\">\r\ndocument.login.submit();\r\n</script>\r\n");
  out.write("</body>\r\n</html>\r\n");
}

}  // namespace lumora::messaging::statusbar
