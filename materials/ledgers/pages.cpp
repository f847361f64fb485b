// The page table of the material ledgers (QuellinSystemTwo).
#include "materials/ledgers/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::materials::ledgers {

// Ties each page class to a name and an address. The addresses must agree with the actions in the
// query forms: the stock-goods form goes to FinanceMaterialAccount3.asp, the material flow form to
// MaterialAccountTJ.asp.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQMatfinancemater2>("QuellinSystemTwo.PQMatfinancemater2", "/material/FinanceMaterialAccount3.asp");
  pages.add<PQMatfinancemater>("QuellinSystemTwo.PQMatfinancemater", "/material/FinanceMaterialAccount1.asp");
  pages.add<PQMatkufangtj>("QuellinSystemTwo.PQMatkufangtj", "/material/KuFangTJ.asp");
  pages.add<PQMaterialkufang>("QuellinSystemTwo.PQMaterialkufang", "/material/KuFang.asp");
  pages.add<PQMatmaterialacco2>("QuellinSystemTwo.PQMatmaterialacco2", "/material/MaterialAccountTJ.asp");
  pages.add<PQMatmaterialacco>("QuellinSystemTwo.PQMatmaterialacco", "/material/MaterialAccount.asp");
}

}  // namespace lumora::materials::ledgers
