// The page table of the business cards (QuellinSystemOne).
#include "desk/cards/pages.h"

#include "runtime/page_registry.h"

namespace lumora::desk::cards {

void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQaddress>("QuellinSystemOne.PQaddress", "/Address.asp");
}

}  // namespace lumora::desk::cards
