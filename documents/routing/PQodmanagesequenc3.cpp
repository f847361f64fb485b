// Asks before a work point is deleted, naming it by the stage name the flow
// page's link carries.
#include "documents/routing/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::documents::routing {

void PQodmanagesequenc3::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box{"OD_ManageSequenceDelWait.asp", "您确信要删除工作点：", "ODNumberDis", "吗？", "", "ODID"};
  box.hiddenId = {"ODNumber", "Hidden1"};
  runtime::writeConfirmPage(ctx, box, {"ODID", "ODNumber"});
}

}  // namespace lumora::documents::routing
