// The page table of the store rooms and work lists (QuellinSystemTwo).
#include "materials/rooms/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::materials::rooms {

// Enters each page class of pages.h in the registry under a name and an address. The pages write
// these addresses themselves in links, pagers and redirects, so renaming one here means changing
// it there as well. PQMatmaterialprep alone is given Reach::Outsiders; the others take the default
// of add.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQMatmaterialstor>("QuellinSystemTwo.PQMatmaterialstor", "/material/MaterialStoreRoom.asp");
  pages.add<PQMatmaterialstor2>("QuellinSystemTwo.PQMatmaterialstor2", "/material/MaterialStoreRoomAdd.asp");
  pages.add<PQMatmaterialstor3>("QuellinSystemTwo.PQMatmaterialstor3", "/material/MaterialStoreRoomDelete.asp");
  pages.add<PQMatmaterialstor4>("QuellinSystemTwo.PQMatmaterialstor4", "/material/MaterialStoreRoomEdit.asp");
  pages.add<PQMatfinancemater3>("QuellinSystemTwo.PQMatfinancemater3", "/material/FinanceMaterialCheck.asp");
  pages.add<PQMatfinancemater4>("QuellinSystemTwo.PQMatfinancemater4", "/material/FinanceMaterialNotCheck.asp");
  // PQMatmaterialbill passes this file name to writeWorkList for its page links, so the two must
  // stay the same.
  pages.add<PQMatmaterialbill>("QuellinSystemTwo.PQMatmaterialbill", "/material/Materialbillchoosecw.asp");
  pages.add<PQMatmaterialbill2>("QuellinSystemTwo.PQMatmaterialbill2", "/material/materialbillchoosejl.asp");
  pages.add<PQMatmaterialbill3>("QuellinSystemTwo.PQMatmaterialbill3", "/material/materialbillchoosekg.asp");
  pages.add<PQMatmaterialprep>("QuellinSystemTwo.PQMatmaterialprep", "/material/materialprep.asp", runtime::Reach::Outsiders);
}

}  // namespace lumora::materials::rooms
