// Asks before a mail template is deleted; the key travels on in the form.
#include "desk/templates/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::desk::templates {

void PQdelemailmodel::I_init(runtime::PageContext& ctx) {
  runtime::writeConfirmPage(
      ctx, runtime::ConfirmBox{"DelEmailModelWait.asp", "您确信要删除邮件：", "Title", " 吗？", "", "ZQID"});
}

}  // namespace lumora::desk::templates
