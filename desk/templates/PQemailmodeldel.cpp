// Deletes one template of the signed-in user; a key of another user's
// template, or of one that has gone, deletes nothing and is reported.
#include "desk/templates/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/startup.h"

namespace lumora::desk::templates {

void PQemailmodeldel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx, "PQdbconn2I_init");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value key = ctx.request["ZQID"];
  if (key.toText().empty()) runtime::endPage();
  // A key that is no whole number fails here with the standard error report.
  std::vector<std::string> freed;
  bool deleted = false;
  {
    auto tx = ctx.db().begin();
    deleted = ctx.db().execute("DELETE FROM ZQ_EmailModel WHERE ZQID = ? AND UserName = ?",
                               {key.toInt64(), ctx.session.get("UserName")}) > 0;
    if (deleted) freed = runtime::dropPictures(ctx, Value(key.toInt64()), runtime::kMailTemplatePictures.sources);
    tx.commit();
  }
  runtime::removeUploads(ctx, freed);
  ctx.conn.reset();
  if (!deleted)
    runtime::messageBoxURL(ctx, 0, "对不起，您要删除的邮件模板已经不存在。", "EmailModellist.asp");
  runtime::messageBoxURL(ctx, 0, "模板删除成功！", "EmailModellist.asp");
}

}  // namespace lumora::desk::templates
