// The page table of the material statistics (QuellinSystemTwo).
#include "materials/statistics/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::materials::statistics {

// Ties each of the five page classes to its name and its address. The two query forms name
// MaterialCostTJ.asp and MaterialStockTJ.asp as their targets, so those paths must change together
// with the forms.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQMatmaterialcost2>("QuellinSystemTwo.PQMatmaterialcost2", "/material/MaterialCostTJ.asp");
  pages.add<PQMatmaterialcost>("QuellinSystemTwo.PQMatmaterialcost", "/material/MaterialCost.asp");
  pages.add<PQMatmaterialstoc2>("QuellinSystemTwo.PQMatmaterialstoc2", "/material/MaterialStockTJ.asp");
  pages.add<PQMatmaterialstoc>("QuellinSystemTwo.PQMatmaterialstoc", "/material/MaterialStock.asp");
  pages.add<PQMatmaterialaler>("QuellinSystemTwo.PQMatmaterialaler", "/material/MaterialAlert.asp");
}

}  // namespace lumora::materials::statistics
