// Asks once before the ticked requests are deleted.
#include "helpdesk/query/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::query {

void PQHeldelmulqa::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box{"DelMulQAWait.asp", "您确信要删除吗？", "", "", "", "dellist"};
  box.assets = "../";
  runtime::writeConfirmPage(ctx, box);
}

}  // namespace lumora::helpdesk::query
