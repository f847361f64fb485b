// The portal's message boxes.
#include "helpdesk/portal/portal_boxes.h"

#include <string>

#include "runtime/text/html.h"

namespace lumora::helpdesk::portal {

void writePortalBox(runtime::PageContext& ctx, std::string message, std::string_view caption,
                    std::string onclick) {
  runtime::writeMessageBox(ctx, {std::move(message), true, caption, std::move(onclick), kBoxHeadLinks});
}

void refuseBack(runtime::PageContext& ctx, std::string_view msg) {
  ctx.response.redirect("MessageBoxReturn.asp?msg=" + url::param(msg));
}

void answerURL(runtime::PageContext& ctx, std::string_view msg, std::string_view address) {
  ctx.response.redirect("MessageBoxURL.asp?msg=" + url::param(msg) + "&url=" + url::param(address));
}

}  // namespace lumora::helpdesk::portal
