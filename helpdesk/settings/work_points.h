// What the work-point pages share: the record form of a work point.
#pragma once

#include "runtime/output/ordered_form.h"

namespace lumora::helpdesk::settings {

inline constexpr runtime::OrderedForm kWorkPointForm{.noun = "请求处理工作点",
                                                     .nameField = "StagName",
                                                     .action = "QA_WorkStagDo.asp",
                                                     .keyField = "QAID",
                                                     .depth = 1,
                                                     .refusal = runtime::Refusal::ErrorReport};

inline constexpr std::string_view kWorkPointList = "HelpDesk/QA_WorkStaglist.asp";

}  // namespace lumora::helpdesk::settings
