// Deletes one work point. Template steps and request flows that name it
// keep their rows and show the work point as unknown.
#include "helpdesk/settings/pages.h"

#include <optional>

#include "helpdesk/settings/work_points.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::settings {

void PQHelqaworkstagde::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKQAA09")) runtime::endPage();
  const std::optional<long long> key = ctx.request.number("QAID");
  if (!key) runtime::endPage();
  const long long deleted = ctx.db().execute("DELETE FROM QA_WorkStag WHERE QAID = ?", {*key});
  ctx.conn.reset();
  if (deleted == 0) runtime::messageBoxURL(ctx, 1, "对不起，您要删除的请求处理工作点已经不存在。", kWorkPointList, runtime::kWholeReturn);
  runtime::messageBoxURL(ctx, 1, "请求处理工作点删除成功！", kWorkPointList, runtime::kWholeReturn);
}

}  // namespace lumora::helpdesk::settings
