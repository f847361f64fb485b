// The page table of the information-centre tables (QuellinSystemThree).
#include "usertables/infocentre/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::usertables::infocentre {

void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQusrinfocust>("QuellinSystemThree.PQusrinfocust", "/Usr_infocust.asp");
  pages.add<PQusrinfodetail>("QuellinSystemThree.PQusrinfodetail", "/Usr_InfoDetail.asp", runtime::PageKind::View);
}

}  // namespace lumora::usertables::infocentre
