// The page table of internal mail.
#include "messaging/mail/pages.h"

#include "messaging/mail/file_rules.h"

#include "runtime/frame/page_registry.h"

namespace lumora::messaging::mail {

// Binds each page class of internal mail to its registered name and its address, then adds the
// rules for mail files to the same registry. An address here must match the links and redirects
// that use it: the multi-delete, for one, ends by redirecting to messagelist.asp.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQmessageinfor>("QuellinSystemTwo.PQmessageinfor", "/MessageInfor.asp");
  pages.add<PQmessageinfomode>("QuellinSystemTwo.PQmessageinfomode", "/MessageInfoModel.asp");
  pages.add<PQmessageinfordo>("QuellinSystemTwo.PQmessageinfordo", "/MessageInforDo.asp");
  pages.add<PQmessageinfodis>("QuellinSystemTwo.PQmessageinfodis", "/MessageInfoDis.asp");
  pages.add<PQmessageattach>("QuellinSystemTwo.PQmessageattach", "/MessageAttach.asp");
  pages.add<PQmessagelist>("QuellinSystemTwo.PQmessagelist", "/messagelist.asp", runtime::PageKind::View);
  pages.add<PQmulmessagedel>("QuellinSystemTwo.PQmulmessagedel", "/MulMessageDel.asp");
  pages.add<PQmodelselect>("QuellinSystemTwo.PQmodelselect", "/ModelSelect.asp");
  registerFileRules(pages);
}

}  // namespace lumora::messaging::mail
