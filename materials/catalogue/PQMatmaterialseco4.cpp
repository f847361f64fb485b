// Deletes a second class under which no material is filed, with the bill
// lines of its former materials, and returns to the second-class list.
#include "materials/catalogue/pages.h"

#include "materials/catalogue/class_pages.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::materials::catalogue {

void PQMatmaterialseco4::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN13")) runtime::endPage();
  deleteClass(ctx, {"CS_MaterialSecondClass", "SecondClassID", "CS_Material", "SecondClassID",
                    "materialseconddeletefalse", "物资小类删除失败!请先删除其下属的所有物资.",
                    "MaterialSecondClass.asp", "物资小类"});
}

}  // namespace lumora::materials::catalogue
