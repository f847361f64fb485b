// The message boxes as the help-desk pages end in them.
#include "helpdesk/message_box.h"

#include "runtime/text/html.h"

namespace lumora::helpdesk {

void answerBox(runtime::PageContext& ctx, std::string_view msg, std::string_view url) {
  ctx.response.redirect("../MessageBoxURL.asp?msg=" + url::param(msg) + "&url=" + url::param(url));
}

}  // namespace lumora::helpdesk
