// Sends the plan key on to the plan delete.
#include "workplan/plans/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::workplan::plans {

void PQWordelcatlogwai::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "CatlogDel.asp", "ZQID", runtime::WaitLine::Picture, "../");
}

}  // namespace lumora::workplan::plans
