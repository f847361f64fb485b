// Takes a handled forgotten-password request out of the queue.
#include "core/users/pages.h"

#include "core/users/password_queue.h"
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
  // A request that has gone already answers as handled.
  if (request && !viewer->mayHandle(*request)) runtime::endPage();
  if (request) ctx.db().execute("DELETE FROM ZQ_LosePassword WHERE ZQID = ?", {*key});
  ctx.response.redirect("MessageBoxURL.asp?msg=" + url::param("系统操作成功！") +
                        "&url=PeopLosePasswordlist.asp");
}

}  // namespace lumora::core::users
