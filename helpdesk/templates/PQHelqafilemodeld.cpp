// Deletes a flow template with all its steps, in one transaction. Request
// flows copied from it keep their own work points.
#include "helpdesk/templates/pages.h"

#include <optional>

#include "helpdesk/templates/templates.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::templates {

void PQHelqafilemodeld::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKQAA09")) runtime::endPage();
  const std::optional<long long> key = ctx.request.number("QAID");
  if (!key) runtime::endPage();
  auto& db = ctx.db();
  {
    // A failure of either statement keeps both: no steps without their
    // template. The page then reports it instead of the success box.
    auto tx = db.begin();
    if (db.execute("DELETE FROM QA_FileModel WHERE QAID = ?", {*key}) == 0)
      runtime::messageBoxURL(ctx, 1, "对不起，您要删除的请求处理流程模板已经不存在。", kTemplateList, runtime::kWholeReturn);
    db.execute("DELETE FROM QA_FileModelDetail WHERE ModelID = ?", {*key});
    tx.commit();
  }
  ctx.conn.reset();
  runtime::messageBoxURL(ctx, 1, "请求处理流程模板删除成功！", kTemplateList, runtime::kWholeReturn);
}

}  // namespace lumora::helpdesk::templates
