// Deletes a first class that has no second classes, with the bill lines
// of its materials, and returns to the first-class list.
#include "materials/catalogue/pages.h"

#include "materials/catalogue/class_pages.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::materials::catalogue {

void PQMatmaterialfirs4::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN12")) runtime::endPage();
  deleteClass(ctx, {"CS_MaterialFirstClass", "FirstClassID", "CS_MaterialSecondClass", "FirstClassID",
                    "materialfirstdeletefalse", "物资大类删除失败!请先删除其下属的所有小类.",
                    "MaterialFirstClass.asp", "物资大类"});
}

}  // namespace lumora::materials::catalogue
