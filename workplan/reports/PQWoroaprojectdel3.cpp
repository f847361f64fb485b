// Sends the report key on to the report delete.
#include "workplan/reports/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::workplan::reports {

void PQWoroaprojectdel3::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "OA_ProjectDel.asp", "ZQID", runtime::WaitLine::Going, "../");
}

}  // namespace lumora::workplan::reports
