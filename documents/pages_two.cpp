// The page table of the official-document pages in QuellinSystemTwo.
#include "runtime/page_registry.h"

namespace lumora::documents {

void registerAdminPages(runtime::PageRegistry& pages);

void registerSystemTwo(runtime::PageRegistry& pages) {
  registerAdminPages(pages);
}

}  // namespace lumora::documents
