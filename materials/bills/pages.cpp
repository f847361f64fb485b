// The page table of the material bills (QuellinSystemTwo).
#include "materials/bills/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::materials::bills {

// Enters the three page classes in the registry, each with its class name and address; the display
// alone passes PageKind::View, while the others leave the kind to add.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQMatmaterialinor3>("QuellinSystemTwo.PQMatmaterialinor3", "/material/MaterialInOrOutS3.asp");
  pages.add<PQMatmaterialorde>("QuellinSystemTwo.PQMatmaterialorde", "/material/MaterialOrderDis.asp", runtime::PageKind::View);
  pages.add<PQMatmessagebox>("QuellinSystemTwo.PQMatmessagebox", "/material/MessageBox.asp");
}

}  // namespace lumora::materials::bills
