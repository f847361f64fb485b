// The wait notice that sends the browser on to the document delete.
#include "documents/drafting/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::documents::drafting {

void PQodmanagedelwait::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "OD_ManageDel.asp", "ODNumber", runtime::WaitLine::Going);
}

}  // namespace lumora::documents::drafting
