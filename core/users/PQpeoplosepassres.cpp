// The window of one forgotten-password request: the account and the note,
// and a reset that gives the account a new password, shown once here.
// No stored password is ever shown.
#include "core/users/pages.h"

#include "core/users/password_queue.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/new_password.h"
#include "runtime/access/password.h"
#include "runtime/frame/startup.h"
#include "runtime/people/user_removal.h"

namespace lumora::core::users {

void PQpeoplosepassres::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  const std::optional<QueueViewer> viewer = queueViewer(ctx);
  if (!viewer) runtime::endPage();
  const std::optional<Value> key = requestKey(ctx.request["ZQID"]);
  if (!key) runtime::endPage();
  const std::optional<db::Row> request = queuedRequest(ctx, *key);
  if (!request || !viewer->mayHandle(*request) || request->operator[]("Account").isNull())
    runtime::endPage();
  const std::string account = (*request)["Account"].toText();
  // Only sa itself sets a new password for sa.
  if (runtime::isBuiltInAdmin(account) && ctx.session.get("UserName").toText() != "sa")
    runtime::endPage();

  ctx.response.setCacheControl("no-store");
  const std::string who = "用户账号：" + html::text(account);
  const std::string note = "<br>联系方式：" + html::text((*request)["Remark"]);
  if (ctx.request.method() != "POST" || ctx.request.form()["Reset"].isBlank()) {
    runtime::writeMessageBox(
        ctx, {who + note +
                  "<br><form method=\"post\" action=\"PeopLosePasswordReset.asp\">"
                  "<input type=\"hidden\" name=\"ZQID\" value=\"" + (*key).toText() +
                  "\"><input type=\"submit\" name=\"Reset\" value=\"重置密码\" class=\"buttons02\"></form>",
              true, "关闭此窗口", "window.close()"});
    return;
  }
  const std::string password = runtime::randomPassword();
  const std::optional<std::string> stored = runtime::newPasswordHash(password);
  if (!stored) {
    runtime::writeMessageBox(ctx, {who + "<br>" + std::string(runtime::kPasswordNotSetText) + note, true,
                                   "关闭此窗口", "window.close()"});
    return;
  }
  // A password is shown only when it was set.
  if (ctx.db().execute("UPDATE ZQ_UserInfor SET UserPassWord = ? WHERE UserName = ?", {*stored, account}) == 0) {
    runtime::writeMessageBox(ctx, {"对不起，您要修改的记录不存在。", true, "关闭此窗口", "window.close()"});
    return;
  }
  runtime::endStaffSessions(ctx, account, runtime::OwnSession::Stays);
  runtime::writeMessageBox(ctx, {who + "<br>新密码：" + html::text(password) + note, true,
                                 "关闭此窗口", "window.close()"});
}

}  // namespace lumora::core::users
