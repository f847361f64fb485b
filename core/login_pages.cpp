// The page table of this part of the core pages.
#include "runtime/page_registry.h"

namespace lumora::core {

void registerLoginPages(runtime::PageRegistry& pages) {}

}  // namespace lumora::core
