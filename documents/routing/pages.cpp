// The page table of official-document routing (QuellinSystemTwo).
#include "documents/routing/pages.h"

#include "runtime/page_registry.h"

namespace lumora::documents::routing {

void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQodmanagesequenc5>("QuellinSystemTwo.PQodmanagesequenc5", "/OD_ManageSequenceDis.asp");
}

}  // namespace lumora::documents::routing
