// The result box of pop-up windows.
#include "core/boxes/pages.h"

#include "runtime/frame/boxes.h"

namespace lumora::core::boxes {

void PQmessageboxclose::I_init(runtime::PageContext& ctx) {
  runtime::writeMessageBox(ctx, {runtime::boxMessage(ctx.request.queryString()["msg"].toText()),
                                 true, "关闭此窗口", "window.close()"});
}

}  // namespace lumora::core::boxes
