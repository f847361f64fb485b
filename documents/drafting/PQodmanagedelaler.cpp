// Asks before a document is deleted, with the subject the list's link carries.
#include "documents/drafting/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::documents::drafting {

void PQodmanagedelaler::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box{"OD_ManageDelWait.asp", "您确信要删除公文：", "ODSubject", "",
                          "<font color=\"red\"><b>提醒</b></font>删除该公文，会同时删除以下级联信息：<br>"
                          "<li>该公文的所有附件及公文反馈记录</li>",
                          "ODNumber"};
  box.submitId = "Submit1";
  runtime::writeConfirmPage(ctx, box);
}

}  // namespace lumora::documents::drafting
