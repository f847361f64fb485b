// The form of one template step: a new step after a given one, or the
// stored values of one step.
#include "helpdesk/templates/pages.h"

#include "runtime/flows/template_steps.h"

namespace lumora::helpdesk::templates {

void PQHelqamodel::I_init(runtime::PageContext& ctx) {
  namespace steps = runtime::template_steps;
  steps::runTemplateStepForm(ctx, {.tables = steps::kHelpDeskTemplates,
                                   .form = {.action = "QA_ModelDo.asp",
                                            .picker = "../PowerSelect.asp",
                                            .pickerWidth = 465,
                                            .pickerHeight = 385,
                                            .bodyTag = "<body topmargin=\"25\" leftmargin=\"0\">",
                                            .namesClass = "longtext",
                                            .stages = runtime::work_point::kHelpDeskStages,
                                            .depth = 1},
                                   .right = "CHKQAA09",
                                   .hiddenIds = true,
                                   .emptyOnBadKey = true});
}

}  // namespace lumora::helpdesk::templates
