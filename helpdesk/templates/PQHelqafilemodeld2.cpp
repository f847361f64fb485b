// Asks before a flow template is deleted; shows the name the list's link carries.
#include "helpdesk/templates/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::templates {

void PQHelqafilemodeld2::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box{"QA_FileModelDelWait.asp", "您确信要删除请求处理流程模板：", "ModelName", "吗？", "", "QAID"};
  box.assets = "../";
  runtime::writeConfirmPage(ctx, box, {"QAID", "ModelName"});
}

}  // namespace lumora::helpdesk::templates
