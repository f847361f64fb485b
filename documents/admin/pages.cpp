// The page table of the official-document administration (QuellinSystemTwo).
#include "documents/admin/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::documents::admin {

void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQodfrmmain>("QuellinSystemTwo.PQodfrmmain", "/OD_FrmMain.asp");
  pages.add<PQodsystem>("QuellinSystemTwo.PQodsystem", "/OD_System.asp");
  pages.add<PQodsystemdo>("QuellinSystemTwo.PQodsystemdo", "/OD_SystemDo.asp");
  pages.add<PQodworkstaglist>("QuellinSystemTwo.PQodworkstaglist", "/OD_WorkStagList.asp");
  pages.add<PQodworkstag>("QuellinSystemTwo.PQodworkstag", "/OD_WorkStag.asp");
  pages.add<PQodworkstagdo>("QuellinSystemTwo.PQodworkstagdo", "/OD_WorkStagDo.asp");
  pages.add<PQodworkstagdelal>("QuellinSystemTwo.PQodworkstagdelal", "/OD_WorkStagDelAlert.asp", runtime::Reach::Outsiders);
  pages.add<PQodworkstagdelwa>("QuellinSystemTwo.PQodworkstagdelwa", "/OD_WorkStagDelWait.asp", runtime::Reach::Outsiders);
  pages.add<PQodworkstagdel>("QuellinSystemTwo.PQodworkstagdel", "/OD_WorkStagDel.asp");
}

}  // namespace lumora::documents::admin
