// The page table of the material catalogue (QuellinSystemTwo).
#include "materials/catalogue/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::materials::catalogue {

// Ties sixteen page classes to a registry name and to the address each answers at. The address
// cannot be derived from the class name: PQMatmaterialfirs4, for one, answers at
// MaterialFirstDelete.asp. Pages refer to each other by these file names, as the frameset does
// with Static.asp and MaterialInOrOutS1.asp, so an address changed here must change in those pages
// too.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQMatmaterial>("QuellinSystemTwo.PQMatmaterial", "/material/Material.asp");
  pages.add<PQMatmaterialadd>("QuellinSystemTwo.PQMatmaterialadd", "/material/MaterialAdd.asp");
  pages.add<PQMatmaterialedit>("QuellinSystemTwo.PQMatmaterialedit", "/material/MaterialEdit.asp");
  pages.add<PQMatmaterialdele>("QuellinSystemTwo.PQMatmaterialdele", "/material/MaterialDelete.asp");
  pages.add<PQMatmaterialfirs>("QuellinSystemTwo.PQMatmaterialfirs", "/material/MaterialFirstClass.asp");
  pages.add<PQMatmaterialfirs2>("QuellinSystemTwo.PQMatmaterialfirs2", "/material/MaterialFirstClassAdd.asp");
  pages.add<PQMatmaterialfirs3>("QuellinSystemTwo.PQMatmaterialfirs3", "/material/MaterialFirstClassEdit.asp");
  pages.add<PQMatmaterialfirs4>("QuellinSystemTwo.PQMatmaterialfirs4", "/material/MaterialFirstDelete.asp");
  pages.add<PQMatmaterialseco>("QuellinSystemTwo.PQMatmaterialseco", "/material/MaterialSecondClass.asp");
  pages.add<PQMatmaterialseco2>("QuellinSystemTwo.PQMatmaterialseco2", "/material/MaterialSecondClassAdd.asp");
  pages.add<PQMatmaterialseco3>("QuellinSystemTwo.PQMatmaterialseco3", "/material/MaterialSecondClassEdit.asp");
  pages.add<PQMatmaterialseco4>("QuellinSystemTwo.PQMatmaterialseco4", "/material/MaterialSecondDelete.asp");
  // The frameset and the hidden frame it loads are the two entries given Reach::Outsiders, and
  // they need the same reach to open together.
  pages.add<PQMatsearchmateri>("QuellinSystemTwo.PQMatsearchmateri", "/material/SearchMaterial.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQMaterialstatic>("QuellinSystemTwo.PQMaterialstatic", "/material/Static.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
  // The class step names its kind but leaves the reach to the default of add; the material list
  // below leaves both.
  pages.add<PQMatmaterialinor>("QuellinSystemTwo.PQMatmaterialinor", "/material/MaterialInOrOutS1.asp", runtime::PageKind::View);
  pages.add<PQMatmaterialinor2>("QuellinSystemTwo.PQMatmaterialinor2", "/material/MaterialInOrOutS2.asp");
}

}  // namespace lumora::materials::catalogue
