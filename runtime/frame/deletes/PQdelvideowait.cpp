// Sends the media key on to the media delete page.
#include "runtime/frame/deletes/PQdelvideowait.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::runtime::frame {

void PQdelvideowait::I_init(PageContext& ctx) { writeWaitPage(ctx, "VideoDel.asp", "ZQID", WaitLine::Going); }

}  // namespace lumora::runtime::frame
