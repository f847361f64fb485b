// Saves a work point: adds one for an empty key, else changes the work point
// of that key. The form's checks are made again here.
#include "helpdesk/settings/pages.h"

#include <optional>

#include "helpdesk/settings/work_points.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::settings {

void PQHelqaworkstagdo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKQAA09")) runtime::endPage();
  const std::string keyText = ctx.request["QAID"].toText();
  const std::optional<long long> key = ctx.request.number("QAID");
  if (!keyText.empty() && !key) runtime::endPage();
  const runtime::OrderedInput in = runtime::checkOrderedInput(ctx, kWorkPointForm);
  if (!key) {
    ctx.db().execute("INSERT INTO QA_WorkStag (StagName, OrderNumber, Remark) VALUES (?, ?, ?)",
                     {in.name, in.order, in.remark});
    runtime::messageBoxURL(ctx, 1, "新建请求处理工作点成功", kWorkPointList, runtime::kWholeReturn);
  }
  // A work point deleted since the form was opened is reported, not added again.
  if (ctx.db().execute("UPDATE QA_WorkStag SET StagName = ?, OrderNumber = ?, Remark = ? WHERE QAID = ?",
                       {in.name, in.order, in.remark, *key}) == 0)
    runtime::messageBoxURL(ctx, 1, "对不起，您要修改的请求处理工作点已经不存在。", kWorkPointList, runtime::kWholeReturn);
  runtime::messageBoxURL(ctx, 1, "更新请求处理工作点成功", kWorkPointList, runtime::kWholeReturn);
}

}  // namespace lumora::helpdesk::settings
