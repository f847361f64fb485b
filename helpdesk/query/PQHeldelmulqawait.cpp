// Sends the selection on to the bulk delete at once.
#include "helpdesk/query/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::query {

void PQHeldelmulqawait::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "MulQADel.asp", "dellist", runtime::WaitLine::Going, "../");
}

}  // namespace lumora::helpdesk::query
