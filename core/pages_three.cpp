// The page table of the core pages in QuellinSystemThree.
#include "runtime/page_registry.h"

namespace lumora::core {

void registerMenuPages(runtime::PageRegistry& pages);

void registerSystemThree(runtime::PageRegistry& pages) { registerMenuPages(pages); }

}  // namespace lumora::core
