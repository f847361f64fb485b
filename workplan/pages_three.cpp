// The page table of the work-plan pages in QuellinSystemThree.
#include "runtime/frame/page_registry.h"
#include "workplan/log_scope.h"

namespace lumora::workplan {

void registerPlanPages(runtime::PageRegistry& pages);
void registerProgressPages(runtime::PageRegistry& pages);
void registerLogPages(runtime::PageRegistry& pages);
void registerReportPages(runtime::PageRegistry& pages);
void registerOverviewPages(runtime::PageRegistry& pages);

void registerSystemThree(runtime::PageRegistry& pages) {
  registerPlanPages(pages);
  registerProgressPages(pages);
  registerLogPages(pages);
  registerReportPages(pages);
  registerOverviewPages(pages);
  registerFileListings(pages);
}

}  // namespace lumora::workplan
