// What the flow-template pages share: the record form of a template and the
// way back to a template's step list.
#pragma once

#include <string>
#include <string_view>

#include "runtime/output/ordered_form.h"

namespace lumora::helpdesk::templates {

inline constexpr runtime::OrderedForm kTemplateForm{.noun = "请求处理流程模板",
                                                    .nameField = "ModelName",
                                                    .action = "QA_FileModelDo.asp",
                                                    .keyField = "QAID",
                                                    .depth = 1,
                                                    .nameLabel = "模板名称",
                                                    .orderLabel = "序号",
                                                    .remarkLabel = "描述",
                                                    .refusal = runtime::Refusal::ErrorReport};

inline constexpr std::string_view kTemplateList = "HelpDesk/QA_FileModellist.asp";

// The step list of a template from the site root:
// "HelpDesk/QA_ModelDis.asp?QAID=" key "&ModelName=" name, values URL-encoded.
std::string stepListAddress(std::string_view templateKey, std::string_view templateName);

// Keeps the step list's address in the session key Input and ends in the
// message box whose button opens it.
[[noreturn]] void answerToStepList(runtime::PageContext& ctx, std::string_view msg, std::string_view templateKey,
                                   std::string_view templateName);

}  // namespace lumora::helpdesk::templates
