// The page table of the help desk's customer pages (QuellinSystemOne).
#include "helpdesk/customer/pages.h"

#include "helpdesk/customer/content_pictures.h"

#include "runtime/frame/page_registry.h"

namespace lumora::helpdesk::customer {

// Ties each page class to its registered name and its address, so that a request for the address
// reaches the class's I_init. The reach follows what a page does: those that save a form, receive
// a picture or start a flow are entered as Stores, those that only show something to the customer
// as Outsiders. The two delete pages name no reach and take the default of add, as they serve
// staff and check the staff account themselves in deleteRequest.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQHelhomeqamanage>("QuellinSystemOne.PQHelhomeqamanage", "/HelpDesk/HomeQA_Manage.asp", runtime::Reach::Outsiders);
  pages.add<PQHelhomeqamanage3>("QuellinSystemOne.PQHelhomeqamanage3", "/HelpDesk/HomeQA_ManageDo.asp", runtime::Reach::Stores);
  pages.add<PQHelhomeqadispla>("QuellinSystemOne.PQHelhomeqadispla", "/HelpDesk/HomeQA_DisplayOnly.asp", runtime::Reach::Outsiders);
  pages.add<PQHelhomeqafeeddi>("QuellinSystemOne.PQHelhomeqafeeddi", "/HelpDesk/HomeQA_FeedDis.asp", runtime::Reach::Outsiders);
  pages.add<PQHelpdeskupfile>("QuellinSystemOne.PQHelpdeskupfile", "/HelpDesk/upfile.asp", runtime::Reach::Stores);
  pages.add<PQHelhomeqamanage2>("QuellinSystemOne.PQHelhomeqamanage2", "/HelpDesk/HomeQA_ManageDel.asp");
  pages.add<PQHelqamanagedel>("QuellinSystemOne.PQHelqamanagedel", "/HelpDesk/QA_ManageDel.asp");
  pages.add<PQHelhomeqamanage4>("QuellinSystemOne.PQHelhomeqamanage4", "/HelpDesk/HomeQA_ManageList.asp", runtime::Reach::Outsiders);
  pages.add<PQHelhomeqasequen>("QuellinSystemOne.PQHelhomeqasequen", "/HelpDesk/HomeQA_SequenceDis.asp", runtime::Reach::Outsiders);
  pages.add<PQHelhomeqamanage5>("QuellinSystemOne.PQHelhomeqamanage5", "/HelpDesk/HomeQA_ManageSequenceDis.asp",
                                 runtime::Reach::Stores);
}

}  // namespace lumora::helpdesk::customer
