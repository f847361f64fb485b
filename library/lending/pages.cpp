// The page table of the library's replies and lending (QuellinSystemOne).
#include "library/lending/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::library::lending {

void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQBookbooklend>("QuellinSystemOne.PQBookbooklend", "/book/Book_Lend.asp");
}

}  // namespace lumora::library::lending
