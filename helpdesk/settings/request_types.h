// What the request-type pages share: the record form of a type.
#pragma once

#include "runtime/output/ordered_form.h"

namespace lumora::helpdesk::settings {

// Describes the request-type form as one compile-time constant, so the pages that use it work from
// the same field names. The action is relative: from a page under /HelpDesk/ it leads to
// /HelpDesk/ReqTypeDo.asp, which must stay registered in pages.cpp.
inline constexpr runtime::OrderedForm kRequestTypeForm{.noun = "请求类型",
                                                       .nameField = "ReqTypeName",
                                                       .action = "ReqTypeDo.asp",
                                                       .keyField = "ReqTypeID",
                                                       .depth = 1,
                                                       .remarkCols = 47,
                                                       .refusal = runtime::Refusal::ErrorReport};

}  // namespace lumora::helpdesk::settings
