// The page table of the login pages.
#include "core/PQlogin.h"
#include "core/PQloginverify.h"
#include "core/PQlogout.h"
#include "core/PQlosepassaction.h"
#include "core/PQlosepassword.h"
#include "runtime/page_registry.h"

namespace lumora::core {

// Takes the page classes from the core/ headers included above, not from core/login/pages.h. Each
// is added with name and address only, so page kind and reach are left to what add does without
// them.
void registerLoginPages(runtime::PageRegistry& pages) {
  pages.add<PQlogin>("QuellinSystemTwo.PQlogin", "/login.asp");
  pages.add<PQloginverify>("QuellinSystemTwo.PQloginverify", "/loginverify.asp");
  pages.add<PQlogout>("QuellinSystemTwo.PQlogout", "/logout.asp");
  pages.add<PQlosepassword>("QuellinSystemTwo.PQlosepassword", "/losepassword.asp");
  pages.add<PQlosepassaction>("QuellinSystemTwo.PQlosepassaction", "/LosePassAction.asp");
}

}  // namespace lumora::core
