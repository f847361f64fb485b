// Mails an active customer a link that sets a new password. No password
// travels: the link carries a one-time token, good for an hour, and its
// page shows the new password once; a newer link voids the older ones. The
// mail goes from the installation's sender, never from the customer's own
// address, and at most a few times an hour to one account or from one
// client address, so that the page mails nobody's box full.
#include "helpdesk/portal/pages.h"

#include <string>
#include <utility>

#include "helpdesk/portal/portal_boxes.h"
#include "platform/value/vb.h"
#include "runtime/access/link_tokens.h"
#include "runtime/access/login_throttle.h"
#include "runtime/access/other_site.h"
#include "runtime/files/portal_bounds.h"
#include "runtime/frame/helpers.h"
#include "runtime/frame/shared_values.h"
#include "runtime/frame/startup.h"
#include "runtime/messages/mail_helpers.h"
#include "runtime/text/account_lists.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::portal {
namespace {

constexpr std::string_view kUnknown = "您输入的用户名不存在，请重新输入。";
constexpr std::string_view kRecentlySent = "一小时内已发送过密码重置邮件，请查看您的邮箱或稍后再试。";
constexpr std::string_view kNotSent = "对不起，密码重置邮件没有发出，请稍后再试。";
constexpr int kLinkSeconds = 3600;

// The site's public address with one "/" at its end.
std::string siteRoot(const runtime::Settings& s) {
  std::string root = s.siteURL;
  if (root.empty() || root.back() != '/') root += '/';
  return root;
}

// The mails of the key's hour as "<mails> <start of the hour>": the hour
// the value holds, or a new one from now.
std::pair<long long, Date> hourOf(const std::optional<std::string>& v, const Date& now) {
  if (!v) return {0, now};
  const auto blank = v->find(' ');
  const std::optional<Date> from = blank == std::string::npos ? std::nullopt : Date::parse(v->substr(blank + 1));
  if (!from || vb::dateDiff("s", *from, now) >= 3600) return {0, now};
  return {std::atoll(v->c_str()), *from};
}

// Takes one of the mails the key may send within its hour, as one step on
// every host.
bool takeMail(runtime::PageContext& ctx, const std::string& key, int perHour) {
  bool taken = false;
  const Date now = ctx.now();
  runtime::sharedValues(ctx).update(key, [&](const std::optional<std::string>& v) -> std::optional<std::string> {
    const auto [mails, start] = hourOf(v, now);
    taken = mails < perHour;
    if (!taken) return v;
    return std::to_string(mails + 1) + " " + start.iso();
  });
  return taken;
}

// Whether the key's hour holds a mail.
bool mailedThisHour(runtime::PageContext& ctx, const std::string& key) {
  return hourOf(runtime::sharedValues(ctx).get(key), ctx.now()).first > 0;
}

// Gives back a mail taken for a request that another quota then refused,
// or for one that did not go.
void giveBackMail(runtime::PageContext& ctx, const std::string& key) {
  const Date now = ctx.now();
  runtime::sharedValues(ctx).update(key, [&](const std::optional<std::string>& v) -> std::optional<std::string> {
    const auto [mails, start] = hourOf(v, now);
    if (mails <= 0) return v;
    return std::to_string(mails - 1) + " " + start.iso();
  });
}

std::string mailBody(runtime::PageContext& ctx, const std::string& postedName, const std::string& link) {
  const Date today = ctx.now();
  return "账号：" + html::text(postedName) + "<br>密码：<a href=\"" + html::attr(link) + "\">" + html::text(link) +
         "</a><br><br>&nbsp;&nbsp;" + html::text(ctx.sys.IncName.toText()) + "客户服务中心<br><br>&nbsp;&nbsp;" +
         std::to_string(today.year) + "年" + std::to_string(today.month) + "月" + std::to_string(today.day) + "日";
}

}  // namespace

void PQSyslosepassacti::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  // Another site's post mails nobody and changes nothing.
  if (runtime::isFromOtherSite(ctx)) runtime::messageBoxURL(ctx, 0, runtime::kOtherSiteReset, "losepassword.asp");
  ctx.session.set("islongin", "false");

  const std::string name = ctx.request.form()["username"].toText();
  if (name.empty()) runtime::messageBoxReturn(ctx, 0, kUnknown);
  const db::Recordset rs = ctx.db().query(
      "SELECT UserName, EmailAddress FROM ZQ_Customer WHERE UserName = ? AND AccountState = '1'", {name});
  // A name that is no one's counts as at the portal's sign-in, with the
  // same pauses, and one who must wait for them is told so as there; an
  // account's request is judged by its own bounds alone, so that no pause
  // for such names tells a customer he does not exist.
  if (rs.eof())
    runtime::messageBoxReturn(ctx, 0, runtime::nobodysRequest(ctx, runtime::LoginKind::Customer, name, kUnknown));
  // The day's bound counts for the account and its network.
  const runtime::PortalStore store = runtime::postedStore(ctx.request);
  if (const auto past = runtime::portalStoreRefusal(ctx, rs["UserName"].toText(), store))
    runtime::messageBoxReturn(ctx, 0, *past);

  // A stored address that is no plain address never reaches the sender.
  const std::string address = vb::trim(rs["EmailAddress"].toText());
  if (!runtime::isEmailAddress(address)) {
    runtime::reportError(ctx, "I_init", vberr::kInvalidCall, "The customer's e-mail address is not valid");
    runtime::endPage();
  }
  // A mail counts as a store of the account's day and its network's; one
  // past the day was refused before it takes either hour's quota.
  const std::string account = rs["UserName"].toText();
  // A request past its hour's mails counts in neither quota, so refusals
  // never stretch the wait. By the sign-in's network: an IPv6 sender's /64s
  // of one /48 are one. The account's quota holds only the mails that
  // went, so a refusal says one went only when one did.
  const runtime::Settings& settings = ctx.env.settings;
  const std::string byAddress = "PortalResetMails.address " + runtime::portalNetwork(ctx);
  const std::string byAccount = "PortalResetMails.account " + runtime::accountKey(account);
  const auto refuse = [&]() -> std::string_view { return mailedThisHour(ctx, byAccount) ? kRecentlySent : kNotSent; };
  if (!takeMail(ctx, byAddress, settings.portalResetMailsPerAddress)) runtime::messageBoxReturn(ctx, 0, refuse());
  if (!takeMail(ctx, byAccount, settings.portalResetMailsPerAccount)) {
    giveBackMail(ctx, byAddress);
    runtime::messageBoxReturn(ctx, 0, refuse());
  }
  {
    auto tx = ctx.db().begin();
    if (const auto past = runtime::takePortalStore(ctx, account, store)) {
      tx.rollback();
      giveBackMail(ctx, byAddress);
      giveBackMail(ctx, byAccount);
      runtime::messageBoxReturn(ctx, 0, *past);
    }
    tx.commit();
  }
  const std::string token = runtime::issueLinkToken(ctx, "PortalReset", rs["UserName"].toText(), kLinkSeconds);
  const std::string link = siteRoot(ctx.env.settings) + "customerhome/systemfile/ResetPassword.asp?token=" + token;
  const Value sent = runtime::cdonts(ctx, Value("客户服务中心登录密码"), Value(mailBody(ctx, name, link)), Value(address));
  // cdonts wrote the error report of a failed send. A mail that did not go
  // keeps its place in the network's hour (its sender may not try again at
  // will) but not in the account's.
  if (!(sent.isText() && sent.text() == "OK")) {
    giveBackMail(ctx, byAccount);
    runtime::endPage();
  }
  runtime::messageBoxURL(ctx, 0, "密码发送到邮箱中。", "../first.htm", runtime::kWholeReturn);
}

}  // namespace lumora::helpdesk::portal
