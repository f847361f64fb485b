// Sends the work point's key on to the delete page at once.
#include "helpdesk/settings/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::settings {

void PQHelqaworkstagde3::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "QA_WorkStagDel.asp", "QAID", runtime::WaitLine::Going, "../");
}

}  // namespace lumora::helpdesk::settings
