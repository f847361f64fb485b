// The work-point pages of the document flow on the runtime's record points.
#pragma once

#include "runtime/flows/record_points.h"

namespace lumora::documents::routing {

// Describes the document flow to the runtime's shared work-point pages as one compile-time
// constant, with no logic of its own. The designated initializers must follow the order in which
// the struct declares its members, so a new entry goes where its member stands.
inline constexpr runtime::record_points::PointPages kDocumentPoints{
    .flow = runtime::record_flow::kDocumentFlow,
    .form = {.action = "OD_ManageSequenceDo.asp",
             .picker = "OD_select.asp",
             .pickerWidth = 485,
             .pickerHeight = 380,
             .bodyTag = "<body marginheight=\"25\" marginwidth=\"0\" topmargin=\"25\" leftmargin=\"0\">",
             .stageRequired = true,
             .namesClass = "middletext"},
    .numberField = "ODNumber",
    .keyField = "ODID",
    .shownField = "ODNumberDis",
    .flowPage = "OD_ManageSequenceDis.asp",
    .root = "",
    .folder = "",
    .names = runtime::work_point::MissingName::Skipped};

}  // namespace lumora::documents::routing
