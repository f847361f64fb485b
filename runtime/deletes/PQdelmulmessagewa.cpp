// Sends the mail keys on to the mail delete page.
#include "runtime/deletes/PQdelmulmessagewa.h"

#include "runtime/deletes/delete_box.h"

namespace lumora::runtime {

void PQdelmulmessagewa::I_init(PageContext& ctx) {
  writeWaitPage(ctx, "MulMessageDel.asp", {"dellist", "box"}, WaitLine::Going);
}

}  // namespace lumora::runtime
