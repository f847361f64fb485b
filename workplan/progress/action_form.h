// What the completion page and the stop page share: the plan they act on,
// their refusals, the answer that reloads the progress list and closes the
// pop-up, and the small form both show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/frame/page.h"

namespace lumora::workplan::progress {

struct ActionPlan {
  long long key = 0;
  Value name, userList, sponsor, isCheck, oDate;
};

// The plan named by the request value ZQID; when the value is no whole
// number or names no row, the not-found text ends the page.
ActionPlan loadActionPlan(runtime::PageContext& ctx);

// "您没有权利提交完成申请！" as the whole answer; ends the page.
[[noreturn]] void refuseActor(runtime::PageContext& ctx);
// The plan's state does not allow the action; ends the page.
[[noreturn]] void refuseState(runtime::PageContext& ctx);
// Reloads the progress list that opened the pop-up, closes it, ends the page.
[[noreturn]] void closeActionWindow(runtime::PageContext& ctx);

// Sets IsCheck and the given columns when the plan is still in `from`;
// false when its state changed meanwhile (nothing written). Column names
// come from the calling code, never from the request.
bool moveState(runtime::PageContext& ctx, long long plan, std::string_view from, std::string_view to,
               std::string_view setColumns = {}, const std::vector<Value>& values = {});

struct ActionForm {
  std::string_view page;        // the form's own address
  std::string_view actorLabel;  // "完成申请人：" or "中止人："
  std::string_view dateLabel;   // "完成时间：" or "中止日期："
  std::string_view dateField;   // "ODate", "Ddate"; "" shows the date as text
  std::string_view dateMessage; // the client check's message for a bad date
  std::string date;             // the date offered or shown
  double manDays = 0;
};

// Writes the whole form page of the action.
void writeActionForm(runtime::PageContext& ctx, const ActionPlan& plan, const ActionForm& form);

}  // namespace lumora::workplan::progress
