// The page table of the core pages in QuellinSystemTwo.
#include "runtime/page_registry.h"

namespace lumora::core {

void registerLoginPages(runtime::PageRegistry& pages);
void registerBoxPages(runtime::PageRegistry& pages);
void registerFramePages(runtime::PageRegistry& pages);

void registerSystemTwo(runtime::PageRegistry& pages) {
  registerLoginPages(pages);
  registerBoxPages(pages);
  registerFramePages(pages);
}

}  // namespace lumora::core
