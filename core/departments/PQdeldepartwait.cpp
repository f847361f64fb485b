// The second step of the department delete: a notice while the delete runs.
#include "core/departments/pages.h"
#include "runtime/frame/deletes/delete_box.h"

namespace lumora::core::departments {

void PQdeldepartwait::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "DepartMentDel.asp", "DepartMentID", runtime::WaitLine::Going);
}

}  // namespace lumora::core::departments
