// The save and delete pages' result box that returns to the list the user
// came from, or to the start page when no list kept its address.
#include "core/boxes/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"

namespace lumora::core::boxes {

void PQmsgsessionurl::I_init(runtime::PageContext& ctx) {
  const std::string stored = ctx.session.get("CurrentURL").toText();
  // An address that would leave the site goes to the start page too.
  const std::string address = runtime::isSiteAddress(stored) && !stored.empty()
                                  ? stored
                                  : std::string("OA_MyToday.asp");
  runtime::writeMessageBox(ctx, {html::text(ctx.request.queryString()["msg"]), true,
                                 "确定", runtime::navigateScript("window", address)});
}

}  // namespace lumora::core::boxes
