// The page table of the user-defined table search (QuellinSystemThree).
#include "usertables/search/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::usertables::search {

void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQusrsearchcust>("QuellinSystemThree.PQusrsearchcust", "/Usr_searchcust.asp", runtime::PageKind::View);
  pages.add<PQusrrowdelete>("QuellinSystemThree.PQusrrowdelete", "/Usr_RowDelete.asp");
  pages.add<PQusrshowpic>("QuellinSystemThree.PQusrshowpic", "/Usr_showpic.asp", runtime::PageKind::Media);
}

}  // namespace lumora::usertables::search
