// The page table of official-document drafting (QuellinSystemTwo).
#include "documents/drafting/pages.h"

#include "runtime/page_registry.h"

namespace lumora::documents::drafting {

void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQodmanage>("QuellinSystemTwo.PQodmanage", "/OD_Manage.asp");
  pages.add<PQodmanagedo>("QuellinSystemTwo.PQodmanagedo", "/OD_ManageDo.asp");
  pages.add<PQodmanagedonext>("QuellinSystemTwo.PQodmanagedonext", "/OD_ManageDoNext.asp");
}

}  // namespace lumora::documents::drafting
