// The completion steps of a plan: its responsible persons apply for
// completion, change or withdraw the application; its sponsor approves or
// withdraws the approval. Each step is taken only from the state that
// offers it, and only if the plan is still in that state when it is saved.
#include "workplan/progress/pages.h"

#include <string>

#include "runtime/frame/startup.h"
#include "workplan/plan_records.h"
#include "workplan/progress/action_form.h"

namespace lumora::workplan::progress {
namespace {

enum class Role { Responsible, Sponsor, Either };

struct Action {
  std::string_view source;
  Role role;
  std::string_view states;  // the states it may start from
  std::string_view to;
};

constexpr Action kActions[] = {
    {"finish", Role::Responsible, "01", "1"},
    {"notfinish", Role::Responsible, "1", "0"},
    {"check", Role::Sponsor, "1", "2"},
    {"nonecheck", Role::Sponsor, "2", "1"},
};

const Action* actionOf(const std::string& source) {
  for (const Action& a : kActions)
    if (a.source == source) return &a;
  return nullptr;
}

}  // namespace

void PQWoroaapply::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const ActionPlan plan = loadActionPlan(ctx);
  const std::string user = ctx.session.get("UserName").toText();
  const std::string source = ctx.request["source"].toText();
  const Action* action = actionOf(source);

  const bool responsible = isResponsible(plan.userList.toText(), user);
  const bool sponsor = !user.empty() && plan.sponsor.isText() && plan.sponsor.text() == user;
  const Role role = action ? action->role : Role::Either;
  const bool admitted = role == Role::Responsible ? responsible : role == Role::Sponsor ? sponsor : responsible || sponsor;
  if (!admitted) refuseActor(ctx);
  const std::string state = plan.isCheck.toText();
  if (action && (state.size() != 1 || action->states.find(state) == std::string_view::npos)) refuseState(ctx);

  if (ctx.request["save"].toText() == "true") {
    if (!action) closeActionWindow(ctx);  // no action named: nothing to change
    const bool moved = action->source == "finish"
                           ? moveState(ctx, plan.key, state, action->to, "Ousername = ?, ODate = ?",
                                       {user, ctx.request["ODate"].toText()})
                           : moveState(ctx, plan.key, state, action->to);
    if (!moved) refuseState(ctx);
    closeActionWindow(ctx);
  }

  ActionForm form{"OA_Apply.asp", "完成申请人：", "完成时间：", source == "finish" ? "ODate" : "", "请输入正确的完成时间", {}, 0};
  form.date = plan.oDate.isBlank() ? plainDate(ctx.now()) : plan.oDate.toText();
  // The man-days are shown only: a bad report value is reported and keeps no action from being taken.
  form.manDays = runtime::guard(ctx, "I_init", [&] { return actualManDays(ctx, plan.key); });
  writeActionForm(ctx, plan, form);
}

}  // namespace lumora::workplan::progress
