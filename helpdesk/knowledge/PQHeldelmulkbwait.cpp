// Sends the selection on to the knowledge-base delete at once.
#include "helpdesk/knowledge/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::knowledge {

void PQHeldelmulkbwait::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "MulKBDel.asp", "dellist", runtime::WaitLine::Going, "../");
}

}  // namespace lumora::helpdesk::knowledge
