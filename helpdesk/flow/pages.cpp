// The page table of the help-desk request flow (QuellinSystemOne).
#include "helpdesk/flow/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::helpdesk::flow {

// Ties the flow pages to their addresses, which the flow page, the point form and the delete steps
// name as plain text.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQHelqamanagesequ5>("QuellinSystemOne.PQHelqamanagesequ5", "/HelpDesk/QA_ManageSequenceDis.asp");
  pages.add<PQHelqamanagesequ>("QuellinSystemOne.PQHelqamanagesequ", "/HelpDesk/QA_ManageSequence.asp");
  pages.add<PQHelqamanagesequ6>("QuellinSystemOne.PQHelqamanagesequ6", "/HelpDesk/QA_ManageSequenceDo.asp");
  // Deleting a point runs from this question through the wait page to QA_ManageSequenceDel.asp.
  // The first two only hand the fields on; the last one deletes, and it is registered without the
  // Outsiders reach.
  pages.add<PQHelqamanagesequ3>("QuellinSystemOne.PQHelqamanagesequ3", "/HelpDesk/QA_ManageSequenceDelAlert.asp", runtime::Reach::Outsiders);
  pages.add<PQHelqamanagesequ4>("QuellinSystemOne.PQHelqamanagesequ4", "/HelpDesk/QA_ManageSequenceDelWait.asp", runtime::Reach::Outsiders);
  pages.add<PQHelqamanagesequ2>("QuellinSystemOne.PQHelqamanagesequ2", "/HelpDesk/QA_ManageSequenceDel.asp");
  pages.add<PQHelqaselect>("QuellinSystemOne.PQHelqaselect", "/HelpDesk/QA_select.asp");
}

}  // namespace lumora::helpdesk::flow
