// Saves a work stage: adds one for an empty key, else changes the stage of
// that key. The form's checks are made again here.
#include "documents/admin/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/output/ordered_form.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::documents::admin {
namespace {

[[noreturn]] void answer(runtime::PageContext& ctx, std::string_view msg) {
  runtime::messageBoxURL(ctx, 0, msg, "OD_WorkStaglist.asp");
}

}  // namespace

void PQodworkstagdo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC03")) runtime::endPage();
  const std::string key = ctx.request["ODID"].toText();
  const runtime::OrderedInput in = runtime::checkOrderedInput(ctx, {"工作点", "StagName", "OD_WorkStagDo.asp"});
  if (key.empty()) {
    ctx.db().execute("INSERT INTO OD_WorkStag (StagName, OrderNumber, Remark) VALUES (?, ?, ?)",
                     {in.name, in.order, in.remark});
    answer(ctx, "新建工作点成功");
  }
  // A stage deleted since the form was opened is reported, not added again.
  const long long changed = ctx.db().execute(
      "UPDATE OD_WorkStag SET StagName = ?, OrderNumber = ?, Remark = ? WHERE ODID = ?",
      {in.name, in.order, in.remark, whole::readKey(Value(key), whole::kFormKey).value_or(0)});
  if (changed == 0) answer(ctx, "对不起，您要修改的工作点已经不存在。");
  answer(ctx, "更新工作点成功");
}

}  // namespace lumora::documents::admin
