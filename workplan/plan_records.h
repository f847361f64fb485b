// What the plan pages and the progress pages share about a plan: its key as
// the request carries it, who may maintain or view it, its roles, its state
// and the man-days its reports add up to.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files/attachment_store.h"
#include "runtime/frame/page.h"

namespace lumora::workplan {

// The maintenance pages' gate: the session key WorkPlanAuthor must be
// exactly "yes"; otherwise the page ends with nothing written.
void requirePlanAuthor(runtime::PageContext& ctx);

// The account "sa" or a holder of CHKPMM07: maintains every plan.
bool isPlanAdministrator(runtime::PageContext& ctx);

enum class Reach {
  PlanItself,  // a maintain token on the plan or on one of its ancestors
  BelowToken,  // a token on one of its ancestors only (edit, delete, rights)
};

// Whether the user may maintain the plan: administrators always; others by
// a "CHKPMC"+key token found climbing the stored parent chain (a loop or a
// chain past the walk limit stops the climb). A missing row ends the climb.
bool mayMaintainPlan(runtime::PageContext& ctx, long long plan, Reach reach);

// The view tokens "CHKPMS"+key of the signed-in user, read once for a list
// of many plans: "sa" holds every token; others what one of the positions
// in OADuty lists.
class ViewTokens {
 public:
  explicit ViewTokens(runtime::PageContext& ctx);
  bool mayView(long long plan) const;

 private:
  bool everything_ = false;
  std::vector<std::string> lists_;
};

// The refusal box of the maintenance pages; ends the page.
[[noreturn]] void refuseNoRight(runtime::PageContext& ctx);

// Whether the account is one of the ";"-joined responsible persons (in any
// letter case, with or without the outer ";"); an empty list or account
// names nobody.
bool isResponsible(std::string_view userList, std::string_view account);

// "正在进行", "申请完成", "审批通过", "计划中止" for "0" to "3"; "" otherwise.
std::string_view stateText(const Value& isCheck);

// The sum of the plan's own report man-days above 0. A stored value that
// is no number throws VbError 13.
double actualManDays(runtime::PageContext& ctx, long long plan);

// "2026-3-7": the date the action forms offer.
std::string plainDate(const Date& d);

// The OA_ProAttachments rows of one kind of owner, `type` "1" a plan's
// (owner OA_Work_Plan) and "2" a report's (OA_WorkPlan_Report), with the
// owner kind's name rule.
runtime::AttachmentTable proAttachments(std::string type, std::string ownerTable,
                                        std::function<std::string(long long, long long, std::string_view)> name);

}  // namespace lumora::workplan
