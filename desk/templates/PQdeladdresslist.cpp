// Asks before a business card is deleted; the card's key travels on in the form.
#include "desk/templates/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::desk::templates {

void PQdeladdresslist::I_init(runtime::PageContext& ctx) {
  runtime::writeConfirmPage(
      ctx, runtime::ConfirmBox{"DelAddressListWait.asp", "您确信要删除联系人：", "Name", "吗？", "", "ZQID"});
}

}  // namespace lumora::desk::templates
