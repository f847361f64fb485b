// Asks before the customers ticked in the customer list are deleted, naming
// what goes with them; carries their accounts on unchanged.
#include "helpdesk/settings/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::settings {

void PQHeldelmulcustom::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box{"DelMulCustomerWait.asp", "您确信要删除选择客户吗？", "", "",
                          "<p><font color=\"red\"><b>提醒</b></font>，删除客户，同时会删除以下级联信息：</p>\n<ul>\n"
                          "<li>该客户所有请求记录。</li>\n<li>该客户所有请求处理记录。</li>\n</ul>",
                          "dellist"};
  box.assets = "../";
  runtime::writeConfirmPage(ctx, box);
}

}  // namespace lumora::helpdesk::settings
