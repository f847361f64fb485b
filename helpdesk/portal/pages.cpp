// The page table of the customer portal (QuellinSystemOne).
#include "helpdesk/portal/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::helpdesk::portal {

// Enters the portal's pages in the registry, tying each page class to its registered name and its
// .asp address. Eight of the addresses lie in customerhome/systemfile, the two registration pages
// at the root. Each entry also states a Reach (Outsiders, Counts or Stores); a PageKind is given
// just for the login page and LosePassAction.asp.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQSyslogin>("QuellinSystemOne.PQSyslogin", "/customerhome/systemfile/login.asp", runtime::PageKind::SignIn,
                        runtime::Reach::Counts);
  pages.add<PQSysdbconn>("QuellinSystemOne.PQSysdbconn", "/customerhome/systemfile/dbconn.asp", runtime::Reach::Outsiders);
  pages.add<PQSysuploadclass>("QuellinSystemOne.PQSysuploadclass", "/customerhome/systemfile/uploadclass.asp", runtime::Reach::Outsiders);
  pages.add<PQSysmessageboxre>("QuellinSystemOne.PQSysmessageboxre", "/customerhome/systemfile/MessageBoxReturn.asp", runtime::Reach::Outsiders);
  pages.add<PQSysmessageboxur>("QuellinSystemOne.PQSysmessageboxur", "/customerhome/systemfile/MessageBoxURL.asp", runtime::Reach::Outsiders);
  pages.add<PQSyslosepassword>("QuellinSystemOne.PQSyslosepassword", "/customerhome/systemfile/losepassword.asp", runtime::Reach::Outsiders);
  pages.add<PQSyslosepassacti>("QuellinSystemOne.PQSyslosepassacti", "/customerhome/systemfile/LosePassAction.asp",
                              runtime::PageKind::SignIn, runtime::Reach::Stores);
  pages.add<PQSysresetpassword>("QuellinSystemOne.PQSysresetpassword", "/customerhome/systemfile/ResetPassword.asp",
                                runtime::Reach::Counts);
  // The registration form and the page that saves it are separate entries because their reach
  // differs: the form is Outsiders, the page that saves is Stores.
  pages.add<PQhomenewcustomer>("QuellinSystemOne.PQhomenewcustomer", "/HomeNewCustomer.asp", runtime::Reach::Outsiders);
  pages.add<PQhomenewcustomer2>("QuellinSystemOne.PQhomenewcustomer2", "/HomeNewCustomerDO.asp", runtime::Reach::Stores);
}

}  // namespace lumora::helpdesk::portal
