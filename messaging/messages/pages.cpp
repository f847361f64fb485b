// The page table of the short messages (QuellinSystemThree).
#include "messaging/messages/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::messaging::messages {

void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQshortmsg>("QuellinSystemThree.PQshortmsg", "/ShortMsg.asp");
  pages.add<PQshortmsgsave>("QuellinSystemThree.PQshortmsgsave", "/ShortMsgSave.asp");
  pages.add<PQshortmsgshow>("QuellinSystemThree.PQshortmsgshow", "/ShortMsgShow.asp");
  pages.add<PQshortmsgclear>("QuellinSystemThree.PQshortmsgclear", "/ShortmsgClear.asp");
  pages.add<PQpowerselect>("QuellinSystemThree.PQpowerselect", "/PowerSelect.asp", runtime::PageKind::View);
  pages.add<PQshortmsgmul>("QuellinSystemThree.PQshortmsgmul", "/ShortMsgMUL.asp", runtime::PageKind::View);
}

}  // namespace lumora::messaging::messages
