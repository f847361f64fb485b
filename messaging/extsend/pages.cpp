// The page table of external mail sending.
#include "messaging/extsend/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::messaging::extsend {

// Ties each page class to its program name and its .asp address in the registry passed in.
// PQsaselectpeople alone is given a page kind, View; the other entries leave that argument out.
void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQzqemailoption>("QuellinSystemThree.PQzqemailoption", "/ZQ_EmailOption.asp");
  pages.add<PQsaemailsend>("QuellinSystemThree.PQsaemailsend", "/SA_EmailSend.asp");
  pages.add<PQsaemailsenddo>("QuellinSystemThree.PQsaemailsenddo", "/SA_EmailSendDo.asp");
  pages.add<PQsaselectpeople>("QuellinSystemThree.PQsaselectpeople", "/SA_SelectPeople.asp", runtime::PageKind::View);
  pages.add<PQsaselectaddress>("QuellinSystemThree.PQsaselectaddress", "/SA_SelectAddress.asp");
}

}  // namespace lumora::messaging::extsend
