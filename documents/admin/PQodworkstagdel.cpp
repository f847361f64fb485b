// Deletes one work stage, unless a template or a document's flow still
// names it: those points would lose their stage.
#include "documents/admin/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::admin {

void PQodworkstagdel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC03")) runtime::endPage();
  const std::optional<long long> key = ctx.request.number("ODID");
  if (!key) runtime::endPage();
  auto& db = ctx.db();
  bool inUse = false, deleted = false;
  {
    // The stage row is locked first, as the point saves lock it before
    // they name it: no point can come to name the stage between the check
    // and the delete.
    auto tx = db.begin();
    db.execute("UPDATE OD_WorkStag SET OrderNumber = OrderNumber WHERE ODID = ?", {*key});
    inUse = !db.query("SELECT ODID FROM OD_FileModelDetail WHERE WorkStag = ? LIMIT 1", {*key}).eof() ||
            !db.query("SELECT ODID FROM OD_Sequence WHERE WorkStag = ? LIMIT 1", {*key}).eof();
    if (!inUse) deleted = db.execute("DELETE FROM OD_WorkStag WHERE ODID = ?", {*key}) > 0;
    tx.commit();
  }
  ctx.conn.reset();
  const std::string_view msg = inUse     ? "该工作点正在被流程模板或公文流程使用，不能删除！"
                               : deleted ? "工作点删除成功！"
                                         : "对不起，您要删除的工作点已经不存在。";
  runtime::messageBoxURL(ctx, 0, msg, "OD_WorkStaglist.asp");
}

}  // namespace lumora::documents::admin
