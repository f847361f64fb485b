// Takes a handled forgotten-password request out of the queue.
#include "core/users/pages.h"

#include "core/users/password_queue.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::core::users {

void PQpassworddel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::optional<QueueViewer> viewer = queueViewer(ctx);
  if (!viewer) runtime::endPage();
  const std::optional<Value> key = requestKey(ctx.request["ZQID"]);
  if (!key) runtime::endPage();
  const std::optional<db::Row> request = queuedRequest(ctx, *key);
  if (request && !viewer->mayHandle(*request)) runtime::endPage();
  // A request handled meanwhile is reported, not handled twice.
  if (!request || ctx.db().execute("DELETE FROM ZQ_LosePassword WHERE ZQID = ?", {*key}) == 0)
    runtime::messageBoxURL(ctx, 0, "对不起，您要处理的忘记密码申请已经不存在。", "PeopLosePasswordlist.asp");
  runtime::messageBoxURL(ctx, 0, "系统操作成功！", "PeopLosePasswordlist.asp");
}

}  // namespace lumora::core::users
