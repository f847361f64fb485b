// Sends the mail keys on to the mail delete page.
#include "runtime/frame/deletes/PQdelmulmessagewa.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::runtime::frame {

void PQdelmulmessagewa::I_init(PageContext& ctx) {
  writeWaitPage(ctx, "MulMessageDel.asp", {"dellist", "box"}, WaitLine::Going);
}

}  // namespace lumora::runtime::frame
