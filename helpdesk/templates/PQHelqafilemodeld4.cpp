// Saves a flow template: adds one for an empty key, else changes the
// template of that key. Its default mark is its own; the others keep theirs.
// The form's checks are made again here.
#include "helpdesk/templates/pages.h"

#include <optional>

#include "helpdesk/templates/templates.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::templates {

void PQHelqafilemodeld4::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKQAA09")) runtime::endPage();
  auto& in = ctx.request;
  const std::string keyText = in["QAID"].toText();
  const std::optional<long long> key = in.number("QAID");
  if (!keyText.empty() && !key) runtime::endPage();
  const runtime::OrderedInput input = runtime::checkOrderedInput(ctx, kTemplateForm);
  const std::string isDefault = in["IsDefault"].toText();
  if (isDefault != "1" && isDefault != "0") runtime::refusePost(ctx, kTemplateForm.refusal, "请选择默认模板。");
  if (!key) {
    ctx.db().execute("INSERT INTO QA_FileModel (ModelName, OrderNumber, Remark, IsDefault) VALUES (?, ?, ?, ?)",
                     {input.name, input.order, input.remark, isDefault});
    runtime::messageBoxURL(ctx, 1, "新建请求处理流程模板成功", kTemplateList, runtime::kWholeReturn);
  }
  // A template deleted since the form was opened is reported: added again
  // it would come back without its steps.
  if (ctx.db().execute("UPDATE QA_FileModel SET ModelName = ?, OrderNumber = ?, Remark = ?, IsDefault = ?"
                       " WHERE QAID = ?",
                       {input.name, input.order, input.remark, isDefault, *key}) == 0)
    runtime::messageBoxURL(ctx, 1, "对不起，您要修改的请求处理流程模板已经不存在。", kTemplateList, runtime::kWholeReturn);
  runtime::messageBoxURL(ctx, 1, "更新请求处理流程模板成功", kTemplateList, runtime::kWholeReturn);
}

}  // namespace lumora::helpdesk::templates
