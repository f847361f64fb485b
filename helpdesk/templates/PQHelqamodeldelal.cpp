// Asks before a template step is deleted; shows the work point's name the
// chart's link carries.
#include "helpdesk/templates/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::templates {

void PQHelqamodeldelal::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box{"QA_ModelDelWait.asp", "您确信要删除工作点：", "ModelName", "吗？", "", "QAID"};
  box.assets = "../";
  runtime::writeConfirmPage(ctx, box, {"QAID", "ModelID", "ModelName"});
}

}  // namespace lumora::helpdesk::templates
