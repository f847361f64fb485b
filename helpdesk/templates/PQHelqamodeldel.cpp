// Deletes one step of a template; the others keep their numbers. The box
// leads back to the template's step list under the template's own name.
#include "helpdesk/templates/pages.h"

#include <optional>

#include "helpdesk/templates/templates.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::templates {

void PQHelqamodeldel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKQAA09")) runtime::endPage();
  const std::optional<long long> key = ctx.request.number("QAID");
  const std::optional<long long> model = ctx.request.number("ModelID");
  if (!key || !model) runtime::endPage();
  auto& db = ctx.db();
  // Only a step of the template named: the key alone never deletes.
  const long long deleted = db.execute("DELETE FROM QA_FileModelDetail WHERE QAID = ? AND ModelID = ?", {*key, *model});
  const Value name = db.scalar("SELECT ModelName FROM QA_FileModel WHERE QAID = ?", {*model});
  ctx.conn.reset();
  const std::string modelText = std::to_string(*model);
  if (deleted == 0) answerToStepList(ctx, "对不起，您要删除的工作点已经不存在。", modelText, name.toText());
  answerToStepList(ctx, "删除工作点成功", modelText, name.toText());
}

}  // namespace lumora::helpdesk::templates
