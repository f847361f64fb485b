// The page table of the user-defined record entry (QuellinSystemThree).
#include "usertables/entry/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::usertables::entry {

void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQusrnewrow>("QuellinSystemThree.PQusrnewrow", "/Usr_NewRow.asp", runtime::PageKind::View);
  pages.add<PQusrnewrowmain>("QuellinSystemThree.PQusrnewrowmain", "/Usr_NewRowMain.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQusrnewrowdo>("QuellinSystemThree.PQusrnewrowdo", "/Usr_NewRowDo.asp");
  pages.add<PQtwup>("QuellinSystemThree.PQtwup", "/TWup.asp", runtime::PageKind::View, runtime::Reach::Stores);
  registerPanoramaPictures(pages);
}

}  // namespace lumora::usertables::entry
