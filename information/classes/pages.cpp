// The page table of the information classes (QuellinSystemTwo).
#include "information/classes/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::information::classes {

// Ties each page class of this folder to its full name and the address it answers at, so a page
// class added to the header needs its own line here.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQInfzqclasslist>("QuellinSystemTwo.PQInfzqclasslist", "/information/ZQ_ClassList.asp");
  pages.add<PQInfoaclassinfor>("QuellinSystemTwo.PQInfoaclassinfor", "/information/OA_ClassInfor.asp");
  pages.add<PQInfoadosearchco>("QuellinSystemTwo.PQInfoadosearchco", "/information/OA_DoSearchcondition.asp");
}

}  // namespace lumora::information::classes
