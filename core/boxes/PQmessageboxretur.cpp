// The box of input errors: its button goes back to the form as it was filled.
#include "core/boxes/pages.h"

#include "runtime/frame/boxes.h"

namespace lumora::core::boxes {

void PQmessageboxretur::I_init(runtime::PageContext& ctx) {
  runtime::writeMessageBox(ctx, {runtime::boxMessage(ctx.request.queryString()["msg"].toText()),
                                 true, " 返回 ", "window.history.go(-1)"});
}

}  // namespace lumora::core::boxes
