// The page table of vehicle dispatch and usage (QuellinSystemOne).
#include "vehicles/dispatch/pages.h"

namespace lumora::vehicles::dispatch {

// Binds each page class declared in pages.h to a registry name and an .asp path; the vehicles' own
// registerSystemOne calls this after adding the register's pages. Kind and reach are optional
// trailing arguments.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQCarcardispatch>("QuellinSystemOne.PQCarcardispatch", "/car/Car_DisPatch.asp");
  pages.add<PQCarcardisplay>("QuellinSystemOne.PQCarcardisplay", "/car/car_Display.asp", runtime::PageKind::View);
  pages.add<PQCarcarlistshort>("QuellinSystemOne.PQCarcarlistshort", "/car/Car_ListShort.asp", runtime::PageKind::View);
  pages.add<PQCarcarlistshort2>("QuellinSystemOne.PQCarcarlistshort2", "/car/Car_ListShortMain.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQCarcarusecondit>("QuellinSystemOne.PQCarcarusecondit", "/car/car_UseCondition.asp", runtime::PageKind::View);
  pages.add<PQCarcaruseinfo>("QuellinSystemOne.PQCarcaruseinfo", "/car/Car_UseInfo.asp");
  pages.add<PQCarshowphoto>("QuellinSystemOne.PQCarshowphoto", "/car/showPhoto.asp", runtime::PageKind::Media);
  // Gives a reach without a kind, so the reach follows the path directly; the picker's window
  // above names both.
  pages.add<PQCarshowphotowin>("QuellinSystemOne.PQCarshowphotowin", "/car/showPhotoWin.asp", runtime::Reach::Outsiders);
}

}  // namespace lumora::vehicles::dispatch
