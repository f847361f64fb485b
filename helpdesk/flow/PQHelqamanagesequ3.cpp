// Asks before a work point is deleted, naming it by the stage name the flow
// page's link carries.
#include "helpdesk/flow/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::flow {

void PQHelqamanagesequ3::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box{"QA_ManageSequenceDelWait.asp", "您确信要删除工作点：", "QANumberDis", "吗？", "", "QAID"};
  box.assets = "../";
  box.hiddenId = {"QANumber", "Hidden1"};
  runtime::writeConfirmPage(ctx, box, {"QAID", "QANumber", "QANumberDis"});
}

}  // namespace lumora::helpdesk::flow
