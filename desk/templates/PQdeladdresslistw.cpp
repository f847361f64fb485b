// Sends the browser on to the delete of the business card at once.
#include "desk/templates/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::desk::templates {

void PQdeladdresslistw::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "AddressListDel.asp", "ZQID", runtime::WaitLine::Going);
}

}  // namespace lumora::desk::templates
