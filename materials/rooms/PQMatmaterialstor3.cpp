// Deletes one store room and returns to the register. Its bill lines stay;
// its key is never given to another room.
#include "materials/rooms/pages.h"

#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials {

void PQMatmaterialstor3::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN10")) runtime::endPage();
  if (const std::optional<long long> id = ctx.request.number("CSID"))
    ctx.db().execute("DELETE FROM CS_MaterialRoom WHERE CSID = ?", {*id});
  ctx.response.redirect("MaterialStoreRoom.asp?titlebar=" + url::param("库房管理"));
}

}  // namespace lumora::materials
