// Sends the stage's key on to the delete page at once.
#include "documents/admin/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::documents::admin {

void PQodworkstagdelwa::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "OD_WorkStagDel.asp", "ODID", runtime::WaitLine::Going);
}

}  // namespace lumora::documents::admin
