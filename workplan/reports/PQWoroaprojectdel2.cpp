// Asks before a report is deleted, naming it and its attachments. It
// carries no start-up: the delete page tests the session, the report and
// its author.
#include "workplan/reports/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::workplan::reports {

void PQWoroaprojectdel2::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box{"OA_ProjectDelWait.asp", "您确信要删除工作报告：", "Subject", "",
                          "<p><font color=red><b>提醒</b></font>删除该工作报告，会同时删除以下级联信息：</p>\n<ul>\n"
                          "<li>该工作报告的附件。</li>\n</ul>",
                          "ZQID"};
  box.assets = "../";
  runtime::writeConfirmPage(ctx, box);
}

}  // namespace lumora::workplan::reports
