// The portal's box of refused input: its button goes back to the form.
#include "helpdesk/portal/pages.h"

#include "helpdesk/portal/portal_boxes.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::portal {

void PQSysmessageboxre::I_init(runtime::PageContext& ctx) {
  writePortalBox(ctx, html::text(ctx.request.queryString()["msg"].toText()), "返回", "window.history.go(-1)");
}

}  // namespace lumora::helpdesk::portal
