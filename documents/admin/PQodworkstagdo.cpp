// Saves a work stage: adds one for an empty key, else changes the stage of
// that key. The form's checks are made again here.
#include "documents/admin/pages.h"

#include "documents/form_checks.h"
#include "runtime/html.h"
#include "runtime/rights.h"
#include "runtime/startup.h"

namespace lumora::documents {
namespace {

constexpr std::string_view kList = "OD_WorkStaglist.asp";

[[noreturn]] void refuse(runtime::PageContext& ctx, std::string_view msg) {
  ctx.response.redirect("MessageBoxReturn.asp?msg=" + url::param(msg));
}

[[noreturn]] void answer(runtime::PageContext& ctx, std::string_view msg) {
  ctx.response.redirect("MessageBoxURL.asp?msg=" + url::param(msg) + "&url=" + std::string(kList));
}

}  // namespace

void PQodworkstagdo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC03")) runtime::endPage();
  auto& in = ctx.request;
  const std::string key = in["ODID"].toText();
  const std::string name = in["StagName"].toText();
  if (name.empty()) refuse(ctx, "请填写工作点名称");
  if (characterCount(name) > 15) refuse(ctx, "工作点名称不能超过15个字");
  const OrderNumber order = readOrderNumber(in["OrderNumber"].toText());
  switch (order.check) {
    case OrderCheck::Empty: refuse(ctx, "请输入合法工作点序号。");
    case OrderCheck::NotNumber: refuse(ctx, "请输入合法工作点序号，工作点序号必须是数字形式。");
    case OrderCheck::Negative: refuse(ctx, "请输入合法工作点序号，工作点序号不能为负数。");
    case OrderCheck::Ok: break;
  }
  const Value remark(in["Remark"].toText());

  if (key.empty()) {
    ctx.db().execute("INSERT INTO OD_WorkStag (StagName, OrderNumber, Remark) VALUES (?, ?, ?)",
                     {name, order.value, remark});
    answer(ctx, "新建工作点成功");
  }
  // A stage deleted since the form was opened is reported, not added again.
  const long long changed = ctx.db().execute(
      "UPDATE OD_WorkStag SET StagName = ?, OrderNumber = ?, Remark = ? WHERE ODID = ?",
      {name, order.value, remark, Value(key).toInt64()});
  if (changed == 0) answer(ctx, "对不起，您要修改的工作点已经不存在。");
  answer(ctx, "更新工作点成功");
}

}  // namespace lumora::documents
