// The page table of the media entries (QuellinSystemThree).
#include "media/library/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::media::library {

void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQvideogrouplist>("QuellinSystemThree.PQvideogrouplist", "/VideoGroupList.asp");
  pages.add<PQvideolist>("QuellinSystemThree.PQvideolist", "/VideoList.asp");
  pages.add<PQvideoinfor>("QuellinSystemThree.PQvideoinfor", "/VideoInfor.asp");
  pages.add<PQvideoinfordo>("QuellinSystemThree.PQvideoinfordo", "/VideoInforDo.asp");
  pages.add<PQvideodel>("QuellinSystemThree.PQvideodel", "/VideoDel.asp");
}

}  // namespace lumora::media::library
