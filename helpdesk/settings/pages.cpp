// The page table of the help-desk settings (QuellinSystemOne).
#include "helpdesk/settings/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::helpdesk::settings {

// Ties each page class of the help-desk settings to its registered name and its path under
// /HelpDesk/. Other code names these pages by path, as kRequestTypeForm does with ReqTypeDo.asp,
// so a path changed here has to change there too. The entries marked Outsiders are the frame, the
// tree script and the prompt and wait pages; the list, form, save and delete pages pass no reach
// and take the default of add.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQHelinfomain>("QuellinSystemOne.PQHelinfomain", "/HelpDesk/InfoMain.asp", runtime::Reach::Outsiders);
  pages.add<PQHelreqtypelist>("QuellinSystemOne.PQHelreqtypelist", "/HelpDesk/ReqTypeList.asp");
  pages.add<PQHeltreeviewjs>("QuellinSystemOne.PQHeltreeviewjs", "/HelpDesk/treeviewjs.asp", runtime::Reach::Outsiders);
  pages.add<PQHelreqtype>("QuellinSystemOne.PQHelreqtype", "/HelpDesk/ReqType.asp");
  pages.add<PQHelreqtypedo>("QuellinSystemOne.PQHelreqtypedo", "/HelpDesk/ReqTypeDo.asp");
  // A delete is spread over three entries: this prompt, the wait page below it, and
  // ReqTypeDel.asp, which does the work.
  pages.add<PQHeldelreqtype>("QuellinSystemOne.PQHeldelreqtype", "/HelpDesk/DelReqType.asp", runtime::Reach::Outsiders);
  pages.add<PQHeldelreqtypewa>("QuellinSystemOne.PQHeldelreqtypewa", "/HelpDesk/DelReqTypeWait.asp", runtime::Reach::Outsiders);
  pages.add<PQHelreqtypedel>("QuellinSystemOne.PQHelreqtypedel", "/HelpDesk/ReqTypeDel.asp");
  pages.add<PQHelqaworkstagli>("QuellinSystemOne.PQHelqaworkstagli", "/HelpDesk/QA_WorkStagList.asp");
  pages.add<PQHelqaworkstag>("QuellinSystemOne.PQHelqaworkstag", "/HelpDesk/QA_WorkStag.asp");
  pages.add<PQHelqaworkstagdo>("QuellinSystemOne.PQHelqaworkstagdo", "/HelpDesk/QA_WorkStagDo.asp");
  // The class endings do not follow the order of use: de2 asks, de3 is the wait page, and de,
  // without a digit, deletes.
  pages.add<PQHelqaworkstagde2>("QuellinSystemOne.PQHelqaworkstagde2", "/HelpDesk/QA_WorkStagDelAlert.asp", runtime::Reach::Outsiders);
  pages.add<PQHelqaworkstagde3>("QuellinSystemOne.PQHelqaworkstagde3", "/HelpDesk/QA_WorkStagDelWait.asp", runtime::Reach::Outsiders);
  pages.add<PQHelqaworkstagde>("QuellinSystemOne.PQHelqaworkstagde", "/HelpDesk/QA_WorkStagDel.asp");
  pages.add<PQHeldelmulcustom>("QuellinSystemOne.PQHeldelmulcustom", "/HelpDesk/DelMulCustomer.asp", runtime::Reach::Outsiders);
  pages.add<PQHeldelmulcustom2>("QuellinSystemOne.PQHeldelmulcustom2", "/HelpDesk/DelMulCustomerWait.asp", runtime::Reach::Outsiders);
  pages.add<PQHelmulcustomerd>("QuellinSystemOne.PQHelmulcustomerd", "/HelpDesk/MulCustomerDel.asp");
}

}  // namespace lumora::helpdesk::settings
