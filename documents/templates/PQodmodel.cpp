// The work point form of a process template: a new point after a given
// one, or the stored values of one point.
#include "documents/templates/pages.h"

#include "runtime/flows/template_steps.h"

namespace lumora::documents::templates {

void PQodmodel::I_init(runtime::PageContext& ctx) {
  namespace steps = runtime::template_steps;
  steps::runTemplateStepForm(ctx, {.tables = steps::kDocumentTemplates,
                            .form = {.action = "OD_ModelDo.asp",
                                     .picker = "PowerSelect.asp",
                                     .pickerWidth = 465,
                                     .pickerHeight = 385,
                                     .bodyTag = "<body topmargin=\"25\" leftmargin=\"0\">",
                                     .namesClass = "longtext"},
                            .right = "CHKODC04"});
}

}  // namespace lumora::documents::templates
