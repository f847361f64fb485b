// The portal's connection include requested by itself: no session check,
// an empty answer, and the connection text cached for later pages.
#include "helpdesk/portal/pages.h"

#include "runtime/frame/startup.h"

namespace lumora::helpdesk::portal {

void PQSysdbconn::I_init(runtime::PageContext& ctx) {
  // The page's own statements, so a failure is reported for I_init.
  ctx.server.setScriptTimeout(99999);
  ctx.response.setExpires(0);
  runtime::openPageConnection(ctx);
}

}  // namespace lumora::helpdesk::portal
