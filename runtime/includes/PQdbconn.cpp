#include "runtime/includes/PQdbconn.h"

#include "runtime/startup.h"

namespace lumora::runtime {

void PQdbconn::I_init(PageContext& ctx) {
  // The steps run as the page's own statements, so a failure names I_init.
  ctx.server.setScriptTimeout(99999);
  ctx.session.setTimeout(999);
  ctx.response.setExpires(0);
  const Value signedIn = ctx.session.get("islongin");
  if (!(signedIn.isText() && signedIn.text() == "true")) {
    ctx.response.write(kEntryPageScript);
    endPage();
  }
  openPageConnection(ctx);
}

}  // namespace lumora::runtime
