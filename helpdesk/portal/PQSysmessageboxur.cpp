// The portal's box after a completed action: its button opens the caller's
// address, resolved by the browser against customerhome/systemfile/. Only
// an address inside the site is opened; any other reloads the box.
#include "helpdesk/portal/pages.h"

#include "helpdesk/portal/portal_boxes.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::portal {

void PQSysmessageboxur::I_init(runtime::PageContext& ctx) {
  const std::string address = runtime::siteAddressOrEmpty(ctx.request["url"].toText());
  writePortalBox(ctx, html::text(ctx.request.queryString()["msg"].toText()), "确定",
                 runtime::navigateScript("window", address));
}

}  // namespace lumora::helpdesk::portal
