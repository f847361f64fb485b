// The notifier's account check over ZQ_UserInfor, throttled as the login
// is: by account and address, and by address.
#include "messaging/statusbar/notifier_account.h"

#include "runtime/access/accounts.h"
#include "runtime/access/login_throttle.h"
#include "runtime/access/password.h"

namespace lumora::messaging::statusbar {

std::optional<NotifierAccount> checkNotifierAccount(runtime::PageContext& ctx) {
  using runtime::LoginKind;
  const std::string name = ctx.request["UserName"].toText();
  const std::string password = ctx.request["PassWord"].toText();
  const std::string address = ctx.request.serverVariable("REMOTE_ADDR");
  const std::string accountKey = toLowerAscii(name);
  if (runtime::loginPaused(ctx, LoginKind::Staff, accountKey, address)) return std::nullopt;
  const db::Recordset rs = ctx.db().query(
      "SELECT UserName, UserPassWord, DepartMentID, Duty FROM ZQ_UserInfor"
      " WHERE UserName = ? AND " + runtime::standingSql(runtime::Standing::Acts),
      {name});
  int matches = 0;
  std::optional<NotifierAccount> found;
  bool exists = false;
  for (const auto& row : rs) {
    exists = true;
    const Value& stored = row["UserPassWord"];
    if (stored.isNull() || !runtime::verifyPassword(password, stored.toText())) continue;
    ++matches;
    found = NotifierAccount{row["UserName"].toText(), row["DepartMentID"].toText(), row["Duty"].toText()};
  }
  if (matches == 1) {
    runtime::clearLoginFailures(ctx, LoginKind::Staff, accountKey, address);
    return found;
  }
  runtime::recordLoginFailure(ctx, LoginKind::Staff, exists ? accountKey : std::string(), address);
  return std::nullopt;
}

}  // namespace lumora::messaging::statusbar
