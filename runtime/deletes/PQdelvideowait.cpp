// Sends the media key on to the media delete page.
#include "runtime/deletes/PQdelvideowait.h"

#include "runtime/deletes/delete_box.h"

namespace lumora::runtime {

void PQdelvideowait::I_init(PageContext& ctx) { writeWaitPage(ctx, "VideoDel.asp", "ZQID", WaitLine::Going); }

}  // namespace lumora::runtime
