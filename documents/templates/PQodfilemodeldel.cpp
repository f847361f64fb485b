// Deletes a process template with all its work points, in one transaction.
#include "documents/templates/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::templates {

void PQodfilemodeldel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC04")) runtime::endPage();
  const std::optional<long long> key = ctx.request.number("ODID");
  if (!key) runtime::endPage();
  auto& db = ctx.db();
  bool deleted = false;
  {
    // A failure of either statement keeps both: no points without their
    // template. The page then reports it instead of the success box. A
    // number that names no template deletes nothing.
    auto tx = db.begin();
    deleted = db.execute("DELETE FROM OD_FileModel WHERE ODID = ?", {*key}) > 0;
    if (deleted) db.execute("DELETE FROM OD_FileModelDetail WHERE ModelID = ?", {*key});
    tx.commit();
  }
  ctx.conn.reset();
  if (!deleted)
    runtime::messageBoxURL(ctx, 0, "对不起，您要删除的流程模板已经不存在。", "OD_FileModellist.asp");
  runtime::messageBoxURL(ctx, 0, "流程模板删除成功！", "OD_FileModellist.asp");
}

}  // namespace lumora::documents::templates
