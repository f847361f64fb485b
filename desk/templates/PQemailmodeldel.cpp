// Deletes one template of the signed-in user; a key of another user's
// template deletes nothing and still answers with the list.
#include "desk/templates/pages.h"

#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::desk::templates {

void PQemailmodeldel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx, "PQdbconn2I_init");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value key = ctx.request["ZQID"];
  if (key.toText().empty()) runtime::endPage();
  // A key that is no whole number fails here with the standard error report.
  ctx.db().execute("DELETE FROM ZQ_EmailModel WHERE ZQID = ? AND UserName = ?",
                   {key.toInt64(), ctx.session.get("UserName")});
  ctx.conn.reset();
  ctx.response.redirect("MessageBoxURL.asp?msg=" + url::param("模板删除成功！") + "&url=EmailModellist.asp");
}

}  // namespace lumora::desk::templates
