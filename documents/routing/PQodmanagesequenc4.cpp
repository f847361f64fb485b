// Sends the document's number and the point's key on to the delete at once.
#include "documents/routing/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::documents::routing {

void PQodmanagesequenc4::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "OD_ManageSequenceDel.asp", {"ODNumber", "ODID"}, runtime::WaitLine::Going);
}

}  // namespace lumora::documents::routing
