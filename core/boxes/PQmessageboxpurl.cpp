// For saving pages inside a frame: the whole parent window moves on.
#include "core/boxes/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"

namespace lumora::core::boxes {

void PQmessageboxpurl::I_init(runtime::PageContext& ctx) {
  runtime::PQhtfunctionI_init(ctx);
  const std::string address = runtime::siteAddressOrEmpty(ctx.request["url"].toText());
  runtime::writeMessageBox(ctx, {runtime::boxMessage(ctx.request.queryString()["msg"].toText()),
                                 true, "确定", runtime::navigateScript("parent.window", address)});
}

}  // namespace lumora::core::boxes
