// Asks before a document is deleted, with the subject the list's link carries.
#include "documents/library/pages.h"
#include "runtime/frame/deletes/delete_box.h"

namespace lumora::documents::library {

void PQoadocumentdelal::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box{"OA_DocumentDelWait.asp", "您确信要删除文档：", "Subject", "",
                          "<font color=\"red\"><b>提醒</b></font>删除该文档，会同时删除以下级联信息：<br>"
                          "<li>该文档的附件。</li>",
                          "OAID"};
  box.submitId = "Submit1";
  runtime::writeConfirmPage(ctx, box);
}

}  // namespace lumora::documents::library
