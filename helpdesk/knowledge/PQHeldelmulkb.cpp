// Asks once before the ticked knowledge-base entries are deleted.
#include "helpdesk/knowledge/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::knowledge {

void PQHeldelmulkb::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box{"DelMulKBWait.asp", "您确信要删除吗？", "", "", "", "dellist"};
  box.assets = "../";
  runtime::writeConfirmPage(ctx, box);
}

}  // namespace lumora::helpdesk::knowledge
