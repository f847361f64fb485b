// The page table of the help-desk request entry (QuellinSystemOne) and the
// file listing of the requests' own files.
#include "helpdesk/entry/pages.h"

#include "helpdesk/request_access.h"
#include "runtime/frame/page_registry.h"

namespace lumora::helpdesk::entry {

// Ties each page class to a name and to the address it answers. The forms, links and redirects of
// these pages spell the same addresses as plain text, such as QA_ManageDo.asp in the request form,
// so an address changed here must be changed there too.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQHelqamanage>("QuellinSystemOne.PQHelqamanage", "/HelpDesk/QA_Manage.asp");
  pages.add<PQHelqamanagedo>("QuellinSystemOne.PQHelqamanagedo", "/HelpDesk/QA_ManageDo.asp");
  pages.add<PQHelqamanagedone>("QuellinSystemOne.PQHelqamanagedone", "/HelpDesk/QA_ManageDoNext.asp", runtime::Reach::Outsiders);
  pages.add<PQHelqamanagelist>("QuellinSystemOne.PQHelqamanagelist", "/HelpDesk/QA_ManageList.asp");
  // Registered with the Outsiders reach, so the page's own mayOpenRequest check decides for each
  // number whether the request is shown.
  pages.add<PQHelqamanagedis>("QuellinSystemOne.PQHelqamanagedis", "/HelpDesk/QA_ManageDis.asp", runtime::Reach::Outsiders);
  pages.add<PQHelqadisplayonl>("QuellinSystemOne.PQHelqadisplayonl", "/HelpDesk/QA_DisplayOnly.asp", runtime::Reach::Outsiders);
  pages.add<PQHelsearchcustom>("QuellinSystemOne.PQHelsearchcustom", "/HelpDesk/searchCustomerFrm.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQHelqaemailsend>("QuellinSystemOne.PQHelqaemailsend", "/HelpDesk/QA_EmailSend.asp");
  pages.add<PQHelqaemailsendd>("QuellinSystemOne.PQHelqaemailsendd", "/HelpDesk/QA_EmailSendDo.asp");
  registerRequestFiles(pages, false);
}

}  // namespace lumora::helpdesk::entry
