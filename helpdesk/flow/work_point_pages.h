// The work-point pages of the request flow on the runtime's record points.
#pragma once

#include "helpdesk/request_flow.h"
#include "runtime/flows/record_points.h"

namespace lumora::helpdesk::flow {

// One constant describes the work-point pages to the shared form, save and delete routines, so all
// three use the same flow and field names. QANumber, QAID and QANumberDis are also spelled out in
// the delete question and wait pages, so a renamed field must change there as well.
inline constexpr runtime::record_points::PointPages kRequestPoints{
    .flow = record_flow::kRequestFlow,
    .form = {.action = "QA_ManageSequenceDo.asp",
             .picker = "QA_select.asp",
             .pickerWidth = 485,
             .pickerHeight = 380,
             .bodyTag = "<body topmargin=\"25\" leftmargin=\"0\">",
             .stageRequired = true,
             .namesClass = "middletext",
             .stages = runtime::work_point::kHelpDeskStages,
             .depth = 1,
             .styleTitled = true},
    .numberField = "QANumber",
    .keyField = "QAID",
    .shownField = "QANumberDis",
    .flowPage = "QA_ManageSequenceDis.asp",
    .root = "../",
    .folder = "HelpDesk/",
    .names = runtime::work_point::MissingName::Gap};

}  // namespace lumora::helpdesk::flow
