// Files or renews the one forgotten-password request of an account for the
// administrator. No password travels: the administrator sets a new one.
// The request counts as a visitor's store for the account and his network.
#include "core/login/pages.h"

#include "runtime/access/accounts.h"
#include "runtime/access/login_throttle.h"
#include "runtime/access/other_site.h"
#include "runtime/files/portal_bounds.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::core::login {
namespace {

// The contact line the administrator reads in a small message window.
constexpr long long kRemarkLength = 255;
constexpr std::string_view kNotFound = "您输入的用户名不存在，请重新输入。";
constexpr std::string_view kStored = "操作成功，请您耐心等待!<br>管理员会通知您所需的用户信息！";

}  // namespace

void PQlosepassaction::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx, "PQdbconnI_init");
  runtime::PQuploadclassI_init(ctx);
  // Another site's post files nothing for the administrator.
  if (runtime::isFromOtherSite(ctx)) runtime::messageBoxURL(ctx, 0, runtime::kOtherSiteReset, "losepassword.asp");
  ctx.session.set("islongin", "false");  // a request leaves the session signed out

  const std::string name = ctx.request.form()["username"].toText();
  const Value remark = ctx.request.form()["Remark"];
  if (name.empty()) runtime::messageBoxReturn(ctx, 0, kNotFound);
  if (const auto tooLong = runtime::tooLongField({{"联系方式", remark.toText(), kRemarkLength}}))
    runtime::messageBoxReturn(ctx, 0, *tooLong);
  // A request past the day is refused before the name's gate counts it.
  const runtime::PortalStore store = runtime::postedStore(ctx.request);
  if (const auto past = runtime::portalStoreRefusal(ctx, name, store)) runtime::messageBoxReturn(ctx, 0, *past);
  // A name that is no one's counts as at the sign-in, with the same
  // pauses, and one who must wait for them is told so as there; an
  // account's request is judged by its own bounds alone, so that no pause
  // for such names tells a real user he does not exist.
  const bool asks = !ctx.db()
                         .query("SELECT UserName FROM ZQ_UserInfor WHERE UserName = ? AND " +
                                    runtime::standingSql(runtime::Standing::Staff),
                                {name})
                         .eof();
  if (!asks)
    runtime::messageBoxReturn(ctx, 0, runtime::nobodysRequest(ctx, runtime::LoginKind::Staff, name, kNotFound));

  // A visitor's request counts for the day of the account and his network.
  auto tx = ctx.db().begin();
  if (const auto past = runtime::takePortalStore(ctx, name, store))
    runtime::messageBoxReturn(ctx, 0, *past);
  const db::Recordset open = ctx.db().query(
      "SELECT ZQID FROM ZQ_LosePassword WHERE UserName = ? AND SourceFrom = ? ORDER BY ZQID",
      {name, "1"});
  // The password column stays empty, also over an old request's copy.
  if (open.eof()) {
    ctx.db().execute(
        "INSERT INTO ZQ_LosePassword (UserName, UserPassWord, Remark, SourceFrom)"
        " VALUES (?, ?, ?, ?)",
        {name, "", remark.toText(), "1"});
  } else {
    ctx.db().execute(
        "UPDATE ZQ_LosePassword SET UserName = ?, UserPassWord = ?, Remark = ?, SourceFrom = ?"
        " WHERE ZQID = ?",
        {name, "", remark.toText(), "1", open["ZQID"]});
  }
  tx.commit();
  runtime::messageBoxClose(ctx, 0, kStored);
}

}  // namespace lumora::core::login
