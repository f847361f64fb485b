// Sends the browser on to the delete of the mail template at once.
#include "desk/templates/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::desk::templates {

void PQdelemailmodelwa::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "EmailModelDel.asp", "ZQID", runtime::WaitLine::Going);
}

}  // namespace lumora::desk::templates
