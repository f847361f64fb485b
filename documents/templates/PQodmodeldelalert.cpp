// Asks before a work point of a template is deleted; shows the stage name
// the chart's link carries.
#include "documents/templates/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::documents::templates {

void PQodmodeldelalert::I_init(runtime::PageContext& ctx) {
  runtime::writeConfirmPage(
      ctx, {"OD_ModelDelWait.asp", "您确信要删除工作点：", "ModelName", "吗？", "", "ODID"},
      {"ODID", "ModelID", "ModelName"});
}

}  // namespace lumora::documents::templates
