// The page table of the work plans.
#include "workplan/plans/pages.h"

#include "runtime/frame/page_registry.h"
#include "workplan/log_scope.h"

namespace lumora::workplan::plans {

// Binds the work plan page classes to their names and .asp addresses in the registry it is given,
// then hands the same registry to registerPlanFileListing. The two wait pages and the delete
// question are entered with Reach::Outsiders, and RoleList alone as PageKind::View; the others
// take the defaults of add.
void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQWorcatloglistwa>("QuellinSystemThree.PQWorcatloglistwa", "/workplan/CatlogListWait.asp", runtime::Reach::Outsiders);
  pages.add<PQWorcatloglist>("QuellinSystemThree.PQWorcatloglist", "/workplan/CatlogList.asp");
  pages.add<PQWorkplancatlog>("QuellinSystemThree.PQWorkplancatlog", "/workplan/CatLog.asp");
  pages.add<PQWorcatlogdo>("QuellinSystemThree.PQWorcatlogdo", "/workplan/CatlogDo.asp");
  pages.add<PQWordelcatlog>("QuellinSystemThree.PQWordelcatlog", "/workplan/DelCatlog.asp", runtime::Reach::Outsiders);
  pages.add<PQWordelcatlogwai>("QuellinSystemThree.PQWordelcatlogwai", "/workplan/DelCatlogWait.asp", runtime::Reach::Outsiders);
  pages.add<PQWorcatlogdel>("QuellinSystemThree.PQWorcatlogdel", "/workplan/CatlogDel.asp");
  pages.add<PQWorrolelist>("QuellinSystemThree.PQWorrolelist", "/workplan/RoleList.asp", runtime::PageKind::View);
  // Unlike RoleList above, this page changes the positions' FunList, and it is entered without
  // PageKind::View.
  pages.add<PQWorrolelistdo>("QuellinSystemThree.PQWorrolelistdo", "/workplan/RoleListDo.asp");
  registerPlanFileListing(pages);
}

}  // namespace lumora::workplan::plans
