// What the process-template pages share: the template head's form and the
// way back to a template's chart.
#pragma once

#include <string>
#include <string_view>

#include "runtime/output/ordered_form.h"
#include "runtime/frame/page.h"

namespace lumora::documents::templates {

inline constexpr runtime::OrderedForm kTemplateForm{"流程模板", "ModelName", "OD_FileModelDo.asp"};

// The chart of one template: "OD_ModelDis.asp?ODID=" key "&ModelName=" name.
std::string chartAddress(std::string_view templateKey, std::string_view templateName);

}  // namespace lumora::documents::templates
