// Saves a process template's head: adds one for an empty key, else changes
// the template of that key. The form's checks are made again here.
#include "documents/templates/pages.h"

#include "documents/templates/work_points.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::documents::templates {
namespace {

[[noreturn]] void answer(runtime::PageContext& ctx, std::string_view msg) {
  runtime::messageBoxURL(ctx, 0, msg, "OD_FileModellist.asp");
}

}  // namespace

void PQodfilemodeldo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC04")) runtime::endPage();
  const std::string key = ctx.request["ODID"].toText();
  const runtime::OrderedInput in = runtime::checkOrderedInput(ctx, kTemplateForm);
  if (key.empty()) {
    ctx.db().execute("INSERT INTO OD_FileModel (ModelName, OrderNumber, Remark) VALUES (?, ?, ?)",
                     {in.name, in.order, in.remark});
    answer(ctx, "新建流程模板成功");
  }
  // A template deleted since the form was opened is reported: added again
  // it would come back without its work points.
  const long long changed = ctx.db().execute(
      "UPDATE OD_FileModel SET ModelName = ?, OrderNumber = ?, Remark = ? WHERE ODID = ?",
      {in.name, in.order, in.remark, whole::readKey(Value(key), whole::kFormKey).value_or(0)});
  if (changed == 0) answer(ctx, "对不起，您要修改的流程模板已经不存在。");
  answer(ctx, "更新流程模板成功");
}

}  // namespace lumora::documents::templates
