// The page table of the work plan progress.
#include "workplan/progress/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::workplan::progress {

// Binds the progress pages to their names and .asp addresses. OA_Apply.asp and OA_Stop.asp are
// also spelled out in actionPage and as form targets, so a changed address has to be changed there
// too.
void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQWoroaprojectlis>("QuellinSystemThree.PQWoroaprojectlis", "/workplan/OA_ProjectList.asp");
  pages.add<PQWoroaapplyfrm>("QuellinSystemThree.PQWoroaapplyfrm", "/workplan/OA_ApplyFrm.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQWoroaapply>("QuellinSystemThree.PQWoroaapply", "/workplan/OA_Apply.asp");
  pages.add<PQWorkplanoastop>("QuellinSystemThree.PQWorkplanoastop", "/workplan/OA_Stop.asp");
}

}  // namespace lumora::workplan::progress
