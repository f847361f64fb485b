// Stops a running plan or resumes a stopped one, for the plan's sponsor
// alone. The step is taken only from the state that offers it, and only if
// the plan is still in that state when it is saved.
#include "workplan/progress/pages.h"

#include <string>

#include "runtime/frame/startup.h"
#include "workplan/plan_records.h"
#include "workplan/progress/action_form.h"

namespace lumora::workplan::progress {

void PQWorkplanoastop::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const ActionPlan plan = loadActionPlan(ctx);
  const std::string user = ctx.session.get("UserName").toText();
  if (user.empty() || !plan.sponsor.isText() || plan.sponsor.text() != user) refuseActor(ctx);
  // Only "start", exactly, resumes; anything else stops.
  const bool resume = ctx.request["source"].toText() == "start";
  const std::string_view from = resume ? "3" : "0";
  if (plan.isCheck.toText() != from) refuseState(ctx);

  if (ctx.request["save"].toText() == "true") {
    if (!moveState(ctx, plan.key, from, resume ? "0" : "3", "Ousername = ?, DDate = ?",
                   {user, ctx.request["DDate"].toText()}))
      refuseState(ctx);
    closeActionWindow(ctx);
  }

  ActionForm form{"OA_Stop.asp", "中止人：", "中止日期：", "Ddate", "请输入正确的中止", {}, 0};
  form.date = plainDate(ctx.now());
  form.manDays = runtime::guard(ctx, "I_init", [&] { return actualManDays(ctx, plan.key); });
  writeActionForm(ctx, plan, form);
}

}  // namespace lumora::workplan::progress
