// The page table of the work-log overviews.
#include "workplan/overviews/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::workplan::overviews {

void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQWoroaworkloglis2>("QuellinSystemThree.PQWoroaworkloglis2", "/workplan/OA_WorkLogListS.asp");
  pages.add<PQWorlogsearch>("QuellinSystemThree.PQWorlogsearch", "/workplan/Log_Search.asp", runtime::PageKind::View);
}

}  // namespace lumora::workplan::overviews
