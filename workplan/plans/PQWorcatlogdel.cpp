// Deletes one plan with its whole sub-tree, its reports, attachment files and
// right tokens, for a maintainer of that plan. A key that names no plan
// deletes nothing and says so; a failed delete is reported, never shown as
// success.
#include "workplan/plans/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/files/recursive_deletes.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "workplan/plan_records.h"
#include "platform/value/whole.h"

namespace lumora::workplan::plans {
namespace {

constexpr std::string_view kBack = "Workplan/CatlogListWait.asp";

[[noreturn]] void answer(runtime::PageContext& ctx, std::string_view msg) {
  runtime::messageBoxURL(ctx, 1, msg, kBack);
}

}  // namespace

void PQWorcatlogdel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  requirePlanAuthor(ctx);
  const std::optional<long long> key = whole::read(ctx.request["ZQID"], whole::kKey);
  if (!key) runtime::endPage();
  const long long plan = *key;
  if (ctx.db().query("SELECT ZQID FROM OA_Work_Plan WHERE ZQID = ?", {plan}).eof())
    answer(ctx, "对不起，该计划在数据库中已经不存在！");
  if (!mayMaintainPlan(ctx, plan, Reach::BelowToken)) refuseNoRight(ctx);
  if (!runtime::deleteworkplan(ctx, plan)) return;  // the failure stands reported on the page
  answer(ctx, "计划列表删除成功！");
}

}  // namespace lumora::workplan::plans
