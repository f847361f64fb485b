// Sends the template's key on to the delete page at once.
#include "documents/templates/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::documents::templates {

void PQodfilemodeldelw::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "OD_FileModelDel.asp", "ODID", runtime::WaitLine::Going);
}

}  // namespace lumora::documents::templates
