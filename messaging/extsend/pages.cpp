// The page table of external mail sending.
#include "messaging/extsend/pages.h"

#include "runtime/page_registry.h"

namespace lumora::messaging::extsend {

void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQzqemailoption>("QuellinSystemThree.PQzqemailoption", "/ZQ_EmailOption.asp");
}

}  // namespace lumora::messaging::extsend
