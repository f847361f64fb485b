// The page table of vehicle dispatch and usage (QuellinSystemOne).
#include "vehicles/dispatch/pages.h"

namespace lumora::vehicles {

void registerDispatchPages(runtime::PageRegistry& pages) {
  pages.add<PQCarshowphoto>("QuellinSystemOne.PQCarshowphoto", "/car/showPhoto.asp", runtime::PageKind::Media);
  pages.add<PQCarshowphotowin>("QuellinSystemOne.PQCarshowphotowin", "/car/showPhotoWin.asp");
}

}  // namespace lumora::vehicles
