// Asks before a work point is deleted; shows the name the list's link carries.
#include "helpdesk/settings/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::settings {

void PQHelqaworkstagde2::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box{"QA_WorkStagDelWait.asp", "您确信要删除请求处理工作点：", "StagName", "吗？", "", "QAID"};
  box.assets = "../";
  runtime::writeConfirmPage(ctx, box, {"QAID", "StagName"});
}

}  // namespace lumora::helpdesk::settings
