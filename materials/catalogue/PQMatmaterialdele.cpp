// Deletes one material by its code and sends the browser back to the
// list. Its bill lines stay; its code is never given again.
#include "materials/catalogue/pages.h"

#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::catalogue {

void PQMatmaterialdele::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN14")) runtime::endPage();
  const Value code = ctx.request["CS_Number"];
  if (!code.toText().empty()) ctx.db().execute("DELETE FROM CS_Material WHERE CS_Number = ?", {code});
  ctx.response.redirect("Material.asp?titlebar=" + url::param("物资浏览"));
}

}  // namespace lumora::materials::catalogue
