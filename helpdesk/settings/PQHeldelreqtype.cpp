// Asks before a request type is deleted, naming what goes with it; shows the
// name the tree's link carries.
#include "helpdesk/settings/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::settings {

void PQHeldelreqtype::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box{"DelReqTypeWait.asp", "您确信要删除请求类型：", "ReqTypeName", "吗？",
                          "<p><font color=\"red\"><b>提醒</b></font>删除请求类型，同时会删除以下级联信息：</p>\n<ul>\n"
                          "<li>该请求类型的所有下级请求类型。</li>\n<li>该请求类型的客户请求。</li>\n"
                          "<li>该请求类型的所有的客户请求的处理过程。</li>\n</ul>",
                          "ReqTypeID"};
  box.title = "Lumora移动办公系统提示";
  box.assets = "../";
  runtime::writeConfirmPage(ctx, box, {"ReqTypeID", "ReqTypeName"});
}

}  // namespace lumora::helpdesk::settings
