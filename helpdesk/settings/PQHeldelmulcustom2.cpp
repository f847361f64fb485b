// Sends the chosen accounts on to the customer delete at once.
#include "helpdesk/settings/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::settings {

void PQHeldelmulcustom2::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "MulCustomerDel.asp", "dellist", runtime::WaitLine::Going, "../");
}

}  // namespace lumora::helpdesk::settings
