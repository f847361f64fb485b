// The page table of the personal settings and the site customisation
// (QuellinSystemThree).
#include "core/settings/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::core::settings {

void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQsasyspersonaldo>("QuellinSystemThree.PQsasyspersonaldo", "/SA_SysPersonalDo.asp");
  pages.add<PQsasyspersonal>("QuellinSystemThree.PQsasyspersonal", "/SA_SysPersonal.asp", runtime::PageKind::View);
  pages.add<PQsamysysconfig>("QuellinSystemThree.PQsamysysconfig", "/SA_MySysConfig.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQsausrinitdo>("QuellinSystemThree.PQsausrinitdo", "/SA_UsrInitDo.asp");
  pages.add<PQsausrinit>("QuellinSystemThree.PQsausrinit", "/SA_UsrInit.asp");
}

}  // namespace lumora::core::settings
