// The page table of the work reports.
#include "workplan/reports/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::workplan::reports {

void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQWoroaprojectinf>("QuellinSystemThree.PQWoroaprojectinf", "/workplan/OA_ProjectInfor.asp");
  pages.add<PQWoroaprojectinf2>("QuellinSystemThree.PQWoroaprojectinf2", "/workplan/OA_ProjectInforDo.asp");
  pages.add<PQWoroaprodisplay>("QuellinSystemThree.PQWoroaprodisplay", "/workplan/OA_ProDisplay.asp");
  pages.add<PQWoroaprosearch>("QuellinSystemThree.PQWoroaprosearch", "/workplan/OA_ProSearch.asp");
  pages.add<PQWoroadosearchco>("QuellinSystemThree.PQWoroadosearchco", "/workplan/OA_DoSearchcondition.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQWorpeopleselect>("QuellinSystemThree.PQWorpeopleselect", "/workplan/PeopleSelect.asp", runtime::PageKind::View);
  pages.add<PQWoroaprojectdel2>("QuellinSystemThree.PQWoroaprojectdel2", "/workplan/OA_ProjectDelAlert.asp", runtime::Reach::Outsiders);
  pages.add<PQWoroaprojectdel3>("QuellinSystemThree.PQWoroaprojectdel3", "/workplan/OA_ProjectDelWait.asp", runtime::Reach::Outsiders);
  pages.add<PQWoroaprojectdel>("QuellinSystemThree.PQWoroaprojectdel", "/workplan/OA_ProjectDel.asp");
}

}  // namespace lumora::workplan::reports
