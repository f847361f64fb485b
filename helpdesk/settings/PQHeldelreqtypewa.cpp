// Sends the type's key on to the delete page at once.
#include "helpdesk/settings/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::settings {

void PQHeldelreqtypewa::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "ReqTypeDel.asp", "ReqTypeID", runtime::WaitLine::Going, "../");
}

}  // namespace lumora::helpdesk::settings
