// Sends the template's key on to the delete page at once.
#include "helpdesk/templates/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::templates {

void PQHelqafilemodeld3::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "QA_FileModelDel.asp", "QAID", runtime::WaitLine::Going, "../");
}

}  // namespace lumora::helpdesk::templates
