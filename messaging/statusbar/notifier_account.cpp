// The notifier's account check over ZQ_UserInfor, throttled as the login
// is, through the same counts.
#include "messaging/statusbar/notifier_account.h"

#include "runtime/access/accounts.h"
#include "runtime/access/login_throttle.h"
#include "runtime/access/other_site.h"
#include "runtime/access/password.h"

namespace lumora::messaging::statusbar {

std::optional<NotifierAccount> checkNotifierAccount(runtime::PageContext& ctx, runtime::Verdict* verdict,
                                                    bool waitsOutPause) {
  if (verdict) *verdict = {runtime::Judged::Fails, 0};
  if (runtime::isFromOtherSite(ctx)) return std::nullopt;
  const std::string name = ctx.request["UserName"].toText();
  // No account has an empty name: refused with no test and no count.
  if (name.empty()) return std::nullopt;
  const std::string password = ctx.request["PassWord"].toText();
  // The unique index on the name gives one row at most.
  const db::Recordset rs = ctx.db().query(
      "SELECT UserName, UserPassWord, DepartMentID, Duty FROM ZQ_UserInfor"
      " WHERE UserName = ? AND " + runtime::standingSql(runtime::Standing::Acts),
      {name});
  const std::string accountKey = rs.eof() ? std::string() : toLowerAscii(rs["UserName"].toText());
  const runtime::LoginAttempt attempt = runtime::loginAttempt(ctx, runtime::LoginKind::Staff, accountKey, name);
  const runtime::Verdict judged = runtime::judgeAttempt(ctx, attempt, [&] {
    return !rs.eof() && !rs["UserPassWord"].isNull() ? runtime::verifyPassword(password, rs["UserPassWord"].toText())
                                                     : runtime::verifyPasswordOfNoAccount(password);
  }, waitsOutPause);
  if (verdict) *verdict = judged;
  if (judged.judged != runtime::Judged::Passes) return std::nullopt;
  return NotifierAccount{rs["UserName"].toText(), rs["DepartMentID"].toText(), rs["Duty"].toText()};
}

}  // namespace lumora::messaging::statusbar
