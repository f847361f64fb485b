// The wait notice that sends the browser on to the drop.
#include "documents/handling/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::documents::handling {

void PQodacceptdelwait::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "OD_AcceptDel.asp", {"ODNumber", "CurrentStag"}, runtime::WaitLine::Going);
}

}  // namespace lumora::documents::handling
