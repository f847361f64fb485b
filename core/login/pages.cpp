// The page table of the login and own-account pages (QuellinSystemTwo).
#include "core/login/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::core::login {

// Each entry ties a page class to its registered name and its address. The logout, the own-account
// pages and PQmyconfig are added without a Reach; the sign-in, forgotten-password and registration
// pages each name one.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQlogin>("QuellinSystemTwo.PQlogin", "/login.asp", runtime::Reach::Outsiders);
  pages.add<PQloginverify>("QuellinSystemTwo.PQloginverify", "/loginverify.asp", runtime::PageKind::SignIn,
                           runtime::Reach::Counts);
  pages.add<PQlogout>("QuellinSystemTwo.PQlogout", "/logout.asp");
  pages.add<PQlosepassword>("QuellinSystemTwo.PQlosepassword", "/losepassword.asp", runtime::Reach::Outsiders);
  pages.add<PQlosepassaction>("QuellinSystemTwo.PQlosepassaction", "/LosePassAction.asp", runtime::PageKind::SignIn,
                                runtime::Reach::Stores);
  // Own account and self-registration
  pages.add<PQmyinfor>("QuellinSystemTwo.PQmyinfor", "/MyInfor.asp");
  pages.add<PQmyinfordo>("QuellinSystemTwo.PQmyinfordo", "/MyInforDo.asp");
  // The form only displays, so it is marked Outsiders; the page it posts to inserts an account row
  // for a visitor and is marked Stores.
  pages.add<PQnewregister>("QuellinSystemTwo.PQnewregister", "/NewRegister.asp", runtime::Reach::Outsiders);
  pages.add<PQnewregisterdo>("QuellinSystemTwo.PQnewregisterdo", "/NewRegisterDo.asp", runtime::Reach::Stores);
  pages.add<PQmyconfig>("QuellinSystemTwo.PQmyconfig", "/myconfig.asp");
}

}  // namespace lumora::core::login
