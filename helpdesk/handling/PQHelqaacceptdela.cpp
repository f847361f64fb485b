// Asks before a handler withdraws his processing record of a request.
#include "helpdesk/handling/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::handling {

void PQHelqaacceptdela::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box{"QA_AcceptDelWait.asp", "您确信要删除请求：", "ODSubject", "",
                          "<font color=\"red\"><b>提醒</b></font>删除该请求，会同时删除以下级联信息：<br>"
                          "<li>该请求的所有附件及请求反馈记录</li>",
                          "QANumber"};
  box.assets = "../";
  box.submitId = "Submit1";
  runtime::writeConfirmPage(ctx, box);
}

}  // namespace lumora::helpdesk::handling
