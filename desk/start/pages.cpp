// The page table of the start page and the information centre
// (QuellinSystemTwo).
#include "desk/start/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::desk::start {

void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQoamytoday>("QuellinSystemTwo.PQoamytoday", "/OA_MyToday.asp");
  pages.add<PQoainforcenter>("QuellinSystemTwo.PQoainforcenter", "/OA_InforCenter.asp");
}

}  // namespace lumora::desk::start
