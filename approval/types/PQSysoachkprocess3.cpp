// Asks before a process set is deleted and names what goes with it.
#include "approval/types/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::approval::types {

void PQSysoachkprocess3::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box{"OA_ChkProcessDelWait.asp", "您确信要删除审批流程：", "ProcessName", "吗？",
                          "<p align=\"left\"><font color=\"red\">注意，删除该流程会同时删除以下相关信息：<br>"
                          "&nbsp;1、该流程名称记录<br>&nbsp;2、该流程用户申请记录<br>"
                          "&nbsp;3、该流程审批记录<br>&nbsp;4、该流程审批流程设置记录</font></p>",
                          "OAID"};
  box.assets = "../";
  runtime::writeConfirmPage(ctx, box, {"OAID", "ProcessName"});
}

}  // namespace lumora::approval::types
