// The page table of the internal mail boxes.
#include "messaging/mailboxes/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::messaging::mailboxes {

void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQzqemailcaogao>("QuellinSystemThree.PQzqemailcaogao", "/ZQ_EmailCaoGao.asp", runtime::PageKind::View);
  pages.add<PQzqemailsendlist>("QuellinSystemThree.PQzqemailsendlist", "/ZQ_EmailSendList.asp", runtime::PageKind::View);
  pages.add<PQpepoleselect>("QuellinSystemThree.PQpepoleselect", "/PepoleSelect.asp");
}

}  // namespace lumora::messaging::mailboxes
