// The page table of the help-desk query (QuellinSystemOne).
#include "helpdesk/query/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::helpdesk::query {

// Enters the query's pages in the registry under their HelpDesk addresses. The pages call one
// another by these file names, so an address changed here must be changed in them too.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQHelqadocument>("QuellinSystemOne.PQHelqadocument", "/HelpDesk/QA_Document.asp");
  pages.add<PQHelqadosearchco>("QuellinSystemOne.PQHelqadosearchco", "/HelpDesk/QA_DoSearchcondition.asp", runtime::PageKind::View);
  pages.add<PQHelqadisplay>("QuellinSystemOne.PQHelqadisplay", "/HelpDesk/QA_Display.asp");
  // This page and the wait page just pass dellist on; MulQADel.asp tests the right and deletes.
  pages.add<PQHeldelmulqa>("QuellinSystemOne.PQHeldelmulqa", "/HelpDesk/DelMulQA.asp", runtime::Reach::Outsiders);
  pages.add<PQHeldelmulqawait>("QuellinSystemOne.PQHeldelmulqawait", "/HelpDesk/DelMulQAWait.asp", runtime::Reach::Outsiders);
  pages.add<PQHelmulqadel>("QuellinSystemOne.PQHelmulqadel", "/HelpDesk/MulQADel.asp");
}

}  // namespace lumora::helpdesk::query
