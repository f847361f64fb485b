// Sends the step's keys on to the delete page at once.
#include "helpdesk/templates/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::templates {

void PQHelqamodeldelwa::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "QA_ModelDel.asp", {"ModelID", "QAID", "ModelName"}, runtime::WaitLine::Going, "../");
}

}  // namespace lumora::helpdesk::templates
