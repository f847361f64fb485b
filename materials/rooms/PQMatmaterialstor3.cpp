// Deletes one store room and returns to the register. Its bill lines stay;
// its key is never given to another room.
#include "materials/rooms/pages.h"

#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/text/html.h"

namespace lumora::materials::rooms {

void PQMatmaterialstor3::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN10")) runtime::endPage();
  // An empty key deletes nothing; one that is no number fails as the
  // statement would, without the redirect.
  if (!ctx.request["CSID"].toText().empty())
    ctx.db().execute("DELETE FROM CS_MaterialRoom WHERE CSID = ?", {runtime::wholeNumber(ctx.request["CSID"])});
  ctx.response.redirect("MaterialStoreRoom.asp?titlebar=" + url::param("库房管理"));
}

}  // namespace lumora::materials::rooms
