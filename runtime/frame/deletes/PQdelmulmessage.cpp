// Asks before several internal mails are deleted.
#include "runtime/frame/deletes/PQdelmulmessage.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::runtime::frame {

void PQdelmulmessage::I_init(PageContext& ctx) {
  // The list the keys come from travels with them to the multi-delete.
  writeConfirmPage(ctx, ConfirmBox{"DelMulmessageWait.asp", "您确信要删除吗？", "", "", "", "dellist"},
                   {"dellist", "box"});
}

}  // namespace lumora::runtime::frame
