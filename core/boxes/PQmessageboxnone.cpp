// The box for a missing right or set-up; buttons, if any, come in the message.
#include "core/boxes/pages.h"

#include "runtime/frame/boxes.h"

namespace lumora::core::boxes {

void PQmessageboxnone::I_init(runtime::PageContext& ctx) {
  runtime::writeMessageBox(ctx, {runtime::boxMessage(ctx.request.queryString()["msg"].toText()),
                                 false, {}, {}});
}

}  // namespace lumora::core::boxes
