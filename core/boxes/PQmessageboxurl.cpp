// After saves and deletes that return to a list or form; also the result box
// of the external-mail sends, which ends the session's mark of a send.
#include "core/boxes/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"

namespace lumora::core::boxes {
namespace {

// The sends carry their files in the post and leave none in the upload
// folder, so the box removes nothing: a file there is another page's, a
// later upload of the same session too.
void endSendMark(runtime::PageContext& ctx) {
  const Value source = ctx.session.get("CurrentSource");
  if (source.isText() && source.text() == "OutEmailSend") ctx.session.set("CurrentSource", "");
}

}  // namespace

void PQmessageboxurl::I_init(runtime::PageContext& ctx) {
  runtime::PQhtfunctionI_init(ctx);
  const std::string address = runtime::siteAddressOrEmpty(ctx.request["url"].toText());
  runtime::writeMessageBox(
      ctx, {"&nbsp;&nbsp;&nbsp;&nbsp;" +
                runtime::boxMessage(ctx.request.queryString()["msg"].toText()),
            true, "确定", runtime::navigateScript("window", address)});
  endSendMark(ctx);
}

}  // namespace lumora::core::boxes
