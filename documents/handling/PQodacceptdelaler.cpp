// Asks before a handler drops a document; the work point the waiting list
// showed travels on, so the drop acts only while the document is still there.
#include "documents/handling/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::documents::handling {

void PQodacceptdelaler::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box{"OD_AcceptDelWait.asp", "您确信要删除公文：", "ODSubject", "",
                          "<font color=\"red\"><b>提醒</b></font>删除该公文，会同时删除以下级联信息：<br>"
                          "<li>该公文的所有附件及公文反馈记录</li>",
                          "ODNumber"};
  box.submitId = "Submit1";
  runtime::writeConfirmPage(ctx, box, {"ODNumber", "CurrentStag"});
}

}  // namespace lumora::documents::handling
