// The page table of asset management (QuellinSystemOne).
#include "assets/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::assets {

// The delete steps name each other by file: DelMulAssets.asp leads to DelMulAssetsWait.asp and
// that to MulAssetsDel.asp. Renaming a path here breaks the chain unless the page before it
// changes too.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQassetpeoplesele>("QuellinSystemOne.PQassetpeoplesele", "/AssetPeopleSelect.asp", runtime::PageKind::View);
  pages.add<PQAssdelmulassets>("QuellinSystemOne.PQAssdelmulassets", "/Assets/DelMulAssets.asp", runtime::Reach::Outsiders);
  pages.add<PQAssdelmulassets2>("QuellinSystemOne.PQAssdelmulassets2", "/Assets/DelMulAssetsWait.asp", runtime::Reach::Outsiders);
  pages.add<PQAssmulassetsdel>("QuellinSystemOne.PQAssmulassetsdel", "/Assets/MulAssetsDel.asp");
}

}  // namespace lumora::assets
