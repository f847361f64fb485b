// The page table of official-document handling (QuellinSystemTwo).
#include "documents/handling/pages.h"

#include "runtime/page_registry.h"

namespace lumora::documents::handling {

void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQodacceptlist>("QuellinSystemTwo.PQodacceptlist", "/OD_AcceptList.asp");
  pages.add<PQodacceptdelaler>("QuellinSystemTwo.PQodacceptdelaler", "/OD_AcceptDelAlert.asp");
  pages.add<PQodacceptdelwait>("QuellinSystemTwo.PQodacceptdelwait", "/OD_AcceptDelWait.asp");
  pages.add<PQodacceptdel>("QuellinSystemTwo.PQodacceptdel", "/OD_AcceptDel.asp");
}

}  // namespace lumora::documents::handling
